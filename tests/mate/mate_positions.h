// Random mate-prone positions for the mate-in-one tests and benchmark: the
// defending king near an edge, attackers and blockers close to it, sliders
// behind own pieces, pins on both sides and varied hands. Positions are
// built as plain boards and handed over as SFEN text, so that nothing here
// depends on the code under test.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace mate_test {

// Piece codes as the engine writes them: type 1..14, White adds 16.
enum : int { P = 1, L, N, S, B, R, G, K, PP, PL, PN, PS, H, D };
constexpr int WHITE = 16;

struct Board {
  std::array<int, 81> cell{};
  std::array<std::array<int, 8>, 2> hand{};  // [colour][hand type 1..7]
  int side = 0;                              // 0 Black, 1 White
};

inline int file_of_sq(int sq) { return sq / 9; }
inline int rank_of_sq(int sq) { return sq % 9; }
inline int color_of(int pc) { return pc >> 4; }
inline int type_of(int pc) { return pc & 15; }

// 180-degree rotation with the colours swapped: the same position seen from
// the other side.
inline Board flipped(const Board& b) {
  Board f;
  for (int sq = 0; sq < 81; ++sq) f.cell[80 - sq] = b.cell[sq] ? b.cell[sq] ^ WHITE : 0;
  f.hand[0] = b.hand[1];
  f.hand[1] = b.hand[0];
  f.side    = b.side ^ 1;
  return f;
}

inline std::string to_sfen(const Board& b) {
  static const char letters[] = " PLNSBRGK";
  std::string s;
  for (int rank = 0; rank < 9; ++rank) {
    int empty = 0;
    for (int file = 8; file >= 0; --file) {
      const int pc = b.cell[file * 9 + rank];
      if (!pc) {
        ++empty;
        continue;
      }
      if (empty) s += char('0' + empty), empty = 0;
      int t = type_of(pc);
      if (t > K) s += '+', t -= 8;
      const char c = letters[t];
      s += color_of(pc) ? char(c - 'A' + 'a') : c;
    }
    if (empty) s += char('0' + empty);
    if (rank < 8) s += '/';
  }
  s += b.side ? " w " : " b ";
  bool any                 = false;
  static const int order[] = {R, B, G, S, N, L, P};
  for (int c = 0; c < 2; ++c)
    for (int t : order) {
      const int n = b.hand[c][t];
      if (!n) continue;
      any = true;
      if (n > 1) s += std::to_string(n);
      s += c ? char(letters[t] - 'A' + 'a') : letters[t];
    }
  s += any ? " 1" : "- 1";
  return s;
}

// Builds positions for Black to move against a White king on the first
// ranks; `flip` turns half of them into the White-to-move mirror image.
class MatePositionGenerator {
 public:
  // `crowd` adds that many pieces of each side around the king.
  explicit MatePositionGenerator(uint64_t seed, int crowd = 0) : rng_(seed), crowd_(crowd) {}

  Board next() {
    Board b;
    reset_pool();
    const int ksq = place_defender_king(b);
    place_attacker_king(b, ksq);
    const int blockers = pick(0, 5) + crowd_;
    for (int i = 0; i < blockers; ++i) place_near(b, ksq, WHITE, 2);
    const int attackers = pick(1, 4) + crowd_;
    for (int i = 0; i < attackers; ++i) place_near(b, ksq, 0, 3);
    for (int i = 0; i <= crowd_; ++i) {
      if (chance(50)) place_slider_behind_own_piece(b, ksq);
      if (chance(35)) place_pin(b, ksq, 0);                // a White piece pinned by Black
      if (chance(35)) place_pin(b, king_of(b, 0), WHITE);  // a Black piece pinned by White
    }
    if (chance(25)) place_far_slider(b, ksq);
    fill_hands(b);
    if (chance(50)) b = flipped(b);
    return b;
  }

 private:
  std::mt19937_64 rng_;
  int crowd_;
  std::array<int, 8> pool_{};

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(int percent) { return pick(0, 99) < percent; }

  void reset_pool() { pool_ = {0, 18, 4, 4, 4, 2, 2, 4}; }

  static int king_of(const Board& b, int color) {
    for (int sq = 0; sq < 81; ++sq)
      if (b.cell[sq] == (K | (color ? WHITE : 0))) return sq;
    return 81;
  }

  // A piece may stand where it can still move and without a second own pawn
  // on its file.
  static bool placeable(const Board& b, int sq, int pc) {
    if (sq < 0 || sq > 80 || b.cell[sq]) return false;
    const int t    = type_of(pc);
    const int rank = color_of(pc) ? 8 - rank_of_sq(sq) : rank_of_sq(sq);  // distance to last rank
    if ((t == P || t == L) && rank == 0) return false;
    if (t == N && rank < 2) return false;
    if (t == P)
      for (int r = 0; r < 9; ++r)
        if (b.cell[file_of_sq(sq) * 9 + r] == pc) return false;
    return true;
  }

  int place_defender_king(Board& b) {
    const int rank = std::min(pick(0, 3), pick(0, 3));
    const int file = chance(40) ? (chance(50) ? pick(0, 1) : pick(7, 8)) : pick(0, 8);
    const int sq   = file * 9 + rank;
    b.cell[sq]     = K | WHITE;
    return sq;
  }

  // At least three ranks behind the defending king, in the attacker's camp.
  void place_attacker_king(Board& b, int ksq) {
    for (;;) {
      const int sq = pick(0, 8) * 9 + pick(5, 8);
      if (rank_of_sq(sq) - rank_of_sq(ksq) > 2) {
        b.cell[sq] = K;
        return;
      }
    }
  }

  // Draws a piece type from what is left of the set; promoted forms with a
  // small chance.
  int draw_type(bool allow_promoted) {
    static const int weights[] = {0, 5, 2, 2, 3, 2, 2, 4};
    for (int tries = 0; tries < 50; ++tries) {
      int total = 0;
      for (int t = 1; t <= 7; ++t) total += weights[t];
      int r = pick(0, total - 1), t = 1;
      while (r >= weights[t]) r -= weights[t++];
      if (!pool_[t]) continue;
      --pool_[t];
      if (allow_promoted && t != G && chance(20)) t += 8;
      return t;
    }
    return 0;
  }

  void give_back(int t) { ++pool_[t > K ? t - 8 : t]; }

  bool put(Board& b, int sq, int pc) {
    if (!placeable(b, sq, pc)) return false;
    b.cell[sq] = pc;
    return true;
  }

  void place_near(Board& b, int ksq, int color, int radius) {
    const int t = draw_type(true);
    if (!t) return;
    for (int tries = 0; tries < 20; ++tries) {
      const int f = file_of_sq(ksq) + pick(-radius, radius);
      const int r = rank_of_sq(ksq) + pick(-radius, radius);
      if (f < 0 || f > 8 || r < 0 || r > 8) continue;
      if (put(b, f * 9 + r, t | color)) return;
    }
    give_back(t);
  }

  // Walks from `from` in direction (df, dr) and returns the squares passed.
  static int walk(int from, int df, int dr, int steps) {
    const int f = file_of_sq(from) + df * steps, r = rank_of_sq(from) + dr * steps;
    return (f < 0 || f > 8 || r < 0 || r > 8) ? -1 : f * 9 + r;
  }

  int slider_for(int df, int dr, int color) {
    const bool diagonal = df && dr;
    const int t         = diagonal ? B : R;
    if (pool_[t]) {
      --pool_[t];
      return (chance(30) ? t + 8 : t) | color;
    }
    if (!diagonal && df == 0 && pool_[L]) {
      --pool_[L];
      return L | color;
    }
    return 0;
  }

  // Puts `blocker` at distance d1 and a slider of `slider_color` beyond it
  // on a random line through `target`.
  bool place_line(Board& b, int target, int blocker, int slider_color) {
    if (target > 80) return false;
    static const int dirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                   {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    const int* d                = dirs[pick(0, 7)];
    const int d1 = pick(1, 2), d2 = d1 + pick(1, 4);
    const int s1 = walk(target, d[0], d[1], d1), s2 = walk(target, d[0], d[1], d2);
    if (s1 < 0 || s2 < 0 || b.cell[s1] || b.cell[s2]) return false;
    for (int i = d1 + 1; i < d2; ++i)
      if (b.cell[walk(target, d[0], d[1], i)]) return false;
    for (int i = 1; i < d1; ++i)
      if (b.cell[walk(target, d[0], d[1], i)]) return false;
    // A lance only attacks forward: it must point at the target.
    int slider = slider_for(d[0], d[1], slider_color);
    if (!slider) return false;
    if (type_of(slider) == L) {
      const bool forward_ok = slider_color ? d[1] < 0 : d[1] > 0;
      if (!forward_ok) {
        give_back(L);
        return false;
      }
    }
    if (!put(b, s2, slider)) {
      give_back(type_of(slider));
      return false;
    }
    if (!put(b, s1, blocker)) {
      b.cell[s2] = 0;
      give_back(type_of(slider));
      return false;
    }
    return true;
  }

  void place_slider_behind_own_piece(Board& b, int ksq) {
    for (int tries = 0; tries < 10; ++tries) {
      const int t = draw_type(true);
      if (!t) return;
      if (place_line(b, ksq, t, 0)) return;
      give_back(t);
    }
  }

  // `pinner_color` is the colour of the slider; the pinned piece belongs to
  // the king's side.
  void place_pin(Board& b, int king, int pinner_color) {
    for (int tries = 0; tries < 10; ++tries) {
      const int t = draw_type(true);
      if (!t) return;
      if (place_line(b, king, t | (pinner_color ^ WHITE), pinner_color)) return;
      give_back(t);
    }
  }

  void place_far_slider(Board& b, int ksq) {
    for (int tries = 0; tries < 10; ++tries) {
      const int t = chance(50) ? B : R;
      if (!pool_[t]) return;
      const int sq = pick(0, 80);
      if (file_of_sq(sq) != file_of_sq(ksq) && rank_of_sq(sq) != rank_of_sq(ksq)) continue;
      --pool_[t];
      if (put(b, sq, t)) return;
      ++pool_[t];
    }
  }

  void fill_hands(Board& b) {
    // The attacker usually holds something; the defender holds nothing,
    // only pawns, or other pieces too.
    const int attacker_pieces = pick(0, 4);
    for (int i = 0; i < attacker_pieces; ++i)
      if (int t = draw_type(false)) ++b.hand[0][t];
    switch (pick(0, 2)) {
      case 0:
        break;
      case 1:
        for (int n = pick(1, 3); n > 0 && pool_[P]; --n) --pool_[P], ++b.hand[1][P];
        break;
      default:
        for (int n = pick(1, 2); n > 0; --n)
          if (int t = draw_type(false)) ++b.hand[1][t];
        break;
    }
  }
};

}  // namespace mate_test
