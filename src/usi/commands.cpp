#include "usi/commands.h"

#include <algorithm>
#include <climits>

#include "search/search_options.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/usi_text.h"

namespace USI {

namespace {

StateList fresh_states() { return std::make_unique<std::deque<PositionState>>(1); }

}  // namespace

void ready_engine() {
  on_hash_changed(Options["Hash"]);
  Search::clear();
  Threads.stop.store(false, std::memory_order_release);
}

void reset_to_start(Position& pos, StateList& states) {
  states = fresh_states();
  pos.set_from_sfen(SFEN_HIRATE, &states->back(), Threads.main());
}

void cmd_isready(Position& pos, StateList& states) {
  ready_engine();
  reset_to_start(pos, states);
  write_line("readyok");
}

void cmd_position(Position& pos, std::istringstream& is, StateList& states) {
  std::string word, sfen;
  is >> word;
  if (word == "startpos") {
    sfen = SFEN_HIRATE;
    is >> word;  // "moves" in a well-formed command
  } else {
    if (word != "sfen") sfen = word + " ";
    while (is >> word && word != "moves") sfen += word + " ";
  }

  // A refused SFEN keeps the previous position with its history.
  StateList next = fresh_states();
  std::string error;
  if (!pos.set_from_sfen(sfen, &next->back(), Threads.main(), &error)) {
    write_line("info string " + error);
    return;
  }
  states = std::move(next);

  // Moves stand up to the first one that is not legal here; the interface is told which, so
  // that it does not take the search of another position for an answer to its own.
  while (is >> word) {
    const Move m = parse_move(pos, word);
    if (m == move_resign || m == move_win) break;
    if (m == move_none || (m == move_null && pos.in_check())) {
      write_line("info string illegal move: " + word);
      break;
    }
    states->emplace_back();
    if (m == move_null)
      pos.make_null_move(&states->back());
    else
      pos.make_move(m, &states->back(), pos.move_gives_check(m));
  }
}

void cmd_setoption(std::istringstream& is) {
  std::string word, name, value;
  while (is >> word && word != "value")
    if (word != "name") name += (name.empty() ? "" : " ") + word;
  while (is >> word) value += (value.empty() ? "" : " ") + word;

  auto found = Options.find(name);
  if (found != Options.end())
    found->second = value;
  else if (name != "USI_Hash")
    write_line("Error! : No such option: " + name);
}

void cmd_getoption(std::istringstream& is) {
  std::string name;
  is >> name;
  auto print = [](const std::string& option_name, const UsiOption& option) {
    write_line("Options[" + option_name + "] == " + option.value());
  };
  if (name.empty()) {
    for (const auto& [option_name, option] : Options) print(option_name, option);
    return;
  }
  auto found = Options.find(name);
  if (found != Options.end())
    print(found->first, found->second);
  else
    write_line("No such option: " + name);
}

SearchLimits parse_go(const Position& pos, std::istringstream& is, bool& ponder) {
  SearchLimits limits;
  limits.entering_king_rule = entering_king_rule_index(Options["EnteringKingRule"]);
  const auto draw_plies     = Options.find("MaxMovesToDraw");
  if (draw_plies != Options.end() && int32_t(int64_t(draw_plies->second)) != 0)
    limits.max_game_ply = int32_t(int64_t(draw_plies->second));
  limits.generate_all_legal_moves = int64_t(Options["GenerateAllLegalMoves"]) != 0;
  if (int64_t(Options["DepthLimit"]) >= 0) limits.depth = int32_t(int64_t(Options["DepthLimit"]));
  if (int64_t(Options["NodesLimit"]) >= 0) limits.nodes = Options["NodesLimit"];

  // A number that cannot be read stores 0 (or the nearest extreme) and fails the stream,
  // which ends the words.
  std::string word;
  while (is >> word) {
    if (word == "searchmoves")
      while (is >> word) limits.searchmoves.push_back(parse_move(pos, word));
    else if (word == "btime")
      is >> limits.time[Black];
    else if (word == "wtime")
      is >> limits.time[White];
    else if (word == "binc")
      is >> limits.inc[Black];
    else if (word == "winc")
      is >> limits.inc[White];
    else if (word == "byoyomi") {
      is >> limits.byoyomi[Black];
      limits.byoyomi[White] = limits.byoyomi[Black];
    } else if (word == "rtime")
      is >> limits.rtime;
    else if (word == "depth")
      is >> limits.depth;
    else if (word == "nodes")
      is >> limits.nodes;
    else if (word == "perft")
      is >> limits.perft;
    else if (word == "mate") {
      // A mate search for <ms> milliseconds or until "stop": any mate found ends it. A time
      // that cannot be read (or is not positive) leaves one millisecond.
      limits.mate_search = true;
      limits.mate        = INT32_MAX;
      if (!(is >> word)) word.clear();
      if (word == "infinite")
        limits.infinite = 1;
      else {
        std::istringstream number(word);
        int64_t ms = 0;
        number >> ms;
        limits.movetime = std::max<int64_t>(ms, 1);
        if (number.fail()) break;
      }
    } else if (word == "infinite")
      limits.infinite = 1;
    else if (word == "ponder")
      ponder = true;
  }
  if (!limits.byoyomi[Black] && !limits.inc[Black] && !limits.time[Black] && !limits.rtime)
    limits.byoyomi[Black] = limits.byoyomi[White] = 1000;
  // A mate search has its own time and answers at once: it never ponders.
  if (limits.mate_search) ponder = false;
  return limits;
}

void cmd_go(Position& pos, std::istringstream& is, StateList& states) {
  const int64_t now = now_ms();
  Time.start.store(now, std::memory_order_relaxed);
  Time.ponderhit.store(now, std::memory_order_relaxed);
  bool ponder               = false;
  const SearchLimits limits = parse_go(pos, is, ponder);
  Threads.launch_search(pos, states, limits, ponder);
}

}  // namespace USI
