/*
 * Splits a table into one slice per configured thread, zeroes the slices in parallel and returns
 * only after every worker has been joined.
 */
#include "usi/memory_clear.h"

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "usi/options.h"
#include "usi/output_lock.h"

MemorySlice memory_slice(std::size_t size, std::size_t n, std::size_t i) {
  const std::size_t stride = size / n;
  // The last slice runs to the end of the table: size 10 with n 4 gives a stride of 2, and slice 3
  // starts at 6 with length 4.
  return {i * stride, i + 1 == n ? size - i * stride : stride};
}

void memory_clear(const std::string& name, void* table, std::size_t size) {
  write_line("info string " + name + " Clear begin , Hash size =  " + std::to_string(size >> 20) +
             "[MB]");

  const int64_t threads = Options["Threads"];
  const std::size_t n   = threads > 0 ? std::size_t(threads) : 0;
  auto clear_slice      = [=](std::size_t i) {
    const MemorySlice s = memory_slice(size, n, i);
    std::memset(static_cast<char*>(table) + s.offset, 0, s.length);
  };
  std::vector<std::thread> workers;
  try {
    while (workers.size() < n) workers.emplace_back(clear_slice, workers.size());
  } catch (const std::system_error&) {
    // The slices of the threads that could not start are cleared here instead.
    write_line("info string thread constructor failed");
    // A failed start adds no worker, so workers.size() is the first slice without a thread.
    for (std::size_t i = workers.size(); i < n; ++i) clear_slice(i);
  }
  for (auto& w : workers) w.join();

  write_line("info string " + name + " Clear done.");
}
