// Large blocks taken straight from the system in whole pages (the transposition table, the
// search threads with their history tables): zeroed when given, and given back to the
// system when released, where the heap would keep big freed blocks for itself.
#pragma once
#include <cstddef>

// A zeroed, page-aligned block of `bytes`, or nullptr when the system refuses it.
void* allocate_pages(std::size_t bytes);
// Asks for large pages behind the block, where the system has them.
void advise_huge_pages(void* block, std::size_t bytes);
void release_pages(void* block, std::size_t bytes);
