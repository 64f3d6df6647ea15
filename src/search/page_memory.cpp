/*
 * Gives out and takes back big zeroed blocks, by mmap on Linux and the C heap elsewhere;
 * release_pages needs the size the block was allocated with.
 */
#include "search/page_memory.h"

#include <cstdlib>
#ifdef __linux__
#include <sys/mman.h>
#endif

#ifdef __linux__

void* allocate_pages(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void advise_huge_pages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  madvise(block, bytes, MADV_HUGEPAGE);
#else
  (void)block, (void)bytes;
#endif
}

void release_pages(void* block, std::size_t bytes) {
  // munmap does not ignore null as free does, hence the test.
  if (block) munmap(block, bytes);
}

#else

void* allocate_pages(std::size_t bytes) { return std::calloc(bytes, 1); }
void advise_huge_pages(void*, std::size_t) {}
void release_pages(void* block, std::size_t) { std::free(block); }

#endif
