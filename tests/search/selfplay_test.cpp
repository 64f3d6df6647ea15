// Self-play: two engine processes play fast fixed-depth games against each other, and every
// move they answer is checked against this process's own legal move list. The number of
// games is SELFPLAY_GAMES (default 24); tests/search/selfplay_many.sh plays a few hundred.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/engine_process.h"
#include "search_test_support.h"

namespace {

// A player: the engine process and the output it has not yet looked at.
class Engine {
 public:
  Engine() { EXPECT_TRUE(process_.started()); }
  ~Engine() {
    send("quit");
    process_.close_input();
    const std::string status =
        process_.wait_exit(std::chrono::steady_clock::now() + std::chrono::seconds(10));
    EXPECT_EQ(status, "exit 0");
  }
  void send(const std::string& line) { process_.send(line); }
  // The next line that starts with `prefix`; empty when the engine ends or 60 s pass.
  std::string wait_for(const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      while (next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
      }
      lines_.clear();
      next_ = 0;
      if (!process_.read_more(lines_, deadline)) return "";
    }
  }

 private:
  EngineProcess process_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

int games_to_play() {
  const char* n = std::getenv("SELFPLAY_GAMES");
  return n ? std::atoi(n) : 24;
}

TEST(SelfPlay, FixedDepthGamesPlayOnlyLegalMoves) {
  constexpr int max_plies = 160;
  Engine players[2];
  // One player searches with two threads, so the helpers and the vote play too.
  const char* threads[2] = {"1", "2"};
  for (int i = 0; i < 2; ++i) {
    players[i].send("setoption name Threads value " + std::string(threads[i]));
    players[i].send("setoption name Hash value 8");
    players[i].send("isready");
    ASSERT_EQ(players[i].wait_for("readyok"), "readyok");
  }

  XorshiftRandom opening(20260101);
  for (int game = 0, n = games_to_play(); game < n; ++game) {
    TestPosition judge;
    std::string moves;
    // Two random plies first: the searches are deterministic, the games should not be.
    for (int ply = 0; ply < max_plies; ++ply) {
      MoveList legal;
      legal.last = MoveGen::generate_legal_all(judge.pos, legal.moves);
      if (legal.size() == 0) break;
      std::string text;
      if (ply < 2) {
        text = move_to_usi(legal.moves[opening.next() % uint64_t(legal.size())].move);
      } else {
        Engine& e = players[(ply + game) % 2];
        e.send("position startpos moves" + moves);
        e.send("go depth " + std::to_string(3 + game % 3));
        const std::string answer = e.wait_for("bestmove ");
        ASSERT_FALSE(answer.empty()) << "no bestmove after" << moves;
        text = answer.substr(9, answer.find(' ', 9) - 9);
      }
      if (text == "resign") break;
      if (text == "win") {
        EXPECT_EQ(judge.pos.declaration_move(2), move_win) << "declared after" << moves;
        break;
      }
      const Move m = checked_usi_move(judge.pos, text);
      ASSERT_NE(m, move_none) << "illegal " << text << " after" << moves;
      judge.play(m);
      moves += " " + text;
      if (judge.pos.repetition_state(16) != rep_none) break;
    }
  }
}

}  // namespace
