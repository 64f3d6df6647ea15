// "makebook from_sfen": a book of game lines. Every recorded position of a line gets the move
// played there, with the next move as ponder; repeated moves add up their counts.
#include <deque>
#include <vector>

#include "book/book_db.h"
#include "book/makebook.h"
#include "book/makebook_args.h"
#include "search/thread.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/usi_text.h"

namespace Book {

namespace {

// A line of the position list and the side whose positions it records: 0 Black, 1 White,
// 2 both.
struct GameLine {
  std::string text;
  int side;
};

struct FromSfenArgs {
  std::string black_file, white_file, book_name;
  bool by_side   = false;
  int32_t moves  = 16;
  int32_t depth  = 24;  // read for the command line's sake; no search runs
  uint64_t nodes = 0;
};

bool read_args(std::istringstream& is, FromSfenArgs& args) {
  std::string word;
  is >> word;
  if (word == "bw") {
    args.by_side = true;
    is >> args.black_file >> args.white_file;
  } else {
    args.black_file = word;
  }
  is >> args.book_name;
  if (!names_given({args.black_file, args.by_side ? args.white_file : "-", args.book_name}))
    return false;
  // Options are five-letter words; the first word of another length ends them.
  for (;;) {
    word.clear();
    is >> word;
    if (word.size() != 5) break;
    bool read;
    if (word == "moves")
      read = read_int32(is, word, args.moves);
    else if (word == "depth")
      read = read_int32(is, word, args.depth);
    else if (word == "nodes")
      read = read_uint64(is, word, args.nodes);
    else
      break;
    if (!read) return false;
  }
  if (!word.empty()) {
    write_line("Error! : Illigal token = " + word);
    return false;
  }
  return true;
}

// The files to read with the side each one records; "no_file" stands for none.
std::vector<std::pair<std::string, int>> position_files(const FromSfenArgs& args) {
  if (!args.by_side) return {{args.black_file, 2}};
  std::vector<std::pair<std::string, int>> files;
  if (args.black_file != "no_file") files.emplace_back(args.black_file, 0);
  if (args.white_file != "no_file") files.emplace_back(args.white_file, 1);
  return files;
}

// Every position file readable and none of them the book about to be written.
bool files_usable(const std::vector<std::pair<std::string, int>>& files,
                  const std::string& book_name) {
  for (const auto& file : files)
    if (!input_readable(file.first) || !output_distinct(book_name, file.first)) return false;
  return true;
}

class LineReader {
 public:
  LineReader(BookDb& book, Position& pos, int64_t max_moves)
      : book_(book), pos_(pos), max_moves_(max_moves) {}

  void read(const GameLine& line, std::size_t number) {
    std::istringstream words(line.text);
    std::string word;
    if (!set_start(words, word)) {
      write_line("Error! : illegal sfen : line = " + std::to_string(number + 1) + " , " +
                 line.text);
      return;
    }
    sfens_.clear();
    moves_.clear();
    states_.clear();
    for (int64_t i = 0; i < max_moves_ && !word.empty(); ++i) {
      const Move m = USI::parse_move(pos_, word);
      if (m == move_none) {
        write_line("illegal move : line = " + std::to_string(number + 1) + " , " + line.text +
                   " , move = " + word);
        break;
      }
      if (m == move_null || m == move_resign || m == move_win) break;
      sfens_.push_back(line.side == 2 || line.side == pos_.side_to_move() ? pos_.to_sfen() : "");
      moves_.push_back(m);
      states_.emplace_back();
      pos_.make_move(m, &states_.back(), pos_.move_gives_check(m));
      word.clear();
      words >> word;
    }
    for (std::size_t i = 0; i + 1 < moves_.size(); ++i) {
      if (sfens_[i].empty()) continue;
      BookEntry e;
      e.move   = moves_[i];
      e.ponder = moves_[i + 1];
      e.value  = 0;
      e.depth  = 32;
      e.count  = 1;
      book_.add_entry(sfens_[i], e, true);
    }
  }

 private:
  // The leading words, in any number and order; word is left at the first move word.
  bool set_start(std::istringstream& words, std::string& word) {
    std::string sfen;
    bool given = false;
    while (words >> word && (word == "startpos" || word == "moves" || word == "sfen")) {
      if (word != "sfen") continue;
      std::string side;
      words >> sfen >> side;
      if (side == "b" || side == "w") {
        std::string hand, number;
        words >> hand >> number;
        sfen += " " + side + " " + hand + " " + number;
      }
      given = true;
      if (!set_position(sfen)) return false;
    }
    if (!words) word.clear();
    return given || set_position(SFEN_HIRATE);
  }

  bool set_position(const std::string& sfen) {
    return pos_.set_from_sfen(sfen, &start_state_, Threads.main());
  }

  BookDb& book_;
  Position& pos_;
  const int64_t max_moves_;
  PositionState start_state_{};
  // Per move played: the SFEN before it when that position is recorded (else empty), the
  // move, and the record of the position after it.
  std::vector<std::string> sfens_;
  std::vector<Move> moves_;
  std::deque<PositionState> states_;
};

}  // namespace

void makebook_from_sfen(Position& pos, std::istringstream& is) {
  FromSfenArgs args;
  if (!read_args(is, args)) return;
  write_line("makebook think..");
  write_line("sfen_file_name[BLACK] = " + args.black_file);
  write_line("sfen_file_name[WHITE] = " + (args.by_side ? args.white_file : ""));
  write_line("book_name             = " + args.book_name);
  write_line("read sfen moves " + std::to_string(args.moves));

  const auto files = position_files(args);
  if (!files_usable(files, args.book_name)) return;
  std::vector<GameLine> lines;
  for (const auto& [path, side] : files) {
    std::vector<std::string> texts;
    USI::read_all_lines(path, texts);
    for (std::string& text : texts) lines.push_back({std::move(text), side});
  }
  write_line("..done");
  write_text("parse..");

  BookDb book;
  // The last move of a line only serves as the ponder of the one before it.
  LineReader reader(book, pos, args.moves < 0 ? 0 : int64_t(args.moves) + 1);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    reader.read(lines[n], n);
    if (n % 1000 == 0) write_text(".");
  }
  write_line("done.");
  if (!holds_positions(book,
                       args.by_side ? args.black_file + " " + args.white_file : args.black_file))
    return;
  book.save_file(args.book_name);
}

}  // namespace Book
