/*
 * Hashes a position into an Apery book's 64-bit key and finds the records filed under it. Loading
 * fills the key tables, gathers the file's valid records in a map by key, then builds a bit filter
 * sized to that map. A lookup computes the key from the same tables, asks the filter, and probes
 * the map only when the bit is set.
 */
#include "book/apery_book.h"

#include <fstream>
#include <random>

#include "board/position.h"
#include "book/book_db.h"
#include "usi/output_lock.h"
#include "usi/text_file.h"

std::unique_ptr<AperyBook> Book::apery_book;

namespace {

constexpr int hand_rows     = 7;
constexpr int max_hand_keys = 19;  // counts 0..18
// The hand rows of the key put gold before bishop and rook.
constexpr PieceType hand_row_types[hand_rows] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};

uint64_t piece_keys[31][SQUARE_NB];
uint64_t hand_keys[hand_rows][max_hand_keys];
uint64_t turn_key;

constexpr std::size_t record_size = 16;

uint64_t read_le(const unsigned char* bytes, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | bytes[i];
  return v;
}

}  // namespace

uint16_t Book::apery_move16(uint16_t move) {
  const uint16_t to = move & 0x7F, from = (move >> 7) & 0x7F;
  // Tested before the drop, so a drop carrying this bit would come out as a board move;
  // is_valid_apery_move refuses that pair. A drop origin of 83 becomes 3 in the origin bits.
  if (move & 0x4000) return uint16_t(to | from << 7 | MOVE_PROMOTE);
  if (from >= SQUARE_NB) return uint16_t(to | (from - 80) << 7 | MOVE_DROP);
  return uint16_t(to | from << 7);
}

bool Book::is_valid_apery_move(uint16_t move) {
  const int to = move & 0x7F, from = (move >> 7) & 0x7F;
  const bool drop = from >= SQUARE_NB;
  return to < SQUARE_NB && from <= 80 + GOLD && !(drop && (move & 0x4000));
}

void AperyBook::init_keys() {
  std::mt19937_64 mt;  // the standard default seed
  for (int pc = 0; pc < 31; ++pc)
    for (int sq = 0; sq < SQUARE_NB; ++sq) {
      // Drawn for piece 0 too, though its keys stay zero: skipping a draw would shift each key
      // after it.
      const uint64_t k   = mt();
      piece_keys[pc][sq] = pc == 0 ? 0 : k;
    }
  for (auto& row : hand_keys)
    for (uint64_t& k : row) k = mt();
  turn_key = mt();
}

uint64_t AperyBook::key_of(const Position& pos) {
  uint64_t key = 0;
  for (Square sq = 0; sq < SQUARE_NB; ++sq) key ^= piece_keys[pos.piece_on(sq)][sq];
  const Hand hand = pos.hand(pos.side_to_move());
  for (int row = 0; row < hand_rows; ++row)
    key ^= hand_keys[row][hand_count(hand, hand_row_types[row])];
  return pos.side_to_move() == White ? key ^ turn_key : key;
}

bool AperyBook::load(const std::string& path) {
  // Emptied before the open, so a failed load leaves a book without entries.
  records.clear();
  key_bits.clear();
  init_keys();
  std::ifstream in;
  if (!USI::refuse_irregular_file(path)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    write_line("info string could not open an apery book file. " + path);
    return false;
  }
  unsigned char bytes[record_size];
  while (in.read(reinterpret_cast<char*>(bytes), record_size)) {
    const AperyBookRecord r{read_le(bytes, 8), uint16_t(read_le(bytes + 8, 2)),
                            uint16_t(read_le(bytes + 10, 2)),
                            int32_t(uint32_t(read_le(bytes + 12, 4)))};
    if (Book::is_valid_apery_move(r.move)) records[r.key].push_back(r);
  }
  // At least 16 bits per distinct key, so at most one bit in 16 is set: 1000 keys need 16000 and
  // get 16384. A power of two lets the mask stand for a modulo.
  std::size_t bits = 64;
  while (bits < 16 * records.size()) bits *= 2;
  key_bits.assign(bits / 64, 0);
  key_bits_mask = bits - 1;
  for (const auto& [key, list] : records)
    key_bits[(key & key_bits_mask) / 64] |= 1ULL << (key % 64);
  return true;
}

const std::vector<AperyBookRecord>& AperyBook::entries_of(const Position& pos) const {
  // The SFEN reader refuses more pawns than a side can hold; the key table ends at 18.
  const Hand hand = pos.hand(pos.side_to_move());
  for (PieceType t : hand_row_types)
    if (hand_count(hand, t) >= max_hand_keys) return no_records;
  const uint64_t key = key_of(pos);
  // Before a load the filter is empty and must not be indexed. A set bit may belong to another key
  // with the same low bits, so the map still decides.
  if (key_bits.empty() || !(key_bits[(key & key_bits_mask) / 64] >> (key % 64) & 1))
    return no_records;
  const auto found = records.find(key);
  return found == records.end() ? no_records : found->second;
}
