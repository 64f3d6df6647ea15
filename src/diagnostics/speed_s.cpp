/*
 * Measures generation speed on one unchanging position: the generator is chosen once before the
 * clock starts, and each round overwrites the same list. Printing stays outside the timed part.
 */
#include "diagnostics/speed_s.h"

#include <chrono>
#include <cstdint>

#include "board/movegen.h"
#include "board/position.h"
#include "usi/output_lock.h"

namespace Diag {

namespace {

constexpr int64_t GENERATIONS = 30000000;

using Generator = ScoredMove* (*)(const Position&, ScoredMove*);

int64_t clock_ms() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return int64_t(ns.count()) / 1000000;
}

}  // namespace

void cmd_s(const Position& pos) {
  write_line("Generate Moves Test..");
  // The casts give both branches the one function pointer type that the conditional needs.
  const Generator generate = pos.in_check() ? Generator(MoveGen::generate_evasions)
                                            : Generator(MoveGen::generate_non_evasions);
  MoveList list;
  const int64_t start = clock_ms();
  for (int64_t i = 0; i < GENERATIONS; ++i) {
    list.last = generate(pos, list.moves);
    // The list is never read inside the loop: keep the optimiser from dropping the work.
    asm volatile("" : : "r"(list.last) : "memory");
  }
  const int64_t elapsed_ms = clock_ms() - start;

  std::ostringstream os;
  os << pos;
  list.last = generate(pos, list.moves);
  for (const ScoredMove& sm : list) os << move_to_usi(sm.move) << ' ';
  write_line(os.str());
  // The product, 30000000000, needs the 64-bit type. A run of 1500 ms gives 20000000 per second,
  // and an elapsed time of 0 prints 0 instead of dividing by it.
  write_line(text_of(elapsed_ms ? GENERATIONS * 1000 / elapsed_ms : 0, " times per second."));
}

}  // namespace Diag
