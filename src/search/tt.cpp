#include "search/tt.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "search/page_memory.h"
#include "search/thread.h"
#include "usi/memory_clear.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

TranspositionTable TT;

namespace {

// Probes land anywhere in the table, so with small pages nearly every one also misses the
// translation cache (TLB); Linux backs an aligned, advised mapping with 2 MB pages. Fresh
// pages cost nothing until touched.
constexpr size_t huge_page_bytes = size_t(2) << 20;

}  // namespace

TranspositionTable::~TranspositionTable() { release_pages(raw, raw_bytes); }

size_t TranspositionTable::resize(size_t megabytes) {
  // Before the pool exists no search can run, so there is nothing to wait for; the table
  // is still sized at once, so that it is valid from start-up on.
  if (!Threads.threads.empty()) Threads.main()->wait_until_idle();

  const uint64_t count = uint64_t(megabytes) * 32768;
  if (count == cluster_count) return megabytes;
  if (take_block(megabytes)) return megabytes;

  // The new table may fit once the one in use is gone.
  const size_t previous_mb = size_t(cluster_count / 32768);
  take_block(0);
  if (take_block(megabytes)) return megabytes;
  write_line("info string Error : Failed to allocate " + std::to_string(megabytes) +
             "MB for transposition table. ClusterCount = " + std::to_string(count));
  // A size the machine refuses must not cost the game: the size in use before, or without
  // one the largest that can be had.
  for (size_t mb = previous_mb ? previous_mb : megabytes / 2; mb >= 1; mb /= 2)
    if (take_block(mb)) return mb;
  USI::sleep_ms(3000);
  std::exit(1);
}

bool TranspositionTable::take_block(size_t megabytes) {
  // The extra huge page leaves room to start the table on a huge-page boundary.
  if (megabytes > (SIZE_MAX - huge_page_bytes) / (32768 * sizeof(TTCluster))) return false;
  const size_t bytes = megabytes * 32768 * sizeof(TTCluster) + huge_page_bytes;
  // Zeroed memory: a search started before the next clear never reads garbage.
  void* block = megabytes ? allocate_pages(bytes) : nullptr;
  if (megabytes && !block) return false;
  if (block) advise_huge_pages(block, bytes);

  release_pages(raw, raw_bytes);
  raw           = block;
  raw_bytes     = block ? bytes : 0;
  cluster_count = uint64_t(megabytes) * 32768;
  table         = block ? reinterpret_cast<TTCluster*>((uintptr_t(raw) + huge_page_bytes - 1) &
                                               ~uintptr_t(huge_page_bytes - 1))
                        : nullptr;
  return true;
}

void TranspositionTable::clear() {
  memory_clear("Hash", table, size_t(cluster_count) * sizeof(TTCluster));
}

int TranspositionTable::fill_permille() const {
  int count = 0;
  for (int i = 0; i < 333; ++i)
    for (const TTSlot& s : table[i].slot)
      count += (s.age_bound.load(std::memory_order_relaxed) & 0xF8) == generation;
  return count * 1000 / 999;
}
