// Checks from two or three squares away through an empty neighbour of the
// king, by a bishop, rook or lance, dropped or moved there.
#include "mate/mate_search.h"

namespace Mate {

// open: the neighbours open_neighbours() leaves. Most of them fail the quick tests of
// lane_open(), so the closer look runs only for those that pass.
template <Color Us>
Move16 MateSearch<Us>::distance_checks(const Bitboard& open) const {
  Bitboard lanes;
  for (Square n : open)
    if (lane_open(n)) lanes |= SquareBB[n];
  return lanes ? distance_mates(lanes) : 0;
}

template <Color Us>
Move16 MateSearch<Us>::distance_mates(const Bitboard& lanes) const {
  const Bitboard& near = KingEffectBB[k];

  const Bitboard free_sq = near.and_not(theirs);
  // Our cover near the king costs more than the tests that rule most squares out, so it is
  // worked out only once a candidate survives them. With more than three free neighbours
  // uncovered no distance check mates: the search ends with no move whenever that shows.
  Bitboard cov_steps;
  int uncovered       = -1;
  auto cover_suffices = [&]() {
    if (uncovered < 0) {
      cov_steps          = step_cover();
      const Bitboard cov = cov_steps | slider_cover(occ);
      uncovered          = free_sq.and_not(cov).popcount();
    }
    return uncovered <= 3;
  };
  // A slider dropped on s mates when every free neighbour is covered by our
  // other pieces or by its own line.
  auto drop_covers = [&](Square s, const Bitboard& line) {
    const Bitboard cover = cov_steps | pos.template slider_effects<Us>(occ | SquareBB[s]);
    return free_sq.and_not(cover | line).empty();
  };

  for (Square n : lanes) {
    const Square s2       = StepBeyond[k][n];
    const uint8_t d       = dir(k, n);
    const bool diagonal   = is_diagonal(d);
    const bool lance_case = lance_drop(d);
    const bool try_drop   = slider_drop(s2, d);
    Bitboard movers       = line_movers(s2, d);
    const PieceType pt    = diagonal ? BISHOP : lance_case ? LANCE : ROOK;
    auto line_of = [&](Square s) { return diagonal ? BishopStepEffectBB[s] : RookStepEffectBB[s]; };

    if (try_drop &&
        reach_ok(n, pos.attackers_of_square(Them, n, occ).and_not(SquareBB[k]), pinned) &&
        capture_ok(s2, occ, pinned)) {
      if (!cover_suffices()) return 0;
      if (drop_covers(s2, line_of(s2))) return drop_move(pt, s2);
      // n and s2 are already known to be out of every defender's reach.
      if (uncovered <= 2) {
        const Square s3 = StepBeyond[n][s2];
        if (s3 != SQ_NONE && !occ.test(s3) && !(holds_pawns() && !defender_pawn_on_file(s2)) &&
            capture_ok(s3, occ, pinned) && drop_covers(s3, line_of(s3)))
          return drop_move(pt, s3);
      }
    }

    // Board moves to s2: the movers whose slide arrives; a neighbour of s2 on such a line
    // always arrives.
    if (movers)
      movers &= (diagonal ? bishop_effect(s2, occ) : rook_effect(s2, occ)) | KingEffectBB[s2];
    for (Square from : movers) {
      if (!own_pin_ok(from, s2)) continue;
      const Bitboard occ_v = occ.and_not(SquareBB[from]);
      const Bitboard& Q    = pinned;
      const Bitboard blockers =
          pos.attackers_of_square(Them, n, occ_v).and_not(SquareBB[k] | SquareBB[s2]);
      if (!reach_ok(n, blockers, Q) || !capture_ok(s2, occ_v, Q)) continue;
      const PieceType moving = type_of(pos.piece_on(from));
      const bool promotes    = moving != LANCE && moving < PROMOTE && can_promote(from, s2);
      const Bitboard avoid   = diagonal || moving == DRAGON || promotes
                                   ? RookStepEffectBB[s2] | BishopStepEffectBB[s2]
                                   : RookStepEffectBB[s2];
      const Bitboard escapes = near.and_not(
          pos.template effects_near_king<Us>(from, occ_v | SquareBB[s2]) | theirs | avoid);
      if (escapes.empty()) return cover_suffices() ? board_move(from, s2, promotes) : 0;
    }
  }
  return 0;
}

template Move16 MateSearch<Black>::distance_mates(const Bitboard&) const;
template Move16 MateSearch<White>::distance_mates(const Bitboard&) const;
template Move16 MateSearch<Black>::distance_checks(const Bitboard&) const;
template Move16 MateSearch<White>::distance_checks(const Bitboard&) const;

}  // namespace Mate
