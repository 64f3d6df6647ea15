// The sub-commands of "test", each in the file of its group: board_tests.cpp (unit, hand,
// cm), random_games.cpp (rp, rpbench, checks), game_records.cpp (records), self_play.cpp
// (autoplay), time_plans.cpp (timeman), book_tests.cpp (exambook, bookcheck). They play on
// the loop position with records of their own; the command loop sets it afresh after them.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>

#include "search/thread.h"

class Position;

namespace Diag {

// The next word of the line, or default_word when the line has ended.
std::string next_word(std::istringstream& is, const std::string& default_word);

void test_unit(Position& pos);
void test_hand();
void test_cm(int32_t depth);

// Sets pos to the start position on states and plays n random games, each taken back at
// once; false (after a line that says which) when a game does not come back to the
// position it started from.
bool random_player(Position& pos, StateList& states, uint64_t n);
void test_rp(Position& pos, uint64_t n);
void test_rpbench(Position& pos, uint64_t n);
void test_checks(Position& pos, uint64_t n);

void test_records(Position& pos, std::istringstream& is);
void test_autoplay(Position& pos, uint64_t n);
void test_timeman();
void timeman_scenario(SearchLimits limits);

void test_exambook(Position& pos);
void test_bookcheck(Position& pos, std::istringstream& is);

}  // namespace Diag
