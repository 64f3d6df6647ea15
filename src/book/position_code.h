// An exact code of a whole position (board, both hands, side to move; no move number), for
// walks that remember many positions: a fixed 72 bytes instead of an SFEN text, compared
// whole, so two positions never share one.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "board/position.h"

namespace Book {

class PositionCode {
 public:
  explicit PositionCode(const Position& pos) {
    int used = 0;
    auto put = [&](uint64_t bits, int width) {
      const int shift = used % 64;
      words_[used / 64] |= bits << shift;
      if (shift + width > 64) words_[used / 64 + 1] |= bits >> (64 - shift);
      used += width;
    };
    // One bit per empty square, six per piece: even a board full of pieces fits.
    put(uint64_t(pos.side_to_move()), 1);
    for (Square sq = 0; sq < SQUARE_NB; ++sq) {
      const Piece pc = pos.piece_on(sq);
      put(pc ? uint64_t(pc) << 1 | 1 : 0, pc ? 6 : 1);
    }
    put(pos.hand(Black), 32);
    put(pos.hand(White), 32);
  }

  bool operator==(const PositionCode& other) const { return words_ == other.words_; }

  struct Hash {
    std::size_t operator()(const PositionCode& code) const {
      uint64_t h = 0;
      for (uint64_t w : code.words_) h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
      return std::size_t(h ^ h >> 32);
    }
  };

 private:
  std::array<uint64_t, 9> words_{};  // 1 + 81 * 6 + 64 bits at most
};

}  // namespace Book
