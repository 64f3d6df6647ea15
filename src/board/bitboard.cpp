/*
 * Builds the lookup tables once by walking rays and steps square by square, so that later
 * questions about attacks need no walking. init_bitboard_tables drives it, and its order matters:
 * single-square sets come first because the ray walker reads them, the ray walker then fills the
 * bishop and rook tables, and step tables are read back through those finished slider lookups.
 * Attack origins and check candidates are combined from the step tables in turn. The tables are
 * plain globals without locking, so filling must finish before anything reads them.
 */
#include "board/bitboard.h"

#include <initializer_list>

#include "mate/mate_tables.h"

Bitboard SquareBB[82];
uint8_t Effect8::direc_table[82][82];
DiagonalSlide BishopSlides[82][2];
// The extra slot past each diagonal's 1856 entries is never written, so it can serve as the empty
// result for square 81.
Bitboard BishopEffect[2][BISHOP_EFFECT_SIZE + 1];
uint64_t RookFileEffect[10][128];
Bitboard RookRankEffect[10][128];
Bitboard KingEffectBB[82];
Bitboard GoldEffectBB[82][2];
Bitboard SilverEffectBB[82][2];
Bitboard KnightEffectBB[82][2];
Bitboard PawnEffectBB[82][2];
Bitboard LanceStepEffectBB[82][2];
Bitboard BishopStepEffectBB[82];
Bitboard RookStepEffectBB[82];
Bitboard PAWN_DROP_MASK_BB[128];
AttackOrigins AttackOriginsBB[81][2];
uint16_t BetweenIndex[82][82];
Bitboard BetweenBB[BETWEEN_NB];
Bitboard LineBB[81][4];
Bitboard CheckCandidateBB[82][CC_KIND_NB][2];
Bitboard CheckCandidateKingBB[82];

namespace {

// A step changes the square number by 9 * df + dr, so {1, -1} is +8.
struct Step {
  int df, dr;
};

// In the order of the direction bits 1, 2, 4, ..., 128.
constexpr Step Directions[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                {0, 1},   {1, -1}, {1, 0},  {1, 1}};

bool on_board(int file, int rank) { return file >= 0 && file < 9 && rank >= 0 && rank < 9; }

// Squares from sq along (df, dr) up to the edge or the first square of occ, which is included.
Bitboard slide(Square sq, Step step, const Bitboard& occ) {
  // The start square is never part of the result, and the edge test comes before make_square so
  // that a ray cannot wrap into the next file.
  Bitboard b;
  int f = file_of[sq] + step.df, r = rank_of[sq] + step.dr;
  for (; on_board(f, r); f += step.df, r += step.dr) {
    const Square s = make_square(f, r);
    b |= SquareBB[s];
    if (occ.test(s)) break;
  }
  return b;
}

// One step of colour c; dr counts forward for Black and is mirrored for White.
Bitboard steps(Square sq, Color c, std::initializer_list<Step> list) {
  Bitboard b;
  for (Step st : list) {
    const int f = file_of[sq] + st.df, r = rank_of[sq] + (c == Black ? st.dr : -st.dr);
    if (on_board(f, r)) b |= SquareBB[make_square(f, r)];
  }
  return b;
}

void init_directions() {
  // Pairs that share no line, and a square paired with itself, keep the zero of static storage.
  for (Square a = 0; a < 81; ++a)
    for (int k = 0; k < 8; ++k)
      for (Square s : slide(a, Directions[k], ZERO_BB))
        Effect8::direc_table[a][s] = uint8_t(1 << k);
}

// Occupancy subset i of the mask: bit k of i stands for its k-th square.
Bitboard occupancy_of_subset(const Bitboard& mask, uint64_t i) {
  Bitboard occ;
  int k = 0;
  for (Square sq : mask)
    if ((i >> k++) & 1) occ |= SquareBB[sq];
  return occ;
}

// A multiplier that maps every subset of the mask to a distinct n-bit number
// (n = mask size). Drawn from a fixed seed, so every run finds the same ones.
// The subsets are merged into words once, and each candidate marks the numbers
// it reaches with its own stamp, so no candidate pays for more than its test.
uint64_t find_magic(const Bitboard& mask, int n, XorshiftRandom& rng) {
  // Without this return the shift below would be by 64, which is undefined.
  if (n == 0) return 0;
  const uint64_t count = 1ULL << n;
  uint64_t words[128];
  // Merging the halves loses nothing here: inner squares of half 1 use bits 1..7, and those of
  // half 0 start at bit 10.
  for (uint64_t i = 0; i < count; ++i) words[i] = occupancy_of_subset(mask, i).merge();
  // Stamps start at 1, so the zeroed array matches no candidate. A mask has at most 7 squares,
  // hence 128 numbers.
  uint32_t stamp_of[128] = {};
  for (uint32_t stamp = 1;; ++stamp) {
    // Combining three draws with AND leaves about one bit in eight set; sparse multipliers tend to
    // collide less.
    const uint64_t magic = rng.next() & rng.next() & rng.next();
    bool ok              = true;
    for (uint64_t i = 0; ok && i < count; ++i) {
      const uint64_t index = (words[i] * magic) >> (64 - n);
      ok                   = stamp_of[index] != stamp;
      stamp_of[index]      = stamp;
    }
    if (ok) return magic;
  }
}

void init_bishop_tables() {
  const Step lines[2][2] = {{{1, 1}, {-1, -1}}, {{1, -1}, {-1, 1}}};
  // Edge squares are left out because a ray ends there whether or not they are occupied.
  const Bitboard inner   = ALL_BB.and_not(FILE_BB[0] | FILE_BB[8] | RANK1_BB | RANK9_BB);
  XorshiftRandom rng(0x0B15B0A2D);
  for (int d = 0; d < 2; ++d) {
    int32_t total = 0;
    for (Square sq = 0; sq < 81; ++sq) {
      // Corner square 0 on diagonal 0 has 7 inner squares, which gives 128 entries and a shift of
      // 57.
      const Bitboard mask =
          (slide(sq, lines[d][0], ZERO_BB) | slide(sq, lines[d][1], ZERO_BB)) & inner;
      const int n         = mask.popcount();
      DiagonalSlide& diag = BishopSlides[sq][d];
      diag.mask           = mask;
      diag.index          = total;
      diag.magic          = find_magic(mask, n, rng);
      // With no mask square the product is 0; a shift of 63 keeps it defined.
      diag.shift = n ? 64 - n : 63;
      // The slot comes from the same function the lookup uses, so mask, magic and shift must be
      // set before this loop.
      for (uint64_t i = 0; i < (1ULL << n); ++i) {
        const Bitboard occ = occupancy_of_subset(mask, i);
        BishopEffect[d][total + bishop_subset_index(diag, occ)] =
            slide(sq, lines[d][0], occ) | slide(sq, lines[d][1], occ);
      }
      total += int32_t(1) << n;
    }
    // Square 81 keeps a zero mask and magic, so its lookup always lands on the spare empty entry
    // at index total.
    BishopSlides[81][d].index = total;
    BishopSlides[81][d].shift = 63;
  }
}

void init_rook_tables() {
  for (int r = 0; r < 9; ++r)
    for (int o = 0; o < 128; ++o) {
      // Only the seven inner ranks are indexed. For r = 4 and o = 32 the blocker is on rank index
      // 6, so the squares reached are 0..3, 5 and 6, stored as 0x6F.
      const Bitboard occ(uint64_t(o) << 1, 0);  // file 1: rank k + 1 at bit k + 1
      uint64_t b = 0;
      for (Square s :
           slide(make_square(0, r), {0, 1}, occ) | slide(make_square(0, r), {0, -1}, occ))
        b |= 1ULL << s;
      RookFileEffect[r][o] = b;
    }
  for (int f = 0; f < 9; ++f)
    for (int o = 0; o < 128; ++o) {
      // Patterns are built on rank index 0, with bit k of o for file index k + 1; the lookup
      // shifts the result to the real rank.
      Bitboard occ;
      for (int k = 0; k < 7; ++k)
        if ((o >> k) & 1) occ |= SquareBB[make_square(k + 1, 0)];
      RookRankEffect[f][o] =
          slide(make_square(f, 0), {1, 0}, occ) | slide(make_square(f, 0), {-1, 0}, occ);
    }
}

void init_step_tables() {
  for (Square sq = 0; sq < 81; ++sq) {
    // On a full board each ray stops after one square, which leaves exactly the neighbours of sq.
    KingEffectBB[sq] = bishop_effect(sq, ALL_BB) | rook_effect(sq, ALL_BB);
    for (Color c : {Black, White}) {
      LanceStepEffectBB[sq][c] = rook_file_effect(sq, ZERO_BB) & ForwardRanksBB[c][rank_of[sq]];
      PawnEffectBB[sq][c]      = steps(sq, c, {{0, -1}});
      KnightEffectBB[sq][c]    = steps(sq, c, {{-1, -2}, {1, -2}});
      SilverEffectBB[sq][c]    = steps(sq, c, {{0, -1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
      GoldEffectBB[sq][c] = steps(sq, c, {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {0, 1}});
    }
  }
  for (Square sq = 0; sq < 81; ++sq) {
    BishopStepEffectBB[sq] = bishop_effect(sq, ZERO_BB);
    RookStepEffectBB[sq]   = rook_effect(sq, ZERO_BB);
  }
}

void init_attack_origins() {
  for (Square sq = 0; sq < 81; ++sq)
    for (Color c : {Black, White})
      AttackOriginsBB[sq][c] = {KingEffectBB[sq],      PawnEffectBB[sq][c],
                                SilverEffectBB[sq][c], GoldEffectBB[sq][c],
                                KnightEffectBB[sq][c], LanceStepEffectBB[sq][c],
                                RookStepEffectBB[sq],  BishopStepEffectBB[sq]};
}

void init_pawn_drop_masks() {
  // A set bit removes its file. Each half has its own reading of i: bits 0..6 are files 0..6 in
  // half 0, while bits 0 and 1 are files 7 and 8 in half 1. So i = 2 drops file 1 from half 0 and
  // file 8 from half 1, and the halves must not be used together.
  for (int i = 0; i < 128; ++i) {
    Bitboard b;
    for (int f = 0; f < 7; ++f)
      if (!((i >> f) & 1)) b.p[0] |= FILE_BB[f].p[0];
    if (i < 4) {
      if (!(i & 1)) b.p[1] |= FILE_BB[7].p[1];
      if (!(i & 2)) b.p[1] |= FILE_BB[8].p[1];
    }
    PAWN_DROP_MASK_BB[i] = b;
  }
}

void init_between() {
  // Index 0 is kept for the empty set, which unaligned and adjacent pairs share. The 784 pairs
  // with a gap take 1..784, exactly filling BETWEEN_NB.
  uint16_t next = 1;
  for (Square a = 0; a < 81; ++a)
    for (Square b = a + 1; b < 81; ++b) {
      const uint8_t dir = Effect8::direc_table[a][b];
      if (!dir) continue;
      const Step step        = Directions[__builtin_ctz(dir)];
      // The slide includes its blocker b, which is then removed: a = 0 and b = 3 leave squares 1
      // and 2.
      const Bitboard between = slide(a, step, SquareBB[b]).and_not(SquareBB[b]);
      if (between.empty()) continue;
      BetweenBB[next]    = between;
      BetweenIndex[a][b] = BetweenIndex[b][a] = next++;
    }
}

void init_lines() {
  const Step lines[4] = {{1, 1}, {1, 0}, {1, -1}, {0, 1}};
  for (Square sq = 0; sq < 81; ++sq)
    for (int k = 0; k < 4; ++k) {
      const Step back{-lines[k].df, -lines[k].dr};
      LineBB[sq][k] = SquareBB[sq] | slide(sq, lines[k], ZERO_BB) | slide(sq, back, ZERO_BB);
    }
}

template <class F>
Bitboard union_over(const Bitboard& set, F f) {
  Bitboard b;
  for (Square s : set) b |= f(s);
  return b;
}

// Works backwards from the king: effects of the opposite colour t give the squares where a piece
// of c would check, and a second step back gives the origins. Blockers are ignored, so these sets
// are only a first filter.
void init_check_candidates() {
  for (Color c : {Black, White}) {
    const Color t        = ~c;
    const Bitboard& zone = EnemyField[c];
    for (Square ksq = 0; ksq < 81; ++ksq) {
      const Bitboard gold          = GoldEffectBB[ksq][t];
      const Bitboard gold_in_zone  = gold & zone;
      const Bitboard king          = KingEffectBB[ksq];
      const Bitboard diagonals     = BishopStepEffectBB[ksq];
      const Bitboard self          = SquareBB[ksq];
      Bitboard(&cc)[CC_KIND_NB][2] = CheckCandidateBB[ksq];

      // Entering the zone may promote, so gold checks count there. With c Black and the king on
      // square 2, a pawn checks from 3, or promoted from 1 or 11; the origins are 4 and 12, once
      // the king's own square is removed.
      cc[CC_PAWN][c] = union_over(PawnEffectBB[ksq][t] | gold_in_zone, [&](Square s) {
                         return PawnEffectBB[s][t];
                       }).and_not(self);
      Bitboard lance = LanceStepEffectBB[ksq][t];
      // A promoted lance can also check from a neighbouring file. With the king outside the zone,
      // the only gold square inside it is behind the king on the same file, which a lance cannot
      // reach past the king.
      if (zone.test(ksq)) {
        if (file_of[ksq] > 0) lance |= LanceStepEffectBB[ksq - 9][t];
        if (file_of[ksq] < 8) lance |= LanceStepEffectBB[ksq + 9][t];
      }
      cc[CC_LANCE][c]  = lance;
      cc[CC_KNIGHT][c] = union_over(KnightEffectBB[ksq][t] | gold_in_zone, [&](Square s) {
                           return KnightEffectBB[s][t];
                         }).and_not(self);
      // A silver may also promote when leaving the zone, so the second union accepts any gold
      // square as target but only origins inside the zone.
      cc[CC_SILVER][c] = (union_over(SilverEffectBB[ksq][t] | gold_in_zone,
                                     [&](Square s) { return SilverEffectBB[s][t]; }) |
                          union_over(gold, [&](Square s) {
                            return SilverEffectBB[s][t] & zone;
                          })).and_not(self);
      // The same two promotion cases apply: a new horse checks from a square next to the king, if
      // the move either ends or starts in the zone.
      cc[CC_BISHOP][c] =
          (union_over(diagonals | (king & zone), [&](Square s) { return BishopStepEffectBB[s]; }) |
           union_over(king, [&](Square s) {
             return BishopStepEffectBB[s] & zone;
           })).and_not(self);
      cc[CC_HORSE][c] = union_over(diagonals | king, [&](Square s) {
                          return BishopStepEffectBB[s] | KingEffectBB[s];
                        }).and_not(self);
      cc[CC_GOLD][c] = union_over(gold, [&](Square s) { return GoldEffectBB[s][t]; }).and_not(self);
    }
  }
  // Two king steps cover the 5x5 block around the king without its centre, cut off at the edges: 8
  // squares for a corner.
  for (Square ksq = 0; ksq < 81; ++ksq)
    CheckCandidateKingBB[ksq] = union_over(KingEffectBB[ksq], [](Square s) {
                                  return KingEffectBB[s];
                                }).and_not(SquareBB[ksq]);
}

}  // namespace

void init_bitboard_tables() {
  for (Square sq = 0; sq < 81; ++sq)
    SquareBB[sq] = sq < 63 ? Bitboard(1ULL << sq, 0) : Bitboard(0, 1ULL << (sq - 63));
  init_directions();
  init_bishop_tables();
  init_rook_tables();
  init_step_tables();
  init_attack_origins();
  init_pawn_drop_masks();
  init_between();
  init_lines();
  init_check_candidates();
  Mate::init_tables();
}
