// The mate solver on hand-made problems, each also with the colours swapped: every mate it
// answers is played out here with the slow legal-move list (legal, a check on every move of
// the attacker, checkmate at the end, no mating pawn drop), and its length is compared with
// the shortest mate an exhaustive search over all legal checks finds.
#include "mate/mate_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "mate_line_judge.h"

namespace {

using Mate::MateOutcome;

// The same problem with the board turned and the colours swapped.
std::string swap_colours(const std::string& sfen) {
  std::istringstream is(sfen);
  std::string board, side, hand, ply;
  is >> board >> side >> hand >> ply;
  std::vector<std::string> cells;
  for (size_t i = 0; i < board.size(); ++i) {
    const char c = board[i];
    if (c == '/') continue;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      cells.insert(cells.end(), size_t(c - '0'), "");
    } else if (c == '+') {
      cells.push_back(std::string("+") + board[++i]);
    } else {
      cells.push_back(std::string(1, c));
    }
  }
  std::reverse(cells.begin(), cells.end());
  std::string out;
  for (int rank = 0; rank < 9; ++rank) {
    int empty = 0;
    for (int file = 0; file < 9; ++file) {
      std::string cell = cells[size_t(rank * 9 + file)];
      if (cell.empty()) {
        ++empty;
        continue;
      }
      if (empty) out += char('0' + empty);
      empty = 0;
      for (char& ch : cell) ch = char(std::isupper(ch) ? std::tolower(ch) : std::toupper(ch));
      out += cell;
    }
    if (empty) out += char('0' + empty);
    if (rank < 8) out += '/';
  }
  for (char& ch : hand)
    if (std::isalpha(static_cast<unsigned char>(ch)))
      ch = char(std::isupper(ch) ? std::tolower(ch) : std::toupper(ch));
  return out + (side == "b" ? " w " : " b ") + hand + " " + ply;
}

Mate::MateAnswer solve(const std::string& sfen, int time_ms) {
  TestPosition tp(sfen);
  MoveList legal;
  legal.last = MoveGen::generate_legal_all(tp.pos, legal.moves);
  std::vector<Move> first;
  for (const ScoredMove& sm : legal) first.push_back(sm.move);
  const auto start = std::chrono::steady_clock::now();
  Mate::SolverControl control;
  control.should_stop = [&] {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(time_ms);
  };
  control.report           = [](int, uint64_t) {};
  const std::string before = tp.pos.to_sfen();
  Mate::MateAnswer answer  = Mate::solve_mate(tp.pos, first, control);
  EXPECT_EQ(tp.pos.to_sfen(), before);
  return answer;
}

struct Problem {
  const char* name;
  const char* sfen;
  MateOutcome outcome;
  int plies;               // of the shortest mate
  const char* line;        // the one solution, when there is only one ("" otherwise)
  bool exhaustive = true;  // small enough for the exhaustive length check
};

const Problem problems[] = {
    {"mate in one by a drop", "8k/9/8P/9/9/9/9/9/K8 b G 1", MateOutcome::mate, 1, "G*1b"},
    // The knight checks only unpromoted: a promoted knight on 2c moves like a gold.
    {"knight that must not promote", "7sk/R7p/9/9/6N2/9/9/9/K8 b - 1", MateOutcome::mate, 1,
     "3e2c"},
    // The lance takes the pawn and checks down the file only unpromoted.
    {"lance that must not promote", "7lk/7p1/8p/9/9/9/9/9/K7L b - 1", MateOutcome::mate, 1, "1i1c"},
    // A pawn pushed to 1b mates, as a pawn or promoted; a pawn dropped there may not.
    {"pawn push instead of a pawn drop", "7lk/9/7GP/9/9/9/9/9/K8 b - 1", MateOutcome::mate, 1, ""},
    {"mate in three with a promotion", "7lk/9/4R1n2/9/9/9/9/9/K8 b R 1", MateOutcome::mate, 3,
     "R*1c 1a2b 5c3c+"},
    {"mate in five by drops", "4k4/9/9/9/9/9/9/9/K8 b R2G 1", MateOutcome::mate, 5, ""},
    {"mate in seven", "8k/9/9/9/9/9/9/9/K8 b RB 1", MateOutcome::mate, 7, ""},
    {"mate in seven by two rooks", "3k5/9/9/9/9/9/9/9/K8 b 2R 1", MateOutcome::mate, 7, ""},
    {"mate in nine", "9/9/9/9/4k4/9/9/9/K8 b 2R2B 1", MateOutcome::mate, 9, "", false},
    {"mate in eleven", "4k4/9/9/9/9/9/9/9/K8 b RBG 1", MateOutcome::mate, 11, "", false},
    // P*1b would mate: no other check mates, and a quiet gold move that leaves White without
    // a move is no mate.
    {"only mate an illegal pawn drop", "7lk/9/7G1/9/9/9/9/9/K8 b P 1", MateOutcome::nomate, 0, ""},
    // The one check, R*1b, is taken by the king; then no check is left.
    {"checks run out", "7nk/7p1/8p/9/9/9/9/9/K8 b R 1", MateOutcome::nomate, 0, ""},
    {"no check at all", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
     MateOutcome::nomate, 0, ""},
    {"attacker mated already", "k8/1G7/1G7/9/9/9/9/9/K8 w - 1", MateOutcome::nomate, 0, ""},
    // A lone rook checks for ever and never mates: the solver never claims a mate.
    {"perpetual check", "8k/9/9/9/9/9/9/9/K8 b R 1", MateOutcome::timeout, 0, ""},
};

TEST(MateSolver, AnswersArePlayedOutAndAsShortAsTheShortestMate) {
  for (const Problem& p : problems)
    for (bool swapped : {false, true}) {
      const std::string sfen = swapped ? swap_colours(p.sfen) : p.sfen;
      SCOPED_TRACE(std::string(p.name) + ": " + sfen);
      // Time enough for the sanitizer builds; the decided cases end long before it.
      const Mate::MateAnswer answer = solve(sfen, p.outcome == MateOutcome::timeout ? 200 : 120000);
      ASSERT_EQ(answer.outcome, p.outcome);
      if (p.outcome != MateOutcome::mate) {
        EXPECT_TRUE(answer.line.empty());
        continue;
      }
      EXPECT_EQ(fault_of(sfen, answer.line), "");
      EXPECT_EQ(int(answer.line.size()), p.plies);
      if (!swapped && *p.line) {
        std::string text;
        for (Move m : answer.line) text += (text.empty() ? "" : " ") + move_to_usi(m);
        EXPECT_EQ(text, p.line);
      }
      if (p.exhaustive) {
        TestPosition tp(sfen);
        EXPECT_TRUE(mates_within(tp.pos, p.plies, true));
        if (p.plies > 1) {
          EXPECT_FALSE(mates_within(tp.pos, p.plies - 2, true));
        }
      }
    }
}

// The colours swapped twice give the problem back.
TEST(MateSolver, SwappingColoursTwiceIsTheSameProblem) {
  for (const Problem& p : problems) EXPECT_EQ(swap_colours(swap_colours(p.sfen)), p.sfen);
}

}  // namespace
