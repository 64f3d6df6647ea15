// "makebook build_tree": every position of the input book reachable from a start position
// through book positions is scored by negamax; positions outside the book take the value the
// book gives the move into them. Each walked position is written with its scored moves.
#include "book/book_tree.h"

#include <algorithm>

#include "book/book_db.h"
#include "book/book_tree_walk.h"
#include "book/makebook.h"
#include "book/makebook_args.h"
#include "search/thread.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

namespace Book {

// The even start with Black to move, then fourteen starts where White lacks pieces and moves
// first; in the last, White has a bare king and three pawns in hand.
const std::vector<std::string> tree_root_sfens = {
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
    "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "4k4/9/9/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w 3p 1",
};

// The path must grow and shrink in step with the position, because set_draw finds the cycle's move
// by counting back from its end.
void TreeWalkState::play_move(Position& pos, Move m, PositionState& st) {
  path.push_back(m);
  pos.make_move(m, &st, pos.move_gives_check(m));
}

void TreeWalkState::undo_move(Position& pos, Move m) {
  path.pop_back();
  pos.unmake_move(m);
}

void TreeWalkState::count_node() {
  // The count is printed before it is raised, so a line opens with 0, 1000, 2000 and so on,
  // followed by a dot for every tenth node.
  if (nodes % 1000 == 0) {
    write_text(lines != 0 ? text_of('\n', nodes, '|', lines) : text_of('\n', nodes));
  }
  if (nodes % 10 == 0) write_text(".");
  ++nodes;
}

int entering_king_rule_option() {
  return USI::entering_king_rule_index(Options["EnteringKingRule"]);
}

// False means that the word is no tree command; nothing has then been read from the stream.
bool makebook_tree_command(Position& pos, std::istringstream& is, const std::string& word) {
  if (word == "build_tree")
    build_tree(pos, is);
  else if (word == "extend_tree")
    extend_tree(pos, is);
  else if (word == "endless_extend_tree")
    endless_extend_tree(pos, is);
  else
    return false;
  return true;
}

namespace {

// The negamax steps handed to walk_tree: enter settles a position or prepares its frame,
// child_done folds a child's result into the parent, and leave passes the best on. Scores are kept
// twice, index 0 under Black's contempt and index 1 under White's, since a draw is worth something
// different in each view.
struct BuildTreeWalk {
  TreeWalkState& state;
  BookDb& input;
  BookDb& output;

  struct Frame {
    // Two special values travel upwards here: tree_no_value makes the parent use the book's own
    // value for the move, tree_no_candidate makes it pass over the move.
    TreeScore result[2];
    TreeScore best[2];
    SharedBookEntries list;
    BookEntries scored;  // the output list, under the contempt of the side to move
    // The full key names the output position; the plain one, without move number, finds
    // transpositions in the memo.
    std::string key, plain_key;
    int32_t ply = 0;
    LegalMoves legal;
  };

  static void set_result(Frame& f, Value v, Move m = move_none) {
    f.result[0] = f.result[1] = {v, m, 0};
  }

  // A draw by repetition under each side's contempt; its move continues the cycle.
  void set_draw(const Position& pos, Frame& f) const {
    int plies               = 0;
    const PositionState* st = pos.state();
    do {
      // The same side is to move only every second ply, so the search for the earlier occurrence
      // goes back in pairs.
      st = st && st->previous ? st->previous->previous : nullptr;
      plies += 2;
    } while (st && st->key() != pos.key());
    // This is the move played from the earlier occurrence: after 10 moves with a cycle of 4 plies,
    // path[6]. A cycle that began before the path yields no move.
    const Move cycle = plies <= int(state.path.size()) ? state.path[state.path.size() - plies] : 0;
    const bool black = pos.side_to_move() == Black;
    // Values are seen from the side to move: a black contempt of 100 scores the draw -100 with
    // Black to move and 100 with White to move.
    f.result[0]      = {black ? -state.black_contempt : state.black_contempt, cycle, 0};
    f.result[1]      = {black ? state.white_contempt : -state.white_contempt, cycle, 0};
  }

  // False when the position is scored without expanding it.
  bool terminal_score(const Position& pos, Frame& f) const {
    if (pos.is_mated()) return set_result(f, -value_mate), true;
    if (pos.declaration_move(state.entering_king_rule)) return set_result(f, value_mate - 1), true;
    switch (pos.repetition_state(pos.game_ply())) {
      case rep_win:
        return set_result(f, value_mate_bound), true;
      case rep_lose:
        return set_result(f, -value_mate_bound), true;
      case rep_sup:
        return set_result(f, value_superior), true;
      case rep_inf:
        return set_result(f, value_inferior), true;
      case rep_draw:
        return set_draw(pos, f), true;
      default:
        break;
    }
    // Beyond the bound a position is as good as outside the book.
    if (pos.game_ply() > state.max_game_ply) return set_result(f, tree_no_value), true;
    return false;
  }

  bool enter(Position& pos, Frame& f, Frame*) {
    // Must come before the memo: a repetition depends on the moves that led here, which the memo's
    // key does not hold.
    if (terminal_score(pos, f)) return false;
    f.key           = pos.to_sfen();
    f.plain_key     = USI::trim_trailing_space_and_digits(f.key);
    f.ply           = move_number_of(f.key);
    const auto memo = state.memo.find(f.plain_key);
    // A score found at a later move number may have been cut short sooner by max_game_ply, so it
    // is not reused at an earlier one. One from ply 10 serves at ply 20, but not the reverse.
    if (memo != state.memo.end() && memo->second.ply <= f.ply) {
      std::copy(memo->second.scores, memo->second.scores + 2, f.result);
      return false;
    }
    f.list = input.lookup(pos);
    if (!f.list || f.list->empty()) return set_result(f, tree_no_value), false;
    f.best[0] = f.best[1] = {tree_no_candidate, move_none, 0};
    // All legal moves are tried, not just the listed ones, so a move that transposes into another
    // book position is scored too.
    f.legal.generate(pos);
    return true;
  }

  Move next_move(Position&, Frame& f) { return f.legal.next(); }
  void play_move(Position& pos, Move m, PositionState& st) { state.play_move(pos, m, st); }
  void undo_move(Position& pos, Move m) { state.undo_move(pos, m); }

  // The mate distance grows by one ply on the way up; other values only change side.
  static Value from_parent(Value v) {
    return v > value_mate - 1 ? 1 - v : v < -(value_mate - 1) ? -v - 1 : -v;
  }

  void child_done(Position& pos, Frame& f, Move m, Frame& child) {
    const int us = pos.side_to_move();
    for (int k = 0; k < 2; ++k) {
      const TreeScore& c = child.result[k];
      TreeScore candidate;
      if (c.value == tree_no_candidate) continue;
      if (c.value == tree_no_value) {
        const auto e = std::find_if(f.list->begin(), f.list->end(),
                                    [m](const BookEntry& entry) { return entry.move == m; });
        // Neither the position after the move nor the move itself is in the book, so there is
        // nothing to score it by.
        if (e == f.list->end()) continue;
        // The entry belongs to the input book's own list, so these resets remain there; a repeated
        // visit writes the same values.
        e->depth = 0;
        e->count = 1;
        if (k == us) f.scored.push_back(*e);
        candidate = {e->value, m, 0};
      } else {
        candidate = {from_parent(c.value), m, c.depth + 1};
        // Only the view of the side to move is written out, so each move enters the output list
        // once.
        if (k == us) {
          BookEntry e;
          e.move   = m;
          e.ponder = c.move;
          e.value  = candidate.value;
          e.depth  = candidate.depth;
          e.count  = 1;
          f.scored.push_back(e);
        }
      }
      // Strictly greater, so among equal values the move generated first stays the best.
      if (candidate.value > f.best[k].value) f.best[k] = candidate;
    }
  }

  // A position none of whose moves could be scored reports that to its parent, which passes
  // over it; it is neither stored nor remembered.
  void leave(Position&, Frame& f) {
    std::copy(f.best, f.best + 2, f.result);
    // Testing one view is enough: a move is passed over in both views or in neither.
    if (f.best[0].value != tree_no_candidate) {
      // Every count is 1 here, so book order comes down to value, highest first.
      stable_sort_entries(f.scored);
      // A position walked again at another move number gets a second key; save_file then writes
      // only the variant with the lowest number.
      output.positions[f.key] = std::make_shared<BookEntries>(std::move(f.scored));
    }
    state.count_node();
    if (f.best[0].value != tree_no_candidate)
      state.memo[f.plain_key] = {{f.best[0], f.best[1]}, f.ply};
  }
};

// Contempts near the special values would be taken for them.
int32_t clamp_contempt(int32_t c) { return std::clamp(c, -30000, 30000); }

bool read_build_options(std::istringstream& is, TreeWalkState& state) {
  std::string word;
  // Unknown words are skipped, while a known option with an unreadable number ends the command.
  while (is >> word) {
    bool read = true;
    if (word == "black_contempt")
      read = read_int32(is, word, state.black_contempt);
    else if (word == "white_contempt")
      read = read_int32(is, word, state.white_contempt);
    else if (word == "max_game_ply")
      read = read_int32(is, word, state.max_game_ply);
    if (!read) return false;
  }
  state.black_contempt = clamp_contempt(state.black_contempt);
  state.white_contempt = clamp_contempt(state.white_contempt);
  return true;
}

}  // namespace

void build_tree(Position& pos, std::istringstream& is) {
  std::string input_name, output_name;
  is >> input_name >> output_name;
  write_line("makebook build_tree ..");
  write_line("read_book_name   = " + input_name);
  write_line("write_book_name  = " + output_name);
  if (!names_given({input_name, output_name})) return;

  // Keys without move numbers, so that a transposition at another move number is one node.
  // The command frame puts the whole record back afterwards.
  UsiOption::redefine(Options["IgnoreBookPly"], UsiOption(true));
  BookDb input, output;
  if (input.load_file(input_name, false) != 0) {
    write_line("Error! : failed to read " + input_name);
    return;
  }
  if (!holds_positions(input, input_name)) return;

  TreeWalkState state;
  // The options follow the two file names in the stream, so they can only be read after those.
  if (!read_build_options(is, state)) return;
  state.entering_king_rule = entering_king_rule_option();
  write_line(text_of("black_contempt = ", state.black_contempt));
  write_line(text_of("white_contempt = ", state.white_contempt));
  write_line(text_of("max_game_ply = ", state.max_game_ply));

  BuildTreeWalk walk{state, input, output};
  PositionState root_state{};
  for (const std::string& sfen : tree_root_sfens) {
    write_text("\nroot sfen = " + sfen + "\n");
    pos.set_from_sfen(sfen, &root_state, Threads.main());
    // Path and memo belong to a single root, while output gathers the positions of all roots and
    // is saved once at the end.
    state.path.clear();
    state.memo.clear();
    walk_tree(pos, walk);
  }
  write_line("");
  if (output.save_file(output_name) == 0) write_line("done.");
}

}  // namespace Book
