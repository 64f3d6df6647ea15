#include "search/tt.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "search/thread.h"
#include "usi/memory_clear.h"
#include "usi/strings.h"

TranspositionTable TT;

TranspositionTable::~TranspositionTable() { std::free(raw); }

void TranspositionTable::resize(size_t megabytes) {
  // Before the pool exists no search can run, so there is nothing to wait for; the table
  // is still sized at once, so that it is valid from start-up on.
  if (!Threads.threads.empty()) Threads.main()->wait_until_idle();

  const uint64_t count = uint64_t(megabytes) * 32768;
  if (count == cluster_count) return;

  std::free(raw);
  raw           = nullptr;
  table         = nullptr;
  cluster_count = count;

  // calloc hands out zeroed memory (fresh pages cost nothing until touched): a search
  // started before the next clear never reads garbage.
  const uint64_t bytes = count * sizeof(TTCluster) + 63;
  if (megabytes <= SIZE_MAX / (32768 * sizeof(TTCluster)) && bytes <= SIZE_MAX)
    raw = std::calloc(size_t(bytes), 1);
  if (!raw) {
    std::cout << "info string Error : Failed to allocate " << megabytes
              << "MB for transposition table. ClusterCount = " << cluster_count << std::endl;
    USI::sleep_ms(3000);
    std::exit(1);
  }
  table = reinterpret_cast<TTCluster*>((uintptr_t(raw) + 63) & ~uintptr_t(63));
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
