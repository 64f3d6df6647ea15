// Shared set-up of the book tests: tables and options once, a scratch folder for the book
// files a test writes, and a capture of the lines the loaders print.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "../board/board_test_support.h"
#include "../support/engine_options.h"
#include "../support/scratch_folder.h"
#include "book/book_db.h"

namespace fs = std::filesystem;

inline void init_book_tests_once() {
  init_board_once();
  define_options_once();
}

// Collects what std::cout receives while it lives.
struct CapturedOutput {
  std::ostringstream text;
  std::streambuf* saved = std::cout.rdbuf(text.rdbuf());
  ~CapturedOutput() { std::cout.rdbuf(saved); }
  std::string str() const { return text.str(); }
};

// Sets an option for one test and puts its previous value back afterwards.
struct OptionValue {
  std::string name, saved;
  OptionValue(const std::string& option, const std::string& value)
      : name(option), saved(Options[option].value()) {
    Options[option] = value;
  }
  ~OptionValue() { Options[name] = saved; }
};
