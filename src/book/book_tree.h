// The tree sub-commands of "makebook": build_tree scores a book by negamax over the positions
// it holds from fixed start positions; extend_tree lists the lines that leave a book by a good
// enough book move; endless_extend_tree repeats extend_tree. They share the walk state below.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/position.h"

namespace Book {

// The even-game start, then the handicap starts with White, the handicapping side, to move.
extern const std::vector<std::string> tree_root_sfens;

// The best line of a node under one side's contempt, from the side to move's view.
struct TreeScore {
  Value value   = 0;
  Move move     = move_none;
  int32_t depth = 0;  // plies to the position whose score it carries
};

// Values with a meaning of their own: the position is outside the book, or it is in the book
// but none of its moves could be scored.
constexpr Value tree_no_value     = value_none;
constexpr Value tree_no_candidate = -value_infinite;

struct TreeMemoEntry {
  TreeScore scores[2];  // [0] under Black's contempt, [1] under White's
  int32_t ply;
};

struct TreeWalkState {
  std::unordered_map<std::string, TreeMemoEntry> memo;  // by SFEN without move number
  std::unordered_set<std::string> seen;                 // SFEN with move number
  std::vector<Move> path;
  uint64_t nodes = 0, lines = 0;
  int32_t black_contempt = 50, white_contempt = 150;
  int32_t black_eval_limit = -50, white_eval_limit = -150;
  bool use_extend_range     = false;
  int32_t extend_range_low  = 0;
  int32_t extend_range_high = 0;
  int32_t max_game_ply      = 320;
  int entering_king_rule    = 0;

  void play_move(Position& pos, Move m, PositionState& st);
  void undo_move(Position& pos, Move m);
  // A line end and the count every 1000 expanded positions, a dot every 10.
  void count_node();
};

// The rule that "EnteringKingRule" names now, whatever the last search used.
int entering_king_rule_option();

void build_tree(Position& pos, std::istringstream& is);
void extend_tree(Position& pos, std::istringstream& is);
void endless_extend_tree(Position& pos, std::istringstream& is);

}  // namespace Book
