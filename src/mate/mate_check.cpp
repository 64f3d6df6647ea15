/*
 * Answers mate questions on a private copy rebuilt from the position's sfen text, and answers
 * false when that text is refused. Moves come from, or are checked against, the full legal list
 * before mates_after plays one and takes it back. The line check advances its copy, then passes
 * the last move to is_mating_move, which copies again.
 */
#include "mate/mate_check.h"

#include <deque>

#include "board/movegen.h"
#include "board/position.h"

namespace {

// A copy of pos on records of its own, so that the caller's position stays untouched.
struct PositionCopy {
  Position pos;
  PositionState root{};
  // A deque leaves earlier records in place as it grows, so addresses given to make_move stay
  // valid.
  std::deque<PositionState> states;
  bool ok;
  explicit PositionCopy(const Position& from)
      : ok(pos.set_from_sfen(from.to_sfen(), &root, nullptr)) {}
};

// m is a legal move of pos.
bool mates_after(Position& pos, Move m) {
  if (is_drop(m) && move_dropped_type(m) == PAWN) return false;
  PositionState st;
  pos.make_move(m, &st, pos.move_gives_check(m));
  const Color them = pos.side_to_move();
  MoveList replies;
  replies.last    = MoveGen::generate_legal_all(pos, replies.moves);
  // No reply alone is not mate: the king must also be attacked.
  const bool mate = replies.size() == 0 && pos.attackers_of_square(~them, pos.king_square(them));
  pos.unmake_move(m);
  return mate;
}

}  // namespace

bool Mate::is_mating_move(const Position& pos, Move16 m16) {
  PositionCopy copy(pos);
  if (!copy.ok) return false;
  MoveList moves;
  moves.last   = MoveGen::generate_legal_all(copy.pos, moves.moves);
  const Move m = copy.pos.move_from_move16(m16);
  return moves.contains(m) && mates_after(copy.pos, m);
}

bool Mate::has_mate_in_one(const Position& pos) {
  PositionCopy copy(pos);
  if (!copy.ok) return false;
  MoveList moves;
  moves.last = MoveGen::generate_legal_all(copy.pos, moves.moves);
  for (const ScoredMove& sm : moves)
    if (copy.pos.move_gives_check(sm.move) && mates_after(copy.pos, sm.move)) return true;
  return false;
}

bool Mate::is_checking_mate_line(const Position& pos, const std::vector<Move>& line) {
  PositionCopy copy(pos);
  // An odd length gives the last move to the side that starts, and rules out an empty line before
  // back(). With three moves, the loop plays 0 and 1, and move 2 is judged below.
  if (!copy.ok || line.size() % 2 == 0) return false;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    MoveList moves;
    moves.last   = MoveGen::generate_legal_all(copy.pos, moves.moves);
    const Move m = line[i];
    if (!moves.contains(m) || (i % 2 == 0 && !copy.pos.move_gives_check(m))) return false;
    copy.states.emplace_back();
    copy.pos.make_move(m, &copy.states.back(), copy.pos.move_gives_check(m));
  }
  return is_mating_move(copy.pos, Move16(line.back()));
}
