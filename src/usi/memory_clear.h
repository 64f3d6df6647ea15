// Zeroes a large table (the transposition table) with as many threads as the "Threads"
// option says, each on its own slice, and reports begin and end as "info string" lines.
#pragma once
#include <cstddef>
#include <string>

struct MemorySlice {
  std::size_t offset, length;
};

// Slice i of n: equal strides, the remainder going to the last one.
MemorySlice memory_slice(std::size_t size, std::size_t n, std::size_t i);

void memory_clear(const std::string& name, void* table, std::size_t size);
