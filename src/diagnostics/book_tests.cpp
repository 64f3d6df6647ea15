/*
 * Runs two checks that need a book file and write a list of move lines. One replays the opening
 * moves of recorded games and keeps the lines whose end position the book values near zero; the
 * other walks the book depth-first from the start position and writes the lines it follows until
 * they leave the book. Both load the book before they create a writer, so a failed load ends the
 * command with the old output untouched. Results gather in a temporary file, and only a successful
 * commit replaces the output.
 */
#include <unordered_set>
#include <vector>

#include "board/movegen.h"
#include "book/book_db.h"
#include "book/makebook_files.h"
#include "diagnostics/test_commands.h"
#include "search/thread.h"
#include "usi/commands.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/text_file.h"
#include "usi/usi_text.h"

namespace Diag {

namespace {

const std::string EXAM_BOOK       = "book/tindrel_book1.db";
const std::string EXAM_RECORDS    = "book/records2016.sfen";
const std::string EXAM_OUTPUT     = "book/records2016new.sfen";
const std::string CHECK_BOOK      = "book/tindrel_book4.db";
const std::string CHECK_OUTPUT    = "book_records.sfen";
// Also fixes how many state records the caller of play_record_prefix provides: one for the start
// and one for each move.
constexpr int EXAM_PLIES          = 24;
// Bounds the recursion of book_check_walk; a line that gets this long is written as it stands.
constexpr int MAX_BOOK_WALK_PLIES = 256;

void report_left(const std::string& output) {
  write_line("info string " + output + " is left as it was");
}

void report_unreadable(const std::string& path, const std::string& output) {
  write_line("info string Error! : can't read file : " + path);
  report_left(output);
}

// ---------------------------------------------------------------- exambook

// Plays up to 24 moves of a record line from the start position; the words taken that
// were played ("startpos", "moves" and the moves), each followed by a blank. The line ends
// at its last word, at a word that is no legal move (reported) or at a special move.
std::string play_record_prefix(Position& pos, std::vector<PositionState>& records,
                               const std::string& line, uint64_t line_number) {
  std::istringstream words(line);
  std::string prefix, word;
  int played = 0;
  // The count is tested before a word is taken, so the last move uses records[24], the end of the
  // 25 records.
  while (played < EXAM_PLIES && words >> word) {
    if (word == "startpos") {
      pos.set_from_sfen(SFEN_HIRATE, &records[0], Threads.main());
    } else if (word != "moves") {
      const Move m = USI::parse_move(pos, word);
      if (m == move_none) {
        write_line(text_of("illegal move : line = ", line_number, " , move = ", word));
        break;
      }
      // These have no successor position to examine, so the line ends before them and they stay
      // out of the prefix.
      if (m == move_null || m == move_resign || m == move_win) break;
      pos.make_move(m, &records[1 + played], pos.move_gives_check(m));
      ++played;
    }
    prefix += word + " ";
  }
  return prefix;
}

char exam_mark(BookDb& book, const Position& pos) {
  const SharedBookEntries entries = book.lookup(pos);
  if (!entries || entries->empty()) return '.';
  // Only the first entry counts, and the bounds are inclusive: 100 gives 'O', 101 gives 'X'.
  const int64_t v = entries->front().value;
  return v < -100 || v > 100 ? 'X' : 'O';
}

// ---------------------------------------------------------------- bookcheck

struct BookWalk {
  // The side held to the first book entry; its opponent may branch into the first ten.
  Color turn;
  BookDb& book;
  std::ostream& out;
  std::unordered_set<std::string> path;  // book keys of the positions on the current line
};

bool walk_accepts(const Position& pos, const BookEntries& entries, const BookEntry& e) {
  const int64_t v      = e.value;
  const bool in_window = pos.side_to_move() == Black ? -50 <= v && v <= 150 : -150 <= v && v <= 100;
  // From game ply 5 on, an entry may trail the first one by at most 49: with 80 in front, 31
  // passes and 30 is refused. Earlier, only the window counts.
  return in_window && !(pos.game_ply() >= 5 && int64_t(entries.front().value) - v > 49);
}

void book_check_walk(Position& pos, BookWalk& walk, const std::string& line, int plies) {
  const SharedBookEntries entries = walk.book.lookup(pos);
  if (!entries || entries->empty() || plies >= MAX_BOOK_WALK_PLIES) {
    walk.out << line << '\n';
    return;
  }
  MoveList legal;
  legal.last         = MoveGen::generate_legal_all(pos, legal.moves);
  // Limits the entries looked at, not those accepted: when the first entry of walk.turn's side is
  // refused, no second one is tried and this branch writes nothing.
  const size_t limit = pos.side_to_move() == walk.turn ? 1 : 10;
  for (size_t i = 0; i < limit && i < entries->size(); ++i) {
    const BookEntry& e = (*entries)[i];
    if (!walk_accepts(pos, *entries, e) || !legal.contains(e.move)) continue;
    PositionState st;
    pos.make_move(e.move, &st, pos.move_gives_check(e.move));
    // A move back to a position of this line would repeat the walk without end.
    const std::string key = Book::book_key(pos.to_sfen());
    if (walk.path.insert(key).second) {
      book_check_walk(pos, walk, line + " " + move_to_usi(e.move), plies + 1);
      // The set holds the current line only, so another line may reach the same position by a
      // different move order and walk it again.
      walk.path.erase(key);
    }
    // Runs for a repeated position too, since the move was made before the key was tested.
    pos.unmake_move(e.move);
  }
}

}  // namespace

void test_exambook(Position& pos) {
  BookDb book;
  if (book.load_file(EXAM_BOOK, int64_t(Options["BookOnTheFly"]) != 0) != 0) {
    return report_left(EXAM_OUTPUT);
  }
  write_line("book examine from " + EXAM_RECORDS + " to " + EXAM_OUTPUT);
  USI::TextFileReader in(EXAM_RECORDS);
  if (!in.is_open()) return report_unreadable(EXAM_RECORDS, EXAM_OUTPUT);
  Book::SafeFileWriter output(EXAM_OUTPUT);
  // Remembered so that a failed opening is reported once; the examination still runs and prints
  // its marks.
  const bool opened = output.ok();
  if (!opened) Book::report_write_failure(EXAM_OUTPUT);

  // Sized once and reused for each line: pos keeps pointers into it, so it must not grow.
  std::vector<PositionState> records(1 + EXAM_PLIES);
  std::unordered_set<std::string> examined;
  std::string line;
  while (in.read_line(line)) {
    if (line.empty()) continue;
    // A record without the word "startpos" also begins here, and nothing of the previous line's
    // position carries over.
    pos.set_from_sfen(SFEN_HIRATE, &records[0], Threads.main());
    const std::string prefix = play_record_prefix(pos, records, line, in.line_number());
    // Lines that reach an already examined position print "_" and are not written, so the first
    // such line stands for them.
    if (!examined.insert(pos.to_sfen()).second) {
      write_text("_");
      continue;
    }
    const char mark = exam_mark(book, pos);
    if (mark == 'O') output.stream() << prefix << '\n';
    write_text(std::string(1, mark));
  }
  if (opened && !output.commit()) Book::report_write_failure(EXAM_OUTPUT);
  write_line(".. done!");
}

void test_bookcheck(Position& pos, std::istringstream& is) {
  const std::string side = next_word(is, "all");
  write_line("book check start..");
  write_line("turn = " + side);
  BookDb book;
  if (book.load_file(CHECK_BOOK, false) != 0) {
    return report_left(CHECK_OUTPUT);
  }
  Book::SafeFileWriter output(CHECK_OUTPUT);
  if (!output.ok()) return Book::report_write_failure(CHECK_OUTPUT);

  StateList states;
  USI::reset_to_start(pos, states);
  std::vector<Color> turns;
  if (side == "all" || side == "black") turns.push_back(Black);
  if (side == "all" || side == "white") turns.push_back(White);
  for (const Color turn : turns) {
    // The start position's key is in the path from the outset, so a line that returns there is cut
    // like other repetitions. Each walk undoes its moves, which lets the next side begin from the
    // same position.
    BookWalk walk{turn, book, output.stream(), {Book::book_key(pos.to_sfen())}};
    book_check_walk(pos, walk, "startpos moves", 0);
  }
  if (!output.commit()) Book::report_write_failure(CHECK_OUTPUT);
  write_line("..done , write to " + CHECK_OUTPUT);
}

}  // namespace Diag
