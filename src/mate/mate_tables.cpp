/*
 * Fills four lookup tables, indexed by square, that tell the mate detector which pieces stand
 * close enough to a king to matter. The attacker sets are built backwards: from the squares that
 * touch the king or a neighbour to the squares a piece could come from, with the opposite colour's
 * effect as the reversed move. Occupancy is ignored, so a set says where to look, not that a move
 * exists. The board's effect tables must be filled before init_tables runs.
 */
#include "mate/mate_tables.h"

Bitboard MateCheckSourceBB[81][MC_SLOT_NB][2];
// Indexed by king square, piece type less one, and attacker colour.
Bitboard NearKingAttackerBB[81][8][2];
int8_t StepBeyond[81][82];
Bitboard TwoStepsBB[81];

namespace {

template <class F>
Bitboard union_over(const Bitboard& set, F f) {
  Bitboard b;
  for (Square s : set) b |= f(s);
  return b;
}

Bitboard check_source(Square k, int slot, Color c) {
  const Color d               = ~c;
  const Bitboard& zone        = EnemyField[c];
  const Bitboard gold_in_zone = GoldEffectBB[k][d] & zone;
  switch (slot) {
    case MC_PAWN: {
      // A front square inside the zone is left to the promotion slot, since a gold's move includes
      // the pawn's. With Black attacking k = 40, front is 41 and the source 42.
      const Bitboard front = PawnEffectBB[k][d].and_not(zone);
      return front ? PawnEffectBB[front.lsb()][d] : ZERO_BB;
    }
    case MC_PAWN_PROMOTE:
      // One rank back from the attacker's forward direction.
      return union_over(gold_in_zone,
                        [&](Square s) { return SquareBB[c == Black ? s + 1 : s - 1]; });
    // The squares beside the king are not sources: a lance there can only move past it, where even
    // promotion gives no check.
    case MC_LANCE: {
      Bitboard b = LanceStepEffectBB[k][d];
      if (file_of[k] > 0) b |= LanceStepEffectBB[k - 9][d];
      if (file_of[k] < 8) b |= LanceStepEffectBB[k + 9][d];
      return b;
    }
    case MC_KNIGHT:
      return union_over(KnightEffectBB[k][d] | gold_in_zone,
                        [&](Square s) { return KnightEffectBB[s][d]; });
    case MC_SILVER: {
      Bitboard b = union_over(SilverEffectBB[k][d] | gold_in_zone,
                              [&](Square s) { return SilverEffectBB[s][d]; });
      // A silver leaving the zone backwards may promote next to the king.
      const int outside_rank = c == Black ? 3 : 5;
      // With Black attacking k = 39, q is 38; silvers on 38, 20 and 56 can step back to 30 or 48
      // and check sideways as golds.
      if (rank_of[k] == outside_rank) {
        const Square q = c == Black ? k - 1 : k + 1;
        b |= SquareBB[q] | (BishopStepEffectBB[q] & KingEffectBB[q]);
        if (q >= 18) b |= SquareBB[q - 18];
        if (q <= 62) b |= SquareBB[q + 18];
      }
      // From these two squares a silver steps back to the square directly behind the king and,
      // promoted, checks straight backwards.
      if (rank_of[k] == 4) b |= KnightEffectBB[k][c];
      return b;
    }
    case MC_GOLD:
      return union_over(GoldEffectBB[k][d], [&](Square s) { return GoldEffectBB[s][d]; });
    case MC_UNION:
      return MateCheckSourceBB[k][MC_PAWN][c] | MateCheckSourceBB[k][MC_PAWN_PROMOTE][c] |
             MateCheckSourceBB[k][MC_KNIGHT][c] | MateCheckSourceBB[k][MC_SILVER][c] |
             MateCheckSourceBB[k][MC_GOLD][c];
    default:
      return ZERO_BB;
  }
}

Bitboard near_king_attackers(Square k, PieceType pt, Color c) {
  const Color d              = ~c;
  const Bitboard& neighbours = KingEffectBB[k];
  switch (pt) {
    case LANCE: {
      Bitboard b = LanceStepEffectBB[k][d];
      // The square beside the king counts here, because a lance on it attacks the neighbour ahead.
      if (file_of[k] > 0) b |= LanceStepEffectBB[k - 9][d] | SquareBB[k - 9];
      if (file_of[k] < 8) b |= LanceStepEffectBB[k + 9][d] | SquareBB[k + 9];
      return b;
    }
    case KNIGHT:
      return union_over(neighbours, [&](Square n) { return KnightEffectBB[n][d]; });
    case SILVER:
      return union_over(neighbours, [&](Square n) { return SilverEffectBB[n][d]; });
    case BISHOP:
      return union_over(neighbours, [&](Square n) { return BishopStepEffectBB[n]; });
    case ROOK:
      return union_over(neighbours, [&](Square n) { return RookStepEffectBB[n]; });
    case GOLD:
      return union_over(neighbours, [&](Square n) { return GoldEffectBB[n][d]; });
    case KING:
      return union_over(neighbours, [&](Square n) { return KingEffectBB[n]; });
    default:
      return ZERO_BB;
  }
}

int sign(int x) { return (x > 0) - (x < 0); }

}  // namespace

void Mate::init_tables() {
  // Slot 10 reads the slots before it, so slots run in order.
  for (int slot = 0; slot < MC_SLOT_NB; ++slot)
    for (Square k = 0; k < 81; ++k)
      for (Color c : {Black, White})
        MateCheckSourceBB[k][slot][c] = check_source(k, slot, c).and_not(SquareBB[k]);

  for (PieceType pt = LANCE; pt <= KING; ++pt)
    for (Square k = 0; k < 81; ++k)
      for (Color c : {Black, White})
        NearKingAttackerBB[k][pt - 1][c] = near_king_attackers(k, pt, c).and_not(SquareBB[k]);

  for (Square from = 0; from < 81; ++from)
    for (Square to = 0; to < 82; ++to) {
      StepBeyond[from][to] = SQ_NONE;
      // SQ_NONE is tested first because it is no board square to look up. Unaligned pairs keep
      // SQ_NONE; 40 to 30 gives 20.
      if (to == SQ_NONE || !(RookStepEffectBB[from] | BishopStepEffectBB[from]).test(to)) continue;
      const int file = file_of[to] + sign(file_of[to] - file_of[from]);
      const int rank = rank_of[to] + sign(rank_of[to] - rank_of[from]);
      if (file >= 0 && file < 9 && rank >= 0 && rank < 9)
        StepBeyond[from][to] = make_square(file, rank);
    }

  // Needs StepBeyond complete.
  for (Square k = 0; k < 81; ++k)
    for (Square n : KingEffectBB[k])
      if (StepBeyond[k][n] != SQ_NONE) TwoStepsBB[k] |= SquareBB[StepBeyond[k][n]];
}
