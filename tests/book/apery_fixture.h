// Apery books made by the tests themselves: the key rule drawn as the format defines it, the
// 16-bit move form, and the little-endian 16-byte records.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"

// The key rule, drawn in its own order: pieces by code and square (code 0 drawn but unused),
// then hand rows pawn, lance, knight, silver, gold, bishop, rook by count 0..18, then the
// turn. Only the mover's hand enters a key.
struct AperyKeyRule {
  uint64_t piece[31][81];
  uint64_t hand[7][19];
  uint64_t turn;
  AperyKeyRule() {
    std::mt19937_64 mt;
    for (auto& row : piece)
      for (uint64_t& k : row) k = mt();
    for (auto& row : hand)
      for (uint64_t& k : row) k = mt();
    turn = mt();
  }
  uint64_t key(const Position& pos) const {
    uint64_t k = 0;
    for (Square sq = 0; sq < 81; ++sq)
      if (pos.piece_on(sq)) k ^= piece[pos.piece_on(sq)][sq];
    const PieceType rows[7] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};
    const Hand h            = pos.hand(pos.side_to_move());
    for (int r = 0; r < 7; ++r) k ^= hand[r][hand_count(h, rows[r])];
    return pos.side_to_move() == White ? k ^ turn : k;
  }
};

struct AperyRecord {
  uint64_t key;
  uint16_t move, count;
  int32_t score;
};

inline std::string apery_record_bytes(const std::vector<AperyRecord>& records) {
  std::string bytes;
  auto put = [&](uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes += char((v >> (8 * i)) & 0xFF);
  };
  for (const AperyRecord& r : records) {
    put(r.key, 8);
    put(r.move, 2);
    put(r.count, 2);
    put(uint32_t(r.score), 4);
  }
  return bytes;
}

// The Apery form of a move: destination, origin or 80 + the dropped type, promotion 0x4000.
inline uint16_t apery_move(Move m) {
  if (is_drop(m)) return uint16_t(move_to(m) | (80 + move_dropped_type(m)) << 7);
  return uint16_t(move_to(m) | move_from(m) << 7 | (is_promotion(m) ? 0x4000 : 0));
}
