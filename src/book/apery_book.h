// The reader of Apery opening books ("book.bin"): 16-byte little-endian records keyed by a
// 64-bit hash of the board and the hand of the side to move. `Book::apery_book` holds the
// book that lookups of a "book.bin" store consult.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Position;

struct AperyBookRecord {
  uint64_t key;
  uint16_t move;  // to (bits 0-6), from or 80 + drop type (bits 7-13), promotion (bit 14)
  uint16_t count;
  int32_t score;
};

class AperyBook {
 public:
  // Fills the process-wide key tables; the same values on every call.
  static void init_keys();

  // Reads the records, skipping those that name no square or drop; false (with its message)
  // when the file cannot be read.
  bool load(const std::string& path);
  // The records of the position in file order; an empty list when there are none.
  const std::vector<AperyBookRecord>& entries_of(const Position& pos) const;
  std::size_t size() const { return records.size(); }

 private:
  // Hand counts must not exceed 18, the end of the key table.
  static uint64_t key_of(const Position& pos);

  std::vector<AperyBookRecord> no_records;
  std::unordered_map<uint64_t, std::vector<AperyBookRecord>> records;
  // A bit per value of a key's low bits, set when some key with records has them: most
  // positions a walk looks at have no records, and a clear bit says so without a probe of
  // the map.
  std::vector<uint64_t> key_bits;
  uint64_t key_bits_mask = 0;
};

namespace Book {

extern std::unique_ptr<AperyBook> apery_book;
// The record's move as a Move16: promotion and drop flags moved to their places.
uint16_t apery_move16(uint16_t move);
// A record move the tables can take: destination and origin on the board or a known drop.
bool is_valid_apery_move(uint16_t move);

}  // namespace Book
