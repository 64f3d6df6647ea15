// Per-piece move writers shared by the board-move generators and the check generators:
// the promotion rules of both rule sets and the order in which one piece's moves come out.
// Internal to the movegen sources.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"

namespace MoveGen {
namespace detail {

// Bits 0-2 are Black's zone ranks, bits 22-24 White's: rank + 16 for White picks the bit.
constexpr uint32_t ZONE_RANK_BITS = 0x1C00007;

template <Color Us>
inline bool in_zone(Square sq) {
  return (ZONE_RANK_BITS >> (rank_of[sq] + (Us == White ? 16 : 0))) & 1;
}

// Rank seen from the mover: 0 is its last rank, 8 its first.
template <Color Us>
inline int relative_rank(Square sq) {
  return Us == Black ? rank_of[sq] : 8 - rank_of[sq];
}

// Drop move words for Black, by hand type; White adds WHITE_DROP.
constexpr uint32_t PAWN_DROP = 0x14080, LANCE_DROP = 0x24100, KNIGHT_DROP = 0x34180,
                   SILVER_DROP = 0x44200, BISHOP_DROP = 0x54280, ROOK_DROP = 0x64300,
                   GOLD_DROP = 0x74380, WHITE_DROP = 0x100000;

// Guard bits of the hand presence test (hand + HAND_PRESENCE_ADD).
constexpr uint32_t HAS_PAWN = 1u << 5, HAS_LANCE = 1u << 11, HAS_KNIGHT = 1u << 15,
                   HAS_SILVER = 1u << 19, HAS_BISHOP = 1u << 22, HAS_ROOK = 1u << 26,
                   HAS_GOLD = 1u << 31;

// The move word of a board move without its destination.
inline uint32_t board_move_base(Square from, Piece pc) {
  return (uint32_t(from) << 7) | (uint32_t(pc) << 16);
}
inline uint32_t promote_move_base(Square from, Piece pc) {
  return board_move_base(from, pc + PROMOTE) | MOVE_PROMOTE;
}

// Calls f on every square of the set in ascending order, one half at a time: tighter than
// the Bitboard iterator, which tests which half it is in at every step. Forced inline: a
// call here would cost more than the loop.
template <class F>
[[gnu::always_inline]] inline void for_each_square(const Bitboard& squares, F f) {
  for (uint64_t w = squares.p[0]; w; w &= w - 1) f(Square(__builtin_ctzll(w)));
  for (uint64_t w = squares.p[1]; w; w &= w - 1) f(Square(__builtin_ctzll(w) + 63));
}

[[gnu::always_inline]] inline ScoredMove* write_moves(ScoredMove* out, uint32_t base,
                                                      Bitboard dests) {
  for_each_square(dests, [&](Square to) { (out++)->move = Move(base + to); });
  return out;
}

// The ranks on which a plain (unpromoted) move of a lance or knight may end.
template <Color Us, bool All>
inline Bitboard lance_plain_ranks() {
  return Us == Black ? ForwardRanksBB[White][All ? 0 : 1] : ForwardRanksBB[Black][All ? 8 : 7];
}
template <Color Us>
inline Bitboard knight_plain_ranks() {
  return Us == Black ? ForwardRanksBB[White][1] : ForwardRanksBB[Black][7];
}
template <Color Us>
inline Bitboard last_rank() {
  return Us == Black ? ForwardRanksBB[Black][1] : ForwardRanksBB[White][7];
}

// The own pawns one rank forward. Pawns on the last rank are masked first: the shift
// would carry them round onto the neighbouring file.
template <Color Us>
inline Bitboard pawn_pushes(const Bitboard& pawns) {
  return pawns.and_not(last_rank<Us>()).template shift_forward<Us>();
}

// The files holding a pawn of the set. Only ranks 1-8 are added to the all-ones ranks 1-8
// of every file, so no sum carries past its own file's rank-9 bit even with two pawns on
// one file; rank-9 pawns are ORed in after. Each rank-9 bit then spreads over its file by
// one multiplication.
inline Bitboard pawn_files(const Bitboard& pawns) {
  constexpr Bitboard low = ForwardRanksBB[Black][8];
  const Bitboard inner   = pawns & low;
  const uint64_t top0    = ((inner.p[0] + low.p[0]) | pawns.p[0]) & RANK9_BB.p[0];
  const uint64_t top1    = ((inner.p[1] + low.p[1]) | pawns.p[1]) & RANK9_BB.p[1];
  return Bitboard((top0 >> 8) * 0x1FF, (top1 >> 8) * 0x1FF);
}

// A pawn moving to `to`: plain outside the zone; in it the promotion, then under the all
// rules the plain move unless on the last rank.
template <Color Us, bool All>
[[gnu::always_inline]] inline ScoredMove* write_pawn_move(ScoredMove* out, Square from, Square to) {
  constexpr Piece pawn = Us == Black ? B_PAWN : W_PAWN;
  if (in_zone<Us>(to)) {
    (out++)->move = Move(promote_move_base(from, pawn) + to);
    if (All && relative_rank<Us>(to) != 0) (out++)->move = Move(board_move_base(from, pawn) + to);
  } else {
    (out++)->move = Move(board_move_base(from, pawn) + to);
  }
  return out;
}

template <Color Us, bool All>
[[gnu::always_inline]] inline ScoredMove* write_lance_moves(ScoredMove* out, Square from,
                                                            Bitboard dests) {
  constexpr Piece lance = Us == Black ? B_LANCE : W_LANCE;
  if (!dests) return out;
  out = write_moves(out, promote_move_base(from, lance), dests & EnemyField[Us]);
  return write_moves(out, board_move_base(from, lance), dests & lance_plain_ranks<Us, All>());
}

template <Color Us>
[[gnu::always_inline]] inline ScoredMove* write_knight_moves(ScoredMove* out, Square from,
                                                             Bitboard dests) {
  constexpr Piece knight = Us == Black ? B_KNIGHT : W_KNIGHT;
  const uint32_t promo = promote_move_base(from, knight), plain = board_move_base(from, knight);
  for_each_square(dests, [&](Square to) {
    if (in_zone<Us>(to)) (out++)->move = Move(promo + to);
    if (relative_rank<Us>(to) >= 2) (out++)->move = Move(plain + to);
  });
  return out;
}

// FarPlain: a silver behind the rank before the zone neither stands in it nor steps into it,
// so its plain moves go out at once. Worth the test where many silvers are written.
template <Color Us, bool FarPlain = true>
[[gnu::always_inline]] inline ScoredMove* write_silver_moves(ScoredMove* out, Square from,
                                                             Bitboard dests) {
  constexpr Piece silver = Us == Black ? B_SILVER : W_SILVER;
  if (!dests) return out;
  const uint32_t plain = board_move_base(from, silver);
  if (FarPlain && relative_rank<Us>(from) >= 4) return write_moves(out, plain, dests);
  const uint32_t promo      = promote_move_base(from, silver);
  const Bitboard promotable = in_zone<Us>(from) ? dests : dests & EnemyField[Us];
  for_each_square(promotable, [&](Square to) {
    (out++)->move = Move(promo + to);
    (out++)->move = Move(plain + to);
  });
  return write_moves(out, plain, dests.and_not(promotable));
}

// The effect of one of our bishops or rooks, and of a gold-like, horse, dragon or king of ours;
// narrower than effect_of_piece, so that it inlines into the loops.
[[gnu::always_inline]] inline Bitboard bishop_rook_effect(Piece pc, Square from,
                                                          const Bitboard& occ) {
  return type_of(pc) == BISHOP ? bishop_effect(from, occ) : rook_effect(from, occ);
}

template <Color Us>
[[gnu::always_inline]] inline Bitboard stepper_effect(Piece pc, Square from, const Bitboard& occ) {
  switch (type_of(pc)) {
    case HORSE:
      return horse_effect(from, occ);
    case DRAGON:
      return dragon_effect(from, occ);
    case KING:
      return KingEffectBB[from];
    default:
      return GoldEffectBB[from][Us];
  }
}

// Bishops and rooks: where the move can promote, the promotion alone (normal rules) or the
// promotion and then the plain move (all rules).
template <Color Us, bool All>
[[gnu::always_inline]] inline ScoredMove* write_bishop_rook_moves(ScoredMove* out, Piece pc,
                                                                  Square from, Bitboard dests) {
  if (!dests) return out;
  const uint32_t promo = promote_move_base(from, pc), plain = board_move_base(from, pc);
  const Bitboard promotable = in_zone<Us>(from) ? dests : dests & EnemyField[Us];
  for_each_square(promotable, [&](Square to) {
    (out++)->move = Move(promo + to);
    if (All) (out++)->move = Move(plain + to);
  });
  return write_moves(out, plain, dests.and_not(promotable));
}

}  // namespace detail
}  // namespace MoveGen
