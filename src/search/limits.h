// The limits of one search: filled by "go", copied whole into `Search::Limits` by each
// launch and read there by every search thread.
#pragma once
#include <cstdint>
#include <vector>

#include "board/types.h"

struct SearchLimits {
  std::vector<Move> searchmoves;       // when not empty, only these root moves are searched
  int64_t time[2]               = {};  // remaining clock time in ms, by colour
  int64_t inc[2]                = {};
  int64_t movetime              = 0;
  int32_t depth                 = 0;
  int32_t mate                  = 0;  // plies: a mate found this short stops the search
  int32_t perft                 = 0;
  int32_t infinite              = 0;
  int64_t nodes                 = 0;  // summed over all threads
  int64_t byoyomi[2]            = {};
  int32_t max_game_ply          = 100000;
  int64_t rtime                 = 0;  // non-zero selects the random-time plan
  int32_t entering_king_rule    = 0;  // index into entering_king_rule_names
  bool silent                   = false;
  bool consideration_mode       = false;
  bool output_fail_lh_pv        = false;
  int64_t pv_interval           = 0;
  bool generate_all_legal_moves = false;
  bool mate_search              = false;  // "go mate": one "checkmate" line answers, no "bestmove"

  // A limit that replaces the time plan: the search ends by it or by "stop".
  bool fixed_limit() const { return mate || movetime || depth || nodes || perft || infinite; }
};

namespace Search {
extern SearchLimits Limits;
}
