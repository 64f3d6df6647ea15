// The node searches: principal-variation and zero-window alpha-beta searches with their
// pruning, reductions and extensions, and the quiescence searches below depth 1. The root
// driver calls `search_pv` once per iteration and PV line; everything else recurses.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "search/history.h"
#include "search/tt.h"

// One entry per ply; the node at ss reads ss-5 .. ss+2.
struct SearchStackEntry {
  Move* pv;                    // this node's best line (PV nodes), 0-terminated; or null
  FollowUpHistory* follow_up;  // the table of the move made here; the sentinel when none
  int32_t ply;
  Move current_move;
  Move excluded_move;
  Move killers[2];
  Value static_eval;  // value_none in check
  int32_t history_score;
  int32_t move_count;
  // The record of the move being searched here: one ply searches one child at a time, and
  // keeping it with the stack spares each node from building a fresh one.
  PositionState child_state;
};

namespace Search {

constexpr Depth depth_none = -6;  // stored as 0
constexpr int bound_none = 0, bound_upper = 1, bound_lower = 2, bound_exact = 3;

// Sentinel entries below the root: a node looks five plies back.
constexpr int stack_sentinels = 5;
// The root, max_ply plies below it, and the two entries each node prepares ahead.
constexpr int stack_size = stack_sentinels + max_ply + 3;

// [PV][improving][depth][move count], built by `init_reductions`.
extern int reductions[2][2][64][64];
extern int razor_margins[3];
void init_reductions();

Value search_pv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth,
                bool no_early_pruning);
Value search_nonpv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth,
                   bool cut_node, bool no_early_pruning);
Value quiescence_pv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth);
Value quiescence_nonpv(Position& pos, SearchStackEntry* ss, Value alpha, Value beta, Depth depth);

// Learning after a quiet move caused a cutoff: killers, quiet and follow-up histories, the
// reply move, and a penalty for the quiet moves tried before it.
void update_quiet_histories(const Position& pos, SearchStackEntry* ss, Move best,
                            const Move* quiets, int count, int bonus);

// A move made by a player: the special moves repeat their square in both fields.
constexpr bool is_real_move(Move m) { return move_from(m) != move_to(m); }

// The table's move for the position, rebuilt and checked; 0 unless the generators could have
// produced it, so that no table is ever indexed with a foreign word.
Move table_move(const Position& pos, Move16 m16);

// The position key after m, computed the way make move updates it; used to start loading
// the child's table entry while the move is still being made.
inline HashKey key_after(const Position& pos, Move m) {
  const Color us  = pos.side_to_move();
  const Square to = move_to(m);
  const Piece pc  = moved_piece_after(m);
  // Every key is even, so bit 0 of the sum is the side-to-move term alone.
  HashKey k = (pos.key() ^ side_key) + piece_square_keys[to][pc];
  if (is_drop(m)) return k - hand_piece_keys[us][move_dropped_type(m)];
  k -= piece_square_keys[move_from(m)][pos.piece_on(move_from(m))];
  if (const Piece cap = pos.piece_on(to))
    k += hand_piece_keys[us][hand_type_of(cap)] - piece_square_keys[to][cap];
  return k;
}

// pv := m followed by the child's line (a missing line counts as empty), 0-terminated.
inline void update_pv(Move* pv, Move m, const Move* child) {
  *pv++ = m;
  if (child)
    while (*child) *pv++ = *child++;
  *pv = move_none;
}

// Does the stored bound prove the value against this side of it?
inline bool bound_fits(int bound, bool lower) {
  return bound & (lower ? bound_lower : bound_upper);
}

}  // namespace Search
