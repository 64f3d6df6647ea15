// "makebook extend_tree": from the end of each input line, walk every position the book holds
// and write each line that leaves the book by a book move good enough for its mover.
// "makebook endless_extend_tree" repeats that run with the refused "think" after it.
#include <algorithm>
#include <deque>

#include "book/book_db.h"
#include "book/book_tree.h"
#include "book/book_tree_walk.h"
#include "book/makebook.h"
#include "book/makebook_args.h"
#include "book/makebook_files.h"
#include "search/thread.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/usi_text.h"

namespace Book {

namespace {

// The defaults repeat those of TreeWalkState. range_low and range_high count only while use_range
// is set, so their 0 and 0 filter nothing by themselves.
struct ExtendOptions {
  int32_t black_eval_limit = -50, white_eval_limit = -150;
  bool use_range    = false;
  int32_t range_low = 0, range_high = 0;
  int32_t max_game_ply = 320;
};

// Reads one of the options both commands share; false when the word is none of them.
bool read_extend_option(std::istream& is, const std::string& word, ExtendOptions& o, bool& ok) {
  if (word == "black_eval_limit")
    ok = read_int32(is, word, o.black_eval_limit);
  else if (word == "white_eval_limit")
    ok = read_int32(is, word, o.white_eval_limit);
  else if (word == "max_game_ply")
    ok = read_int32(is, word, o.max_game_ply);
  else if (word == "extend_range") {
    // A failed read clears ok, and both commands return on that, so a half-read range is never
    // used. The && stops at the first bad number, which keeps it to one error line.
    o.use_range = true;
    ok          = read_int32(is, word, o.range_low) && read_int32(is, word, o.range_high);
  } else
    return false;
  return true;
}

void print_extend_options(const ExtendOptions& o) {
  write_line(text_of("black_eval_limit = ", o.black_eval_limit));
  write_line(text_of("white_eval_limit = ", o.white_eval_limit));
  if (o.use_range) write_line(text_of("extend_range = [", o.range_low, ",", o.range_high, "]"));
  write_line(text_of("max_game_ply = ", o.max_game_ply));
}

// The walk that walk_tree drives for extend_tree. next_move picks a move and leaves its details in
// the parent's frame, enter turns them into the child's line and writes it when the book ends
// there. The references must outlive the walk; root_line is set anew for each input line.
struct ExtendTreeWalk {
  TreeWalkState& state;
  BookDb& book;
  std::ostream& out;
  std::string root_line;

  struct Frame {
    std::string line;
    bool by_book            = true;
    int32_t last_move_value = 0;
    LegalMoves legal;
    SharedBookEntries list;
    // What the move being expanded hands its child.
    Move child_move     = move_none;
    bool child_by_book  = false;
    int32_t child_value = 0;
  };

  // Not a pure test: the last term marks the position as seen, so a second call for the same visit
  // would answer true. It stands last so that a position stopped by an earlier term is not marked.
  bool stops_here(const Position& pos) {
    return pos.repetition_state(max_ply) == rep_draw || pos.game_ply() > state.max_game_ply ||
           pos.is_mated() || pos.declaration_move(state.entering_king_rule) != move_none ||
           !state.seen.insert(pos.to_sfen()).second;
  }

  // Both ends belong to the range: with -50 and 50, a value of 50 passes and 51 does not.
  bool in_range(int32_t v) const {
    return !state.use_extend_range || (state.extend_range_low <= v && v <= state.extend_range_high);
  }

  // Runs after the move is played on pos, while the parent's child fields still describe that
  // move. A false answer makes walk_tree undo the move without calling leave, so such a leaf is
  // not counted as a node.
  bool enter(Position& pos, Frame& f, Frame* parent) {
    if (parent) {
      f.line            = parent->line + " " + move_to_usi(parent->child_move);
      f.by_book         = parent->child_by_book;
      f.last_move_value = parent->child_value;
    } else {
      // The root keeps by_book true and value 0, so a root outside the book is itself written if 0
      // lies in the range; with a range of 100 to 200 it is not.
      f.line = root_line;
    }
    if (stops_here(pos)) return false;
    f.list = book.lookup(pos);
    if (!f.list || f.list->empty()) {
      // A line whose last move was no book move is dropped here, even if earlier moves were in the
      // book.
      if (f.by_book && in_range(f.last_move_value)) {
        out << f.line << '\n';
        ++state.lines;
      }
      return false;
    }
    f.legal.generate(pos);
    return true;
  }

  // Book moves below the mover's limit are not followed; moves outside the list are, to find
  // more book positions, but they count as no book move.
  Move next_move(Position& pos, Frame& f) {
    // Taken from the side to move, before the move is made. With a limit of -50 a book move of -50
    // is followed and one of -51 is skipped.
    const int32_t limit =
        pos.side_to_move() == Black ? state.black_eval_limit : state.white_eval_limit;
    // LegalMoves keeps its place between calls, so each call goes on after the move handed out
    // last.
    for (Move m; (m = f.legal.next()) != move_none;) {
      const auto e = std::find_if(f.list->begin(), f.list->end(),
                                  [m](const BookEntry& entry) { return entry.move == m; });
      if (e != f.list->end() && e->value < limit) continue;
      f.child_move    = m;
      f.child_by_book = e != f.list->end();
      // The 0 for a move outside the list is a filler: enter looks at by_book first and then never
      // tests the value.
      f.child_value   = f.child_by_book ? e->value : 0;
      return m;
    }
    return move_none;
  }

  void play_move(Position& pos, Move m, PositionState& st) { state.play_move(pos, m, st); }
  void undo_move(Position& pos, Move m) { state.undo_move(pos, m); }
  // Lines go straight to the output, so a child has nothing to hand back to its parent.
  void child_done(Position&, Frame&, Move, Frame&) {}
  void leave(Position&, Frame&) { state.count_node(); }
};

// The words of a line with where each ends in the text.
struct Word {
  std::string text;
  std::size_t end;
};

// Each end is the index just past the word: "startpos moves 7g7f" gives 8, 14 and 19. Only spaces
// separate words.
std::vector<Word> words_of(const std::string& line) {
  std::vector<Word> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    // find answers npos for the last word, which min cuts to the line's length.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back({line.substr(at, end - at), end});
    at = end;
  }
  return words;
}

// Sets the line's start and plays its moves on records indexed by the moves made. Answers the
// line text to walk from, cut after the last move made, or empty when the start is refused.
std::string play_line(Position& pos, const std::string& line, std::deque<PositionState>& states) {
  const std::vector<Word> words = words_of(line);
  std::size_t i = 0, cut = 0;
  std::string sfen;
  if (!words.empty() && words[0].text == "startpos") {
    sfen = SFEN_HIRATE;
    cut  = words[0].end;
    if (words.size() > 1) cut = words[1].end;  // dropped unread, normally "moves"
    // With "startpos" alone this is past the last word, so the move loop does not run.
    i = 2;
  } else {
    i = !words.empty() && words[0].text == "sfen" ? 1 : 0;
    for (; i < words.size() && words[i].text != "moves"; ++i) sfen += words[i].text + " ";
    // The cut falls after "moves", or at the line's end without it; the step below then passes
    // "moves" to reach the first move.
    cut = i < words.size() ? words[i].end : line.size();
    ++i;
  }
  // A refused start keeps the position on the records of the line before.
  std::deque<PositionState> fresh(1);
  if (!pos.set_from_sfen(sfen, &fresh.front(), Threads.main())) return "";
  // Swapping deques leaves their elements in place, so the record pos was just given stays valid.
  // The old records die with fresh, when pos no longer rests on them.
  states.swap(fresh);

  for (; i < words.size(); ++i) {
    const Move m = USI::parse_move(pos, words[i].text);
    // A word that gives no move ends the line silently, an unplayable move with a message. In both
    // cases the walk starts from the moves made so far.
    if (m == move_none) break;
    if (!pos.is_pseudo_legal_move_all(m) || !pos.is_legal_move(m)) {
      write_line("Error ! : " + line + " unknown token = " + words[i].text);
      break;
    }
    // Growing a deque at its end does not move the earlier records, which pos still refers to; a
    // vector could move them.
    states.emplace_back();
    pos.make_move(m, &states.back(), pos.move_gives_check(m));
    cut = words[i].end;
  }
  // enter appends only a space and a move, so the text must already hold "moves": "startpos"
  // becomes "startpos moves", and a child's line "startpos moves 7g7f".
  const bool has_moves =
      std::any_of(words.begin(), words.end(), [](const Word& w) { return w.text == "moves"; });
  return line.substr(0, cut) + (has_moves ? "" : " moves");
}

}  // namespace

void extend_tree(Position& pos, std::istringstream& is) {
  std::string book_name, input_name, output_name, word;
  is >> book_name >> input_name >> output_name;
  if (!names_given({book_name, input_name, output_name})) return;
  ExtendOptions o;
  // An unknown word is skipped; only a bad number ends the command.
  for (bool ok = true; is >> word;)
    if (read_extend_option(is, word, o, ok) && !ok) return;
  write_line("makebook extend tree ..");
  write_line("read_book_name   = " + book_name);
  write_line("read_sfen_name  = " + input_name);
  write_line("write_sfen_name  = " + output_name);
  print_extend_options(o);

  BookDb book;
  if (book.load_file(book_name, false) != 0) {
    write_line("Error! : failed to read " + book_name);
    return;
  }
  if (!input_readable(input_name) || !output_distinct(output_name, book_name) ||
      !output_distinct(output_name, input_name))
    return;
  std::vector<std::string> lines;
  USI::read_all_lines(input_name, lines);
  // Created after every check on names, book and input, so a refused command leaves no temporary
  // file.
  SafeFileWriter out(output_name);

  // One state serves all input lines: a position walked from an earlier line is in seen and stops
  // the walk when a later line reaches it.
  TreeWalkState state;
  state.black_eval_limit   = o.black_eval_limit;
  state.white_eval_limit   = o.white_eval_limit;
  state.use_extend_range   = o.use_range;
  state.extend_range_low   = o.range_low;
  state.extend_range_high  = o.range_high;
  state.max_game_ply       = o.max_game_ply;
  state.entering_king_rule = entering_king_rule_option();
  ExtendTreeWalk walk{state, book, out.stream(), ""};
  // Lives outside the loop because pos rests on these records until play_line replaces them.
  std::deque<PositionState> states;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    write_line("extend[" + std::to_string(i) + "] : " + lines[i]);
    walk.root_line = play_line(pos, lines[i], states);
    if (walk.root_line.empty()) {
      write_line("Error! : illegal sfen : " + lines[i]);
      continue;
    }
    state.path.clear();
    walk_tree(pos, walk);
  }
  write_line("");
  // The target is replaced only here, so an earlier return leaves the old file as it was.
  if (!out.commit()) {
    report_write_failure(output_name);
    return;
  }
  write_line("done.");
}

void endless_extend_tree(Position& pos, std::istringstream& is) {
  std::string book_name, input_name, output_name, word;
  is >> book_name >> input_name >> output_name;
  if (!names_given({book_name, input_name, output_name})) return;
  write_line("endless_extend_tree");
  write_line("read_book_name   = " + book_name);
  write_line("read_sfen_name  = " + input_name);
  write_line("write_sfen_name  = " + output_name);

  ExtendOptions o;
  int32_t loop = 256, depth = 8, moves = 32, start_moves = 1;
  uint64_t nodes = 0;
  while (is >> word) {
    bool ok = true;
    if (word == "loop")
      ok = read_int32(is, word, loop);
    else if (word == "depth")
      ok = read_int32(is, word, depth);
    else if (word == "moves")
      ok = read_int32(is, word, moves);
    else if (word == "nodes")
      ok = read_uint64(is, word, nodes);
    else if (word == "startmoves")
      ok = read_int32(is, word, start_moves);
    else
      read_extend_option(is, word, o, ok);
    if (!ok) return;
  }
  write_line(text_of("startmoves ", start_moves, " moves ", moves, " nodes ", nodes));
  write_line(text_of("loop = ", loop));
  print_extend_options(o);

  // The options go back into text because each round is parsed again by extend_tree, which sets up
  // its own state and reads the book afresh.
  std::string extend_line = "extend_tree " + book_name + " " + input_name + " " + output_name +
                            " black_eval_limit " + std::to_string(o.black_eval_limit) +
                            " white_eval_limit " + std::to_string(o.white_eval_limit);
  if (o.use_range)
    extend_line +=
        " extend_range " + std::to_string(o.range_low) + " " + std::to_string(o.range_high);
  extend_line += " max_game_ply " + std::to_string(o.max_game_ply);
  // The lines just written are the source here and the book is the target, in the word order that
  // the usage text shows.
  const std::string think_line = "think " + output_name + " " + book_name + " depth " +
                                 std::to_string(depth) + " startmoves " +
                                 std::to_string(start_moves) + " moves " + std::to_string(moves) +
                                 " nodes " + std::to_string(nodes);
  // A loop of 0 or less runs nothing. A round that fails prints its message and the next one still
  // runs.
  for (int32_t i = 0; i < loop; ++i) {
    write_line(text_of("makebook endless_extend_tree : iteration ", i));
    run_makebook_line(pos, extend_line);
    run_makebook_line(pos, think_line);
  }
}

}  // namespace Book
