// The position queries the mate-in-one detector is built on: king flight after
// a check that is not made on the board, and the squares one side attacks.
// Included only by the detector's own sources and tests.
#pragma once

#include "board/position.h"
#include "mate/mate_tables.h"

namespace Mate {
// True when some square of `candidates` is attacked by no piece of colour c
// under occ other than the one standing on `ignore`.
inline bool has_unattacked(const Position& pos, Color c, const Bitboard& candidates, Square ignore,
                           const Bitboard& occ) {
  for (Square s : candidates)
    if (pos.attackers_of_square(c, s, occ).and_not(SquareBB[ignore]).empty()) return true;
  return false;
}
}  // namespace Mate

// The checking piece is still on `ignore`; its attacks from `to` are `avoid`.
inline bool Position::king_has_flight(Color kc, Square ignore, Square to, const Bitboard& avoid,
                                      const Bitboard& occupied) const {
  const Square s            = king_square_[kc];
  const Bitboard occ        = (occupied | SquareBB[to]).and_not(SquareBB[s]);
  const Bitboard candidates = KingEffectBB[s].and_not(avoid | SquareBB[to] | by_color_[kc]);
  return Mate::has_unattacked(*this, ~kc, candidates, ignore, occ);
}

// The checker's square counts whenever it touches the king: the king takes it
// unless another piece covers it.
inline bool Position::king_has_flight_or_capture(Color kc, Square ignore, Square to,
                                                 const Bitboard& avoid,
                                                 const Bitboard& occupied) const {
  const Square s     = king_square_[kc];
  const Bitboard occ = (occupied | SquareBB[to]).and_not(SquareBB[s]);
  const Bitboard candidates =
      KingEffectBB[s].and_not(avoid | by_color_[kc]) | (KingEffectBB[s] & SquareBB[to]);
  return Mate::has_unattacked(*this, ~kc, candidates, ignore, occ);
}

template <Color C>
inline Bitboard Position::slider_effects(const Bitboard& occupied) const {
  Bitboard b;
  for (Square s : pieces(C, LANCE)) b |= lance_effect(C, s, occupied);
  for (Square s : pieces(C, BISHOP_HORSE)) b |= bishop_effect(s, occupied);
  for (Square s : pieces(C, ROOK_DRAGON)) b |= rook_effect(s, occupied);
  return b;
}

// Exact on the enemy king's neighbours only: step pieces far from it are left out.
template <Color C>
inline Bitboard Position::effects_near_king(Square left_out, const Bitboard& occupied) const {
  const Square k              = king_square_[~C];
  const Bitboard mine         = by_color_[C].and_not(SquareBB[left_out]);
  const Bitboard(&near)[8][2] = NearKingAttackerBB[k];
  Bitboard b                  = pieces(C, PAWN).template shift_forward<C>();
  for (Square s : mine& by_type_[KNIGHT] & near[KNIGHT - 1][C]) b |= KnightEffectBB[s][C];
  for (Square s : mine& by_type_[SILVER] & near[SILVER - 1][C]) b |= SilverEffectBB[s][C];
  for (Square s : mine& by_type_[GOLDS] & near[GOLD - 1][C]) b |= GoldEffectBB[s][C];
  for (Square s : mine& by_type_[HDK] & near[KING - 1][C]) b |= KingEffectBB[s];
  for (Square s : mine& by_type_[LANCE]) b |= lance_effect(C, s, occupied);
  for (Square s : mine& by_type_[BISHOP_HORSE]) b |= bishop_effect(s, occupied);
  for (Square s : mine& by_type_[ROOK_DRAGON]) b |= rook_effect(s, occupied);
  return b;
}
