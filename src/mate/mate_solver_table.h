// The mate solver's own hash table: per position, the longest depth at which no mate was
// found and the shortest mate proved, with the move that did it. Only results that hold
// whatever the path to the position are stored. Internal to src/mate/.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "board/position.h"

namespace Mate {

// Depths in plies; `no_mate_ever` marks a position where every line of checks ends.
constexpr int16_t no_mate_ever = std::numeric_limits<int16_t>::max();
constexpr int16_t no_proof     = std::numeric_limits<int16_t>::max();

struct MateEntry {
  HashKey key          = 0;
  Move16 move          = 0;         // the mating check, or the defender's escape
  int16_t proof_plies  = no_proof;  // a mate in this many plies is proved
  int16_t no_mate_upto = -1;        // no mate within this many plies
  uint16_t unused      = 0;

  // What a replaced entry was worth: proofs and ends of every line first, then depth.
  int worth() const { return (proof_plies != no_proof ? 1 << 16 : 0) + no_mate_upto; }
};

class MateTable {
 public:
  // A machine short of memory gets a smaller table rather than a failed "go mate"; the
  // smallest, one bucket, is always had.
  explicit MateTable(size_t size_log2) {
    for (;; --size_log2) {
      const size_t n = size_t(1) << size_log2;
      entries_.reset(size_log2 == 2 ? new MateEntry[n] : new (std::nothrow) MateEntry[n]);
      if (entries_) break;
    }
    mask_ = (size_t(1) << size_log2) - 4;
  }

  // The entry of key, or nullptr.
  const MateEntry* find(HashKey key) const {
    const MateEntry* bucket = &entries_[key & mask_];
    for (int i = 0; i < 4; ++i)
      if (bucket[i].key == key) return &bucket[i];
    return nullptr;
  }

  // The entry of key, made from the least worth one of its bucket when there is none.
  MateEntry& slot(HashKey key) {
    MateEntry* bucket = &entries_[key & mask_];
    MateEntry* victim = bucket;
    for (int i = 0; i < 4; ++i) {
      if (bucket[i].key == key) return bucket[i];
      if (bucket[i].worth() < victim->worth()) victim = &bucket[i];
    }
    *victim     = MateEntry{};
    victim->key = key;
    return *victim;
  }

 private:
  std::unique_ptr<MateEntry[]> entries_;
  size_t mask_;  // bucket starts: multiples of four
};

}  // namespace Mate
