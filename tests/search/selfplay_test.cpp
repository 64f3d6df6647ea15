// Self-play: two engine processes play fast fixed-depth games against each other, and every
// move they answer is checked against this process's own legal move list. The number of
// games is SELFPLAY_GAMES (default 24); tests/search/selfplay_many.sh plays a few hundred.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "search_test_support.h"

namespace {

// An engine child process spoken to line by line through pipes.
class Engine {
 public:
  Engine() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      execl(ENGINE_BINARY, ENGINE_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_   = in[1];
    from_ = out[0];
  }
  ~Engine() {
    send("quit");
    close(to_);
    close(from_);
    int status = 0;
    for (int i = 0; i < 2000 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(5000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      ADD_FAILURE() << "engine did not quit";
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "engine status " << status;
    }
  }
  void send(const std::string& line) {
    const std::string data = line + "\n";
    if (write(to_, data.data(), data.size()) < 0) ADD_FAILURE() << "engine input closed";
  }
  // The next line that starts with `prefix`; empty when the engine ends or 60 s pass.
  std::string wait_for(const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{from_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return "";
      char chunk[4096];
      const ssize_t got = read(from_, chunk, sizeof chunk);
      if (got <= 0) return "";
      buffer_.append(chunk, size_t(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffer_;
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
