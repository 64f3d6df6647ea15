// Contact checks by sliders and lances: moves of a rook, bishop, dragon, horse
// or lance to a square next to the king. Kept apart from the entry point so
// that these rarely needed phases stay out of its common path.
#include "mate/mate_search.h"

namespace Mate {

template <Color Us>
Move16 MateSearch<Us>::slider_contacts(const Bitboard& near_sliders) const {
  const Bitboard& near         = KingEffectBB[k];
  const Bitboard diagonal_near = BishopStepEffectBB[k] & near;

  // On an orthogonal neighbour the dragon's line runs through the king's
  // square, which the king leaves; on a diagonal one only its slide counts.
  auto dragon_avoid = [&](Square to, const Bitboard& occ_v) {
    return diagonal_near.test(to) ? rook_effect(to, occ_v) | KingEffectBB[to]
                                  : RookStepEffectBB[to] | KingEffectBB[to];
  };

  for (Square from : pos.pieces(Us, DRAGON) & near_sliders) {
    const Bitboard occ_v   = occ.and_not(SquareBB[from]);
    const Bitboard targets = (rook_effect(from, occ_v) | KingEffectBB[from]) & near.and_not(ours);
    if (targets.empty()) continue;
    const Bitboard Q = pos.pinned_with_vacated(Them, from);
    for (Square to : targets)
      if (contact_mates(from, to, dragon_avoid(to, occ_v), occ_v, Q, DEFENDED))
        return board_move(from, to, false);
  }
  for (Square from : pos.pieces(Us, ROOK) & near_sliders) {
    const Bitboard occ_v   = occ.and_not(SquareBB[from]);
    const Bitboard targets = rook_effect(from, occ_v) & near.and_not(ours);
    if (targets.empty()) continue;
    const Bitboard Q = pos.pinned_with_vacated(Them, from);
    for (Square to : targets) {
      const bool promote   = can_promote(from, to);
      const Bitboard avoid = promote ? dragon_avoid(to, occ_v) : RookStepEffectBB[to];
      if (contact_mates(from, to, avoid, occ_v, Q, ALL)) return board_move(from, to, promote);
    }
  }
  for (Square from : pos.pieces(Us, HORSE) & near_sliders) {
    const Bitboard occ_v   = occ.and_not(SquareBB[from]);
    const Bitboard targets = (bishop_effect(from, occ_v) | KingEffectBB[from]) & near.and_not(ours);
    if (targets.empty()) continue;
    const Bitboard Q = pos.pinned_with_vacated(Them, from);
    for (Square to : targets)
      if (contact_mates(from, to, BishopStepEffectBB[to] | KingEffectBB[to], occ_v, Q,
                        DEFENDED | SHORTCUT))
        return board_move(from, to, false);
  }
  for (Square from : pos.pieces(Us, BISHOP) & near_sliders) {
    const Bitboard occ_v   = occ.and_not(SquareBB[from]);
    const Bitboard targets = bishop_effect(from, occ_v) & near.and_not(ours);
    if (targets.empty()) continue;
    const Bitboard Q = pos.pinned_with_vacated(Them, from);
    for (Square to : targets) {
      const bool promote = can_promote(from, to);
      const Bitboard avoid =
          promote ? BishopStepEffectBB[to] | KingEffectBB[to] : BishopStepEffectBB[to];
      if (contact_mates(from, to, avoid, occ_v, Q, ALL)) return board_move(from, to, promote);
    }
  }
  return 0;
}

template <Color Us>
Move16 MateSearch<Us>::lance_contacts(const Bitboard& near_lances) const {
  const Bitboard& third_rank = Us == Black ? RANK3_BB : RANK7_BB;
  for (Square from : near_lances) {
    const Bitboard occ_v = occ.and_not(SquareBB[from]);
    for (Square to : lance_effect(Us, from, occ_v) & GoldEffectBB[k][Them].and_not(ours)) {
      const bool promote    = EnemyField[Us].test(to);
      const Bitboard& plain = LanceStepEffectBB[to][Us];
      if (contact_mates(from, to, promote ? GoldEffectBB[to][Us] : plain, occ_v, pinned, ALL))
        return board_move(from, to, promote);
      // On the zone's first rank the plain lance may still cover the square behind the king.
      if (third_rank.test(to) && contact_mates(from, to, plain, occ_v, pinned, CHECK | DEFENDED))
        return board_move(from, to, false);
    }
  }
  return 0;
}

template Move16 MateSearch<Black>::slider_contacts(const Bitboard&) const;
template Move16 MateSearch<White>::slider_contacts(const Bitboard&) const;
template Move16 MateSearch<Black>::lance_contacts(const Bitboard&) const;
template Move16 MateSearch<White>::lance_contacts(const Bitboard&) const;

}  // namespace Mate
