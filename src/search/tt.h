// The transposition table `TT`: one hash table of earlier search results shared by all
// search threads without locks. The searches probe and store at every node, the root
// driver advances the generation, the info lines read the fill rate, "Hash" sizes it.
// Slot fields are relaxed atomics: racing threads may mix fields of two writes (a slot
// only counts when its 16-bit check matches), but no access is undefined.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/position.h"

// Search depth in plies.
using Depth = int32_t;

// One entry. A key whose top 16 bits are 0 looks like an empty slot: never found.
class TTSlot {
 public:
  Move16 move() const { return Move16(move16.load(std::memory_order_relaxed)); }
  Value value() const { return Value(value16.load(std::memory_order_relaxed)); }
  Value eval() const { return Value(eval16.load(std::memory_order_relaxed)); }
  int bound() const { return age_bound.load(std::memory_order_relaxed) & 3; }
  Depth depth() const { return Depth(stored_depth.load(std::memory_order_relaxed)) - 6; }

  // Writes a result into the slot that probe returned for the same key.
  inline void store(HashKey key, Value v, int bound, Depth d, Move m, Value eval);

 private:
  friend class TranspositionTable;
  static uint16_t check_of(HashKey key) { return uint16_t(key >> 48); }

  std::atomic<uint16_t> check16;
  std::atomic<uint16_t> move16;
  std::atomic<int16_t> value16;
  std::atomic<int16_t> eval16;
  std::atomic<uint8_t> age_bound;     // generation in bits 3-7, bound in bits 0-1
  std::atomic<uint8_t> stored_depth;  // depth + 6
};

// Three slots in 32 bytes: two clusters share one cache line.
struct TTCluster {
  TTSlot slot[3];
  uint8_t padding[2];
};
static_assert(sizeof(TTCluster) == 32, "a cluster must fill exactly half a cache line");

class TranspositionTable {
 public:
  ~TranspositionTable();

  inline TTSlot* probe(HashKey key, bool& found) const;
  // Starts loading the key's cluster, so that the probe soon after finds it in the cache.
  void prefetch(HashKey key) const { __builtin_prefetch(first_slot(key)); }
  // Resizes to `megabytes` (0 frees the table); the new table is zeroed. Returns the size
  // in use: when the memory cannot be had, the size in use before, or without a table the
  // largest size down to 1 MB that can be had. Ends the process only below 1 MB.
  size_t resize(size_t megabytes);
  // Zeroes the table with the multi-threaded memory clear.
  void clear();
  // Share (0..1000) of a sample of slots written or refreshed in the current search.
  int fill_permille() const;

  uint64_t cluster_count = 0;
  TTCluster* table       = nullptr;
  void* raw              = nullptr;
  size_t raw_bytes       = 0;
  uint8_t generation     = 0;  // advanced by 8 at every search start

 private:
  // Takes a fresh zeroed block for `megabytes` (0: none) in place of the one in use; false,
  // keeping the old one, when the memory cannot be had.
  bool take_block(size_t megabytes);
  TTSlot* first_slot(HashKey key) const {
    // The side to move (bit 0) picks one cluster of a pair.
    const uint64_t index = (cluster_count * uint32_t(key >> 1)) >> 32;
    return table[(index & ~uint64_t(1)) | (key & 1)].slot;
  }
};

extern TranspositionTable TT;

// Mate scores are stored relative to the node, so that they stay true at any ply.
inline Value value_to_tt(Value v, int ply) {
  return v >= value_mate_bound ? Value(v + ply) : v <= -value_mate_bound ? Value(v - ply) : v;
}

inline Value value_from_tt(Value v, int ply) {
  return v == value_none          ? v
         : v >= value_mate_bound  ? Value(v - ply)
         : v <= -value_mate_bound ? Value(v + ply)
                                  : v;
}

inline TTSlot* TranspositionTable::probe(HashKey key, bool& found) const {
  constexpr auto relaxed = std::memory_order_relaxed;
  TTSlot* const slots    = first_slot(key);
  const uint16_t check   = TTSlot::check_of(key);

  for (int i = 0; i < 3; ++i) {
    const uint16_t c = slots[i].check16.load(relaxed);
    if (c == 0 || c == check) {
      slots[i].age_bound.store(uint8_t(generation | (slots[i].age_bound.load(relaxed) & 3)),
                               relaxed);
      found = c != 0;
      return &slots[i];
    }
  }

  // Older and shallower entries go first; on a tie the earlier slot.
  auto worth = [this](const TTSlot& s) {
    return int(s.stored_depth.load(relaxed)) -
           ((263 + generation - s.age_bound.load(relaxed)) & 0xF8);
  };
  TTSlot* victim = &slots[0];
  for (int i = 1; i < 3; ++i)
    if (worth(slots[i]) < worth(*victim)) victim = &slots[i];
  found = false;
  return victim;
}

inline void TTSlot::store(HashKey key, Value v, int bound, Depth d, Move m, Value eval) {
  constexpr auto relaxed = std::memory_order_relaxed;
  const uint16_t check   = check_of(key);
  const bool same        = check == check16.load(relaxed);

  if (m != 0 || !same) move16.store(uint16_t(m), relaxed);
  // A deeper bound result for the same position stays.
  if (same && bound != 3 && int(stored_depth.load(relaxed)) - 4 >= d + 6) return;

  check16.store(check, relaxed);
  value16.store(int16_t(v), relaxed);
  eval16.store(int16_t(eval), relaxed);
  age_bound.store(uint8_t(TT.generation | bound), relaxed);
  stored_depth.store(uint8_t(d + 6), relaxed);
}
