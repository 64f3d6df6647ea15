// 81-square sets in two 64-bit halves and the effect tables built once at
// start-up, through which every attack question is answered by lookups.
// Half 0 holds squares 0..62 (files 1..7), half 1 squares 63..80 in bits 0..17.
#pragma once

#include <cstdint>

#include "board/types.h"

struct Bitboard {
  uint64_t p[2];

  constexpr Bitboard() : p{0, 0} {}
  constexpr Bitboard(uint64_t p0, uint64_t p1) : p{p0, p1} {}

  // Both halves in one word; safe wherever no two squares share a bit number.
  constexpr uint64_t merge() const { return p[0] | p[1]; }
  constexpr bool empty() const { return merge() == 0; }
  constexpr explicit operator bool() const { return !empty(); }
  int popcount() const { return __builtin_popcountll(p[0]) + __builtin_popcountll(p[1]); }
  // One combined test instead of three branches.
  bool more_than_one() const {
    return ((p[0] & (p[0] - 1)) | (p[1] & (p[1] - 1)) | uint64_t((p[0] != 0) & (p[1] != 0))) != 0;
  }
  bool exactly_one() const { return !empty() && !more_than_one(); }

  // Lowest square, half 0 first; undefined on the empty set.
  Square lsb() const {
    return p[0] ? Square(__builtin_ctzll(p[0])) : Square(__builtin_ctzll(p[1]) + 63);
  }
  Square pop_lsb() {
    if (p[0]) {
      Square sq = Square(__builtin_ctzll(p[0]));
      p[0] &= p[0] - 1;
      return sq;
    }
    Square sq = Square(__builtin_ctzll(p[1]) + 63);
    p[1] &= p[1] - 1;
    return sq;
  }

  constexpr bool test(Square sq) const {
    const int half = sq >= 63;
    return (p[half] >> (sq - 63 * half)) & 1;
  }

  constexpr Bitboard operator&(const Bitboard& b) const { return {p[0] & b.p[0], p[1] & b.p[1]}; }
  constexpr Bitboard operator|(const Bitboard& b) const { return {p[0] | b.p[0], p[1] | b.p[1]}; }
  constexpr Bitboard operator^(const Bitboard& b) const { return {p[0] ^ b.p[0], p[1] ^ b.p[1]}; }
  // this without the squares of b
  constexpr Bitboard and_not(const Bitboard& b) const { return {p[0] & ~b.p[0], p[1] & ~b.p[1]}; }
  Bitboard& operator&=(const Bitboard& b) {
    p[0] &= b.p[0];
    p[1] &= b.p[1];
    return *this;
  }
  Bitboard& operator|=(const Bitboard& b) {
    p[0] |= b.p[0];
    p[1] |= b.p[1];
    return *this;
  }
  Bitboard& operator^=(const Bitboard& b) {
    p[0] ^= b.p[0];
    p[1] ^= b.p[1];
    return *this;
  }
  constexpr bool operator==(const Bitboard& b) const { return p[0] == b.p[0] && p[1] == b.p[1]; }
  constexpr bool operator!=(const Bitboard& b) const { return !(*this == b); }

  // One rank towards the colour's far side; only for sets with nothing on its last rank.
  template <Color C>
  constexpr Bitboard shift_forward() const {
    return C == Black ? Bitboard(p[0] >> 1, p[1] >> 1)
                      : Bitboard((p[0] << 1) & 0x7FFFFFFFFFFFFFFFULL, p[1] << 1);
  }

  // Ascending square order: `for (Square sq : bb)`. The word in hand is emptied
  // first and half 1 taken up after it, so a step asks about one word only.
  struct End {};
  struct Iterator {
    uint64_t word, rest;
    Square base;
    Square operator*() const { return Square(__builtin_ctzll(word)) + base; }
    Iterator& operator++() {
      word &= word - 1;
      if (!word) {
        word = rest;
        rest = 0;
        base = 63;
      }
      return *this;
    }
    bool operator!=(End) const { return word != 0; }
  };
  Iterator begin() const { return p[0] ? Iterator{p[0], p[1], 0} : Iterator{p[1], 0, 63}; }
  End end() const { return {}; }
};

// ---------------------------------------------------------------- constant sets

constexpr Bitboard ALL_BB(0x7FFFFFFFFFFFFFFFULL, 0x3FFFFULL);
constexpr Bitboard ZERO_BB(0, 0);

constexpr Bitboard file_bb(int f) {
  return f < 7 ? Bitboard(0x1FFULL << (9 * f), 0) : Bitboard(0, 0x1FFULL << (9 * (f - 7)));
}
constexpr Bitboard FILE_BB[9] = {file_bb(0), file_bb(1), file_bb(2), file_bb(3), file_bb(4),
                                 file_bb(5), file_bb(6), file_bb(7), file_bb(8)};

constexpr Bitboard rank_bb(int r) { return Bitboard(0x0040201008040201ULL << r, 0x201ULL << r); }
constexpr Bitboard RANK1_BB   = rank_bb(0);
constexpr Bitboard RANK2_BB   = rank_bb(1);
constexpr Bitboard RANK3_BB   = rank_bb(2);
constexpr Bitboard RANK4_BB   = rank_bb(3);
constexpr Bitboard RANK5_BB   = rank_bb(4);
constexpr Bitboard RANK6_BB   = rank_bb(5);
constexpr Bitboard RANK7_BB   = rank_bb(6);
constexpr Bitboard RANK8_BB   = rank_bb(7);
constexpr Bitboard RANK9_BB   = rank_bb(8);
constexpr Bitboard RANK_BB[9] = {RANK1_BB, RANK2_BB, RANK3_BB, RANK4_BB, RANK5_BB,
                                 RANK6_BB, RANK7_BB, RANK8_BB, RANK9_BB};

namespace detail {
constexpr Bitboard forward_ranks(Color c, int r) {
  Bitboard b;
  for (int k = 0; k < 9; ++k)
    if (c == Black ? k < r : k > r) b = b | rank_bb(k);
  return b;
}
}  // namespace detail

// [Black][r]: the ranks with index < r; [White][r]: the ranks with index > r.
constexpr Bitboard ForwardRanksBB[2][9] = {
    {detail::forward_ranks(Black, 0), detail::forward_ranks(Black, 1),
     detail::forward_ranks(Black, 2), detail::forward_ranks(Black, 3),
     detail::forward_ranks(Black, 4), detail::forward_ranks(Black, 5),
     detail::forward_ranks(Black, 6), detail::forward_ranks(Black, 7),
     detail::forward_ranks(Black, 8)},
    {detail::forward_ranks(White, 0), detail::forward_ranks(White, 1),
     detail::forward_ranks(White, 2), detail::forward_ranks(White, 3),
     detail::forward_ranks(White, 4), detail::forward_ranks(White, 5),
     detail::forward_ranks(White, 6), detail::forward_ranks(White, 7),
     detail::forward_ranks(White, 8)}};

// Promotion zone of each colour.
constexpr Bitboard EnemyField[2] = {Bitboard(0x01C0E070381C0E07ULL, 0xE07ULL),
                                    Bitboard(0x70381C0E070381C0ULL, 0x381C0ULL)};

// Bit of a square's file's rank-index-1 square within its half; entry 81 is 1,
// a harmless shift, as the rank-9 row of the file table it meets is empty.
constexpr int8_t Slide[82] = {1,  1,  1,  1,  1,  1,  1,  1,  1,  10, 10, 10, 10, 10, 10, 10, 10,
                              10, 19, 19, 19, 19, 19, 19, 19, 19, 19, 28, 28, 28, 28, 28, 28, 28,
                              28, 28, 37, 37, 37, 37, 37, 37, 37, 37, 37, 46, 46, 46, 46, 46, 46,
                              46, 46, 46, 55, 55, 55, 55, 55, 55, 55, 55, 55, 1,  1,  1,  1,  1,
                              1,  1,  1,  1,  10, 10, 10, 10, 10, 10, 10, 10, 10, 1};

// ---------------------------------------------------------------- effect tables
// All filled by init_bitboard_tables; every entry for square 81 stays empty.

extern Bitboard SquareBB[82];

namespace Effect8 {
// Direction bit of b seen from a when they share a line, else 0:
// 1 = step -10, 2 = -9, 4 = -8, 8 = -1, 16 = +1, 32 = +8, 64 = +9, 128 = +10.
extern uint8_t direc_table[82][82];
}  // namespace Effect8

// Maps the bit number of a direction to its LineBB line index.
constexpr int32_t direction_line_index[8] = {0, 1, 2, 3, 3, 2, 1, 0};

constexpr int BISHOP_EFFECT_SIZE = 1856;
// What the slide of one square along one diagonal looks up, side by side.
struct DiagonalSlide {
  Bitboard mask;   // the diagonal's inner squares, whose occupancy matters
  uint64_t magic;  // maps each occupancy under the mask to a distinct number
  int32_t shift;   // 64 - mask size
  int32_t index;   // the square's first entry in BishopEffect[d]
};
// [sq][d]: both diagonals of a square in one place.
extern DiagonalSlide BishopSlides[82][2];
extern Bitboard BishopEffect[2][BISHOP_EFFECT_SIZE + 1];
extern uint64_t RookFileEffect[10][128];
extern Bitboard RookRankEffect[10][128];

extern Bitboard KingEffectBB[82];
extern Bitboard GoldEffectBB[82][2];
extern Bitboard SilverEffectBB[82][2];
extern Bitboard KnightEffectBB[82][2];
extern Bitboard PawnEffectBB[82][2];
extern Bitboard LanceStepEffectBB[82][2];
extern Bitboard BishopStepEffectBB[82];
extern Bitboard RookStepEffectBB[82];
extern Bitboard PAWN_DROP_MASK_BB[128];

// [sq][c]: where a piece of ~c must stand to attack sq, by kind of mover, in two cache lines:
// the exchange evaluation asks about one square again and again, and the tables above would
// put these on eight lines.
struct alignas(64) AttackOrigins {
  Bitboard adjacent, pawn, silver, gold, knight, lance, rook_lines, diagonals;
};
extern AttackOrigins AttackOriginsBB[81][2];

constexpr int BETWEEN_NB = 785;
extern uint16_t BetweenIndex[82][82];
extern Bitboard BetweenBB[BETWEEN_NB];
// [sq][k]: the line through sq, sq included; k = 0 step 10, 1 step 9, 2 step 8, 3 step 1.
extern Bitboard LineBB[81][4];

// Kinds of CheckCandidateBB (not the PieceType order).
enum CheckCandidateKind : int32_t {
  CC_PAWN,
  CC_LANCE,
  CC_KNIGHT,
  CC_SILVER,
  CC_BISHOP,
  CC_HORSE,
  CC_GOLD,
  CC_KIND_NB
};
// [king square][kind][checking colour]: origins from which one move can check.
extern Bitboard CheckCandidateBB[82][CC_KIND_NB][2];
extern Bitboard CheckCandidateKingBB[82];

// Builds every table above, in dependency order. Called once by main.
void init_bitboard_tables();

// ---------------------------------------------------------------- lookups

// Slide along diagonal d (0: step 10, 1: step 8) of sq. The occupancy under the
// mask is mapped to its subset number by a multiply and shift found at start-up
// to be one-to-one; the table is built through this same mapping.
inline uint64_t bishop_subset_index(const DiagonalSlide& slide, const Bitboard& occ) {
  // Inner squares of half 1 sit in bits 1..7, where half 0 has none: one word suffices.
  const uint64_t word = (occ.p[0] & slide.mask.p[0]) | (occ.p[1] & slide.mask.p[1]);
  return (word * slide.magic) >> slide.shift;
}

inline Bitboard bishop_effect_diagonal(int d, Square sq, const Bitboard& occ) {
  const DiagonalSlide& slide = BishopSlides[sq][d];
  return BishopEffect[d][slide.index + bishop_subset_index(slide, occ)];
}

inline Bitboard bishop_effect(Square sq, const Bitboard& occ) {
  return bishop_effect_diagonal(0, sq, occ) | bishop_effect_diagonal(1, sq, occ);
}

inline Bitboard rook_file_effect(Square sq, const Bitboard& occ) {
  const int half  = sq >= 63;
  const int slide = Slide[sq];
  // The file's rank-0 square sits one bit below its rank-1 square: the table's
  // file-1 pattern moves there by slide - 1.
  const uint64_t p = RookFileEffect[rank_of[sq]][(occ.p[half] >> slide) & 0x7F] << (slide - 1);
  return half ? Bitboard(0, p) : Bitboard(p, 0);
}

inline Bitboard rook_rank_effect(Square sq, const Bitboard& occ) {
  int rank = rank_of[sq];
  // Files 2..8 of the rank sit 9 bits apart here; the multiply gathers those
  // seven bits, in file order, into the top seven bits without carries.
  uint64_t word     = (occ.p[0] >> 9) | (occ.p[1] << 54);
  uint64_t o        = (((word >> rank) & 0x0040201008040201ULL) * 0x0202020202020200ULL) >> 57;
  const Bitboard& b = RookRankEffect[file_of[sq]][o];
  return Bitboard(b.p[0] << rank, b.p[1] << rank);
}

inline Bitboard rook_effect(Square sq, const Bitboard& occ) {
  return rook_file_effect(sq, occ) | rook_rank_effect(sq, occ);
}

inline Bitboard lance_effect(Color c, Square sq, const Bitboard& occ) {
  return rook_file_effect(sq, occ) & LanceStepEffectBB[sq][c];
}

inline Bitboard horse_effect(Square sq, const Bitboard& occ) {
  return bishop_effect(sq, occ) | KingEffectBB[sq];
}

inline Bitboard dragon_effect(Square sq, const Bitboard& occ) {
  return rook_effect(sq, occ) | KingEffectBB[sq];
}

// The squares piece pc attacks from sq under occupancy occ.
inline Bitboard effect_of_piece(Piece pc, Square sq, const Bitboard& occ) {
  Color c = color_of(pc);
  switch (type_of(pc)) {
    case PAWN:
      return PawnEffectBB[sq][c];
    case LANCE:
      return lance_effect(c, sq, occ);
    case KNIGHT:
      return KnightEffectBB[sq][c];
    case SILVER:
      return SilverEffectBB[sq][c];
    case BISHOP:
      return bishop_effect(sq, occ);
    case ROOK:
      return rook_effect(sq, occ);
    case GOLD:
    case PRO_PAWN:
    case PRO_LANCE:
    case PRO_KNIGHT:
    case PRO_SILVER:
      return GoldEffectBB[sq][c];
    case KING:
      return KingEffectBB[sq];
    case HORSE:
      return horse_effect(sq, occ);
    case DRAGON:
      return dragon_effect(sq, occ);
    case 15:
      return bishop_effect(sq, occ) | rook_effect(sq, occ) | KingEffectBB[sq];
    default:
      return ZERO_BB;
  }
}

// The squares strictly between a and b (empty unless aligned with a gap).
inline const Bitboard& between_bb(Square a, Square b) { return BetweenBB[BetweenIndex[a][b]]; }

// effect_of_piece(pc, from, occ).test(to) for the piece types 1..14, without
// building the effect: a slider reaches a square of its empty-board rays when
// nothing stands between.
inline bool piece_reaches(Piece pc, Square from, Square to, const Bitboard& occ) {
  const Color c = color_of(pc);
  const Bitboard* rays;
  switch (type_of(pc)) {
    case PAWN:
      return PawnEffectBB[from][c].test(to);
    case KNIGHT:
      return KnightEffectBB[from][c].test(to);
    case SILVER:
      return SilverEffectBB[from][c].test(to);
    case KING:
      return KingEffectBB[from].test(to);
    case LANCE:
      rays = &LanceStepEffectBB[from][c];
      break;
    case BISHOP:
      rays = &BishopStepEffectBB[from];
      break;
    case ROOK:
      rays = &RookStepEffectBB[from];
      break;
    case HORSE:
      if (KingEffectBB[from].test(to)) return true;
      rays = &BishopStepEffectBB[from];
      break;
    case DRAGON:
      if (KingEffectBB[from].test(to)) return true;
      rays = &RookStepEffectBB[from];
      break;
    default:  // gold and the promoted minor pieces
      return GoldEffectBB[from][c].test(to);
  }
  return rays->test(to) && (between_bb(from, to) & occ).empty();
}

// True when b and c lie on the same ray seen from a.
inline bool on_same_ray(Square a, Square b, Square c) {
  return Effect8::direc_table[a][b] && Effect8::direc_table[a][b] == Effect8::direc_table[a][c];
}
