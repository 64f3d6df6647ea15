// The judges of mate answers in the tests, apart from the solver: a line played out with the
// slow legal-move list, and an exhaustive search for mates over every legal check.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../board/board_test_support.h"
#include "board/movegen.h"

// Played out with the slow move list: "" when line is a checking mate, else what is wrong.
inline std::string fault_of(const std::string& sfen, const std::vector<Move>& line) {
  TestPosition tp(sfen);
  for (size_t i = 0; i < line.size(); ++i) {
    const std::vector<Move> legal = brute_force_legal_moves(tp.pos);
    if (std::find(legal.begin(), legal.end(), line[i]) == legal.end())
      return "illegal move " + std::to_string(i);
    tp.play(line[i]);
    if (i % 2 == 0 && !tp.pos.in_check()) return "no check at move " + std::to_string(i);
  }
  if (line.size() % 2 == 0) return "the defender moved last";
  if (!brute_force_legal_moves(tp.pos).empty()) return "no checkmate at the end";
  if (is_drop(line.back()) && move_dropped_type(line.back()) == PAWN) return "mating pawn drop";
  return "";
}

// Exhaustive over every legal check and every reply, no table: a mate within plies?
inline bool mates_within(Position& pos, int plies, bool attacker) {
  MoveList moves;
  moves.last = MoveGen::generate_legal_all(pos, moves.moves);
  if (!attacker && moves.size() == 0) return true;
  if (plies == 0) return false;
  for (const ScoredMove& sm : moves) {
    const Move m = sm.move;
    if (attacker && !pos.move_gives_check(m)) continue;
    PositionState st;
    pos.make_move(m, &st, pos.move_gives_check(m));
    bool mate = mates_within(pos, plies - 1, !attacker);
    if (mate && attacker && plies == 1 && is_drop(m) && move_dropped_type(m) == PAWN) mate = false;
    pos.unmake_move(m);
    if (attacker && mate) return true;
    if (!attacker && !mate) return false;
  }
  return !attacker;
}
