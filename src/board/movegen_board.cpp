// Board-move generators (quiets, captures and pawn promotions, evasions, non-evasions) for
// both sides and both rule sets: one skeleton, instantiated sixteen times.
#include "board/movegen.h"
#include "board/movegen_emit.h"

namespace MoveGen {
namespace {

using namespace detail;

// The squares within one king step of the set. The rank shifts leave out the edge ranks,
// which would wrap onto the neighbouring file: an enemy back rank would mark our own.
inline Bitboard king_step_neighbourhood(const Bitboard& b) {
  const Bitboard up = b.and_not(RANK9_BB), down = b.and_not(RANK1_BB);
  const uint64_t r0 = b.p[0] | (up.p[0] << 1) | (down.p[0] >> 1);
  const uint64_t r1 = b.p[1] | (up.p[1] << 1) | (down.p[1] >> 1);
  // File 7 opens half 1, so the file shifts carry between the halves.
  return Bitboard(r0 | (r0 << 9) | (r0 >> 9) | (r1 << 54), r1 | (r1 << 9) | (r1 >> 9) | (r0 >> 54));
}

// The set one rank back towards the mover's own side. Bits wrap onto the neighbouring file's
// far rank: they only add squares, so the set stays a superset.
template <Color Us>
inline Bitboard one_rank_back(const Bitboard& b) {
  return Us == Black ? Bitboard(b.p[0] << 1, b.p[1] << 1) : Bitboard(b.p[0] >> 1, b.p[1] >> 1);
}

// The lances of the set with an own piece one square ahead, or two with the first empty: they
// capture nothing. A shift can carry a piece across the board edge onto the neighbouring file,
// but only onto a lance on our last rank, where none stands, or on the rank before it with
// that last square empty, which captures nothing either.
template <Color Us>
inline Bitboard lances_held_back(const Bitboard& lances, const Bitboard& ours,
                                 const Bitboard& empty) {
  const auto back = [](uint64_t b, int n) { return Us == Black ? b << n : b >> n; };
  const auto held = [&](int h) {
    const uint64_t two_ahead = back(empty.p[h], 1) & back(ours.p[h], 2);
    return lances.p[h] & (back(ours.p[h], 1) | two_ahead);
  };
  return Bitboard(held(0), held(1));
}

// A bishop's or rook's effect, where a rook looks along its rank only when the rank holds a
// target square: with a sparse target it seldom does, while its file mostly does. Forced
// inline: left alone, the compiler splits it off into a call.
[[gnu::always_inline]] inline Bitboard sparse_slider_effect(Piece pc, Square from,
                                                            const Bitboard& occ,
                                                            const Bitboard& target) {
  if (type_of(pc) == BISHOP) return bishop_effect(from, occ);
  const Bitboard file = rook_file_effect(from, occ);
  return LineBB[from][1] & target ? file | rook_rank_effect(from, occ) : file;
}

// Steps 1-6 of the skeleton: pawns, lances, knights, silvers, bishops and rooks, then the
// gold-likes with horses, dragons and (unless evading) the king. With a sparse target the
// short-range pieces that stand too far from it to reach it are left out. Flattened:
// the slider lookups, left to the compiler, become calls in a body this size.
template <Color Us, bool All, bool Evading, bool SparseTarget>
[[gnu::flatten]] ScoredMove* generate_board_moves(const Position& pos, ScoredMove* out,
                                                  Bitboard pawn_target, Bitboard target) {
  // Each set is formed just before its loop: formed up front, most would not fit in registers.
  // The occupancy is read in place: the file lookups index its halves, which a copy would
  // first have to store to the stack.
  const Bitboard& occ = pos.pieces();
  const Bitboard ours = pos.by_color(Us);
  for_each_square(pawn_pushes<Us>(pos.pieces(Us, PAWN)) & pawn_target, [&](Square to) {
    out = write_pawn_move<Us, All>(out, Square(Us == Black ? to + 1 : to - 1), to);
  });

  Bitboard lances = pos.pieces(Us, LANCE);
  if (SparseTarget && !Evading)
    lances = lances.and_not(lances_held_back<Us>(lances, ours, pos.empties()));
  for_each_square(lances, [&](Square from) {
    out = write_lance_moves<Us, All>(out, from, lance_effect(Us, from, occ) & target);
  });

  const Bitboard near = SparseTarget ? king_step_neighbourhood(target) : ALL_BB;
  Bitboard knights    = pos.pieces(Us, KNIGHT);
  // A knight two ranks back and one file aside of a target square stands one rank back
  // from that square's neighbourhood.
  if (SparseTarget) knights &= one_rank_back<Us>(near);
  for_each_square(knights, [&](Square from) {
    out = write_knight_moves<Us>(out, from, KnightEffectBB[from][Us] & target);
  });
  for_each_square(pos.pieces(Us, SILVER) & near, [&](Square from) {
    out = write_silver_moves<Us, !SparseTarget>(out, from, SilverEffectBB[from][Us] & target);
  });
  for_each_square((pos.by_type(BISHOP) | pos.by_type(ROOK)) & ours, [&](Square from) {
    const Piece pc        = pos.piece_on(from);
    const Bitboard effect = SparseTarget ? sparse_slider_effect(pc, from, occ, target)
                                         : bishop_rook_effect(pc, from, occ);
    out                   = write_bishop_rook_moves<Us, All>(out, pc, from, effect & target);
  });

  Bitboard steppers = pos.by_type(GOLDS_HDK) & ours;
  if (Evading) steppers = steppers.and_not(pos.by_type(KING));
  if (SparseTarget) steppers &= near | pos.by_type(HORSE) | pos.by_type(DRAGON);
  for_each_square(steppers, [&](Square from) {
    const Piece pc = pos.piece_on(from);
    // With a dense target most of the steppers are gold-likes: one bit test sends them past
    // the type dispatch. With a sparse target few steppers are left for it to pay off.
    constexpr uint32_t hdk = (1u << HORSE) | (1u << DRAGON) | (1u << KING);
    const Bitboard effect  = !SparseTarget && !((hdk >> type_of(pc)) & 1)
                                 ? GoldEffectBB[from][Us]
                                 : stepper_effect<Us>(pc, from, occ);
    out                    = write_moves(out, board_move_base(from, pc), effect & target);
  });
  return out;
}

// Pawn pushes that stay outside the zone: only the plain move, under either rule set.
template <Color Us>
inline ScoredMove* write_plain_pawn_pushes(ScoredMove* out, Bitboard dests) {
  constexpr Piece pawn = Us == Black ? B_PAWN : W_PAWN;
  for_each_square(dests, [&](Square to) {
    (out++)->move = Move(board_move_base(Square(Us == Black ? to + 1 : to - 1), pawn) + to);
  });
  return out;
}

// The pawn pushes are written here, ahead of the skeleton as its first step would: none of
// them reaches the zone, so none needs its promotion test.
template <Color Us, bool All>
ScoredMove* quiets(const Position& pos, ScoredMove* out) {
  const Bitboard empty = pos.empties();
  out                  = write_plain_pawn_pushes<Us>(
      out, pawn_pushes<Us>(pos.pieces(Us, PAWN)) & empty.and_not(EnemyField[Us]));
  out = generate_board_moves<Us, All, false, false>(pos, out, ZERO_BB, empty);
  return generate_drops<Us>(pos, out, empty);
}

template <Color Us, bool All>
ScoredMove* captures_pawn_promotions(const Position& pos, ScoredMove* out) {
  const Bitboard theirs      = pos.by_color(~Us);
  const Bitboard pawn_target = theirs | (pos.empties() & EnemyField[Us]);
  return generate_board_moves<Us, All, false, true>(pos, out, pawn_target, theirs);
}

template <Color Us, bool All>
ScoredMove* non_evasions(const Position& pos, ScoredMove* out) {
  const Bitboard target = ALL_BB.and_not(pos.by_color(Us));
  out                   = generate_board_moves<Us, All, false, false>(pos, out, target, target);
  return generate_drops<Us>(pos, out, pos.empties());
}

template <Color Us, bool All>
ScoredMove* evasions(const Position& pos, ScoredMove* out) {
  const Square ksq                = pos.king_square(Us);
  const Bitboard occ_without_king = pos.pieces().and_not(SquareBB[ksq]);
  Bitboard checked                = ZERO_BB;
  int checker_count               = 0;
  Square checker                  = SQ_NONE;
  for (Square sq : pos.state()->checkers) {
    checked |= effect_of_piece(pos.piece_on(sq), sq, occ_without_king);
    checker = sq;
    ++checker_count;
  }
  const Bitboard king_dests = KingEffectBB[ksq].and_not(pos.by_color(Us)).and_not(checked);
  out                       = write_moves(out, board_move_base(ksq, pos.piece_on(ksq)), king_dests);
  if (checker_count != 1) return out;

  const Bitboard between = BetweenBB[BetweenIndex[checker][ksq]];
  const Bitboard target  = between | SquareBB[checker];
  out                    = generate_board_moves<Us, All, true, true>(pos, out, target, target);
  return generate_drops<Us>(pos, out, between);
}

}  // namespace

// Defines the public template around `body` and instantiates it for both sides, with `all`
// selecting the rule set.
#define MOVEGEN_INSTANCE(name, body, all)                         \
  template <Color Us>                                             \
  ScoredMove* name(const Position& pos, ScoredMove* out) {        \
    return body<Us, all>(pos, out);                               \
  }                                                               \
  template ScoredMove* name<Black>(const Position&, ScoredMove*); \
  template ScoredMove* name<White>(const Position&, ScoredMove*);

MOVEGEN_INSTANCE(generate_quiets, quiets, false)
MOVEGEN_INSTANCE(generate_quiets_all, quiets, true)
MOVEGEN_INSTANCE(generate_captures_pawn_promotions, captures_pawn_promotions, false)
MOVEGEN_INSTANCE(generate_captures_pawn_promotions_all, captures_pawn_promotions, true)
MOVEGEN_INSTANCE(generate_evasions, evasions, false)
MOVEGEN_INSTANCE(generate_evasions_all, evasions, true)
MOVEGEN_INSTANCE(generate_non_evasions, non_evasions, false)
MOVEGEN_INSTANCE(generate_non_evasions_all, non_evasions, true)

#undef MOVEGEN_INSTANCE

}  // namespace MoveGen
