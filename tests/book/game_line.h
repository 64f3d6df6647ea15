// Game lines from the start position for the book tests and the book benchmarks: a position
// with a record per move played, and random lines that never come back to a position. The
// board tables must be built before a line is made.
#pragma once
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "board/movegen.h"
#include "board/position.h"

struct Line {
  Position pos;
  NodeCounter counter;
  std::deque<PositionState> states{1};
  std::vector<Move> moves;

  Line() { pos.set_from_sfen(SFEN_HIRATE, &states.back(), &counter); }
  void play(Move m) {
    moves.push_back(m);
    states.emplace_back();
    pos.make_move(m, &states.back(), pos.move_gives_check(m));
  }
  std::string text() const {
    std::string t = "startpos moves";
    for (Move m : moves) t += " " + move_to_usi(m);
    return t;
  }
};

// Random legal moves into positions not seen before, none mated or won by declaration.
inline bool random_line(Line& line, int plies, uint64_t seed) {
  XorshiftRandom random(seed);
  std::unordered_set<HashKey> seen{line.pos.key()};
  while (int(line.moves.size()) < plies) {
    MoveList legal;
    legal.last  = MoveGen::generate_legal_all(line.pos, legal.begin());
    bool played = false;
    for (int tries = 0; tries < 2 * legal.size() && !played; ++tries) {
      const Move m = legal.moves[random.next() % uint64_t(legal.size())].move;
      PositionState st;
      line.pos.make_move(m, &st, line.pos.move_gives_check(m));
      const bool fresh = !seen.count(line.pos.key()) && !line.pos.is_mated() &&
                         line.pos.declaration_move(EKR_CSA27) == move_none;
      line.pos.unmake_move(m);
      if (fresh) {
        line.play(m);
        seen.insert(line.pos.key());
        played = true;
      }
    }
    if (!played) return false;
  }
  return true;
}
