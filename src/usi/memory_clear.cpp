#include "usi/memory_clear.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include "usi/options.h"
#include "usi/output_lock.h"

MemorySlice memory_slice(std::size_t size, std::size_t n, std::size_t i) {
  const std::size_t stride = size / n;
  return {i * stride, i + 1 == n ? size - i * stride : stride};
}

void memory_clear(const std::string& name, void* table, std::size_t size) {
  std::cout << OutputLock::lock << "info string " << name
            << " Clear begin , Hash size =  " << (size >> 20) << "[MB]" << std::endl
            << OutputLock::unlock;

  const int64_t threads = Options["Threads"];
  const std::size_t n   = threads > 0 ? std::size_t(threads) : 0;
  std::vector<std::thread> workers;
  try {
    for (std::size_t i = 0; i < n; ++i)
      workers.emplace_back([=] {
        MemorySlice s = memory_slice(size, n, i);
        std::memset(static_cast<char*>(table) + s.offset, 0, s.length);
      });
  } catch (const std::system_error&) {
    std::cerr << "thread constructor failed" << std::endl;
    std::_Exit(EXIT_FAILURE);
  }
  for (auto& w : workers) w.join();

  std::cout << OutputLock::lock << "info string " << name << " Clear done." << std::endl
            << OutputLock::unlock;
}
