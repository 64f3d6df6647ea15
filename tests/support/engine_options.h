// The engine's options for the tests of code that reads them: registered once per test
// process, as the engine registers them at start-up.
#pragma once
#include <mutex>

#include "usi/options.h"

inline void define_options_once() {
  static std::once_flag once;
  std::call_once(once, [] { USI::define_options(Options); });
}
