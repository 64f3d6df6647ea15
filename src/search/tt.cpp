#include "search/tt.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "search/thread.h"
#include "usi/memory_clear.h"
#include "usi/strings.h"

TranspositionTable TT;

namespace {

// Probes land anywhere in the table, so with small pages nearly every one also misses the
// translation cache (TLB); Linux backs an aligned, advised mapping with 2 MB pages. Fresh
// mappings are zeroed and cost nothing until touched, as calloc's memory does.
constexpr size_t huge_page_bytes = size_t(2) << 20;

void* allocate_zeroed(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  madvise(p, bytes, MADV_HUGEPAGE);
  return p;
#else
  return std::calloc(bytes, 1);
#endif
}

void release(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (p) munmap(p, bytes);
#else
  (void)bytes;
  std::free(p);
#endif
}

}  // namespace

TranspositionTable::~TranspositionTable() { release(raw, raw_bytes); }

void TranspositionTable::resize(size_t megabytes) {
  // Before the pool exists no search can run, so there is nothing to wait for; the table
  // is still sized at once, so that it is valid from start-up on.
  if (!Threads.threads.empty()) Threads.main()->wait_until_idle();

  const uint64_t count = uint64_t(megabytes) * 32768;
  if (count == cluster_count) return;

  release(raw, raw_bytes);
  raw           = nullptr;
  raw_bytes     = 0;
  table         = nullptr;
  cluster_count = count;

  // Zeroed memory: a search started before the next clear never reads garbage. The extra
  // huge page leaves room to start the table on a huge-page boundary.
  const uint64_t bytes = count * sizeof(TTCluster) + huge_page_bytes;
  if (megabytes <= SIZE_MAX / (32768 * sizeof(TTCluster)) && bytes <= SIZE_MAX) {
    raw       = allocate_zeroed(size_t(bytes));
    raw_bytes = raw ? size_t(bytes) : 0;
  }
  if (!raw) {
    std::cout << "info string Error : Failed to allocate " << megabytes
              << "MB for transposition table. ClusterCount = " << cluster_count << std::endl;
    USI::sleep_ms(3000);
    std::exit(1);
  }
  table = reinterpret_cast<TTCluster*>((uintptr_t(raw) + huge_page_bytes - 1) &
                                       ~uintptr_t(huge_page_bytes - 1));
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
