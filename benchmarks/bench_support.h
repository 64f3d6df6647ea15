// Set-up shared by the benchmarks, which all run in one binary: the start-up tables and the
// options are built once, whichever benchmark runs first.
#pragma once
#include <mutex>
#include <streambuf>

#include "board/bitboard.h"
#include "board/position.h"
#include "usi/options.h"

inline void init_board_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    init_bitboard_tables();
    Position::init_hash_keys();
  });
}

inline void define_options_once() {
  static std::once_flag once;
  std::call_once(once, [] { USI::define_options(Options); });
}

// Swallows the engine's "info string" lines so that the report stays readable.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};
