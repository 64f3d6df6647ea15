// The Apery import against the walk it replaces: on books where that walk through every
// move number ends, the written book is the same byte for byte. The books are made here from
// random lines with waiting moves and from lines that reach the same positions later.
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <unordered_set>

#include "apery_fixture.h"
#include "board/movegen.h"
#include "book/apery_book.h"
#include "book_test_support.h"
#include "search/thread.h"
#include "usi/strings.h"
#include "usi/usi_text.h"

namespace {

// The walk as first written: every position once per move number at which it is reached,
// each variant with its own list and the reply below looked up at the next move number.
// It never ends on a book whose positions lead back to themselves; it gives up (false) when
// a position comes back on its own path.
class ExhaustiveImport {
 public:
  ExhaustiveImport(BookDb& book, const AperyBook& apery) : book_(book), apery_(apery) {}

  bool visit(Position& pos) {
    const std::string sfen = pos.to_sfen();
    if (!seen_.insert(Book::book_key(sfen)).second) return true;
    const std::vector<AperyBookRecord>& records = apery_.entries_of(pos);
    if (records.empty()) return true;
    for (const AperyBookRecord& r : records) {
      const Move m = pos.move_from_move16(Book::apery_move16(r.move));
      if (!pos.is_pseudo_legal_move_all(m) || !pos.is_legal_move(m)) return true;
    }
    const std::string board = USI::trim_trailing_space_and_digits(sfen);
    if (!on_path_.insert(board).second) return false;
    MoveList legal;
    legal.last = MoveGen::generate_legal_all(pos, legal.begin());
    for (const ScoredMove& sm : legal) {
      PositionState st;
      pos.make_move(sm.move, &st, pos.move_gives_check(sm.move));
      const bool ended = visit(pos);
      pos.unmake_move(sm.move);
      if (!ended) return false;
    }
    on_path_.erase(board);

    for (const AperyBookRecord& r : records)
      book_.add_entry(sfen, BookEntry{Book::apery_move16(r.move), 0, r.score, 1, r.count, 0}, true);
    book_.finish_position(sfen);
    for (BookEntry& e : *book_.positions[sfen]) {
      const Move m = pos.move_from_move16(Move16(e.move));
      PositionState st;
      pos.make_move(m, &st, pos.move_gives_check(m));
      const SharedBookEntries reply = book_.lookup(pos);
      if (reply && !reply->empty()) e.ponder = reply->front().move;
      pos.unmake_move(m);
    }
    return true;
  }

 private:
  BookDb& book_;
  const AperyBook& apery_;
  std::unordered_set<std::string> seen_;
  std::unordered_set<std::string> on_path_;
};

std::vector<Move> legal_moves(const Position& pos) {
  MoveList legal;
  legal.last = MoveGen::generate_legal_all(pos, legal.begin());
  std::vector<Move> moves;
  for (const ScoredMove& sm : legal) moves.push_back(sm.move);
  return moves;
}

// A board move that captures nothing and does not promote.
bool quiet(const Position& pos, Move m) {
  return !is_drop(m) && !is_promotion(m) && pos.piece_on(move_to(m)) == 0;
}

// The quiet legal move between the two squares, if there is one.
Move step(const Position& pos, Square from, Square to) {
  for (Move m : legal_moves(pos))
    if (move_from(m) == from && move_to(m) == to && quiet(pos, m)) return m;
  return move_none;
}

bool any_move(Move) { return true; }

Move pick(const std::vector<Move>& moves, const std::function<bool(Move)>& wanted,
          XorshiftRandom& random) {
  std::vector<Move> chosen;
  for (Move m : moves)
    if (wanted(m)) chosen.push_back(m);
  return chosen.empty() ? move_none : chosen[random.next() % chosen.size()];
}

// Random moves; now and then a gold steps away and back while the other side pushes a pawn,
// a waiting move that does not come back to a position.
std::vector<Move> waiting_line(int plies, XorshiftRandom& random) {
  TestPosition tp;
  const Position& pos = tp.pos;
  std::vector<Move> moves;
  auto play = [&](Move m) {
    moves.push_back(m);
    tp.play(m);
  };
  auto gold_step = [&](Move m) {
    return quiet(pos, m) && type_of(pos.piece_on(move_from(m))) == GOLD;
  };
  auto pawn_step = [&](Move m) {
    return !is_drop(m) && type_of(pos.piece_on(move_from(m))) == PAWN;
  };
  while (int(moves.size()) < plies) {
    const std::vector<Move> legal = legal_moves(pos);
    if (legal.empty()) break;
    const Move away = random.next() % 3 ? move_none : pick(legal, gold_step, random);
    if (away == move_none) {
      play(pick(legal, any_move, random));
      continue;
    }
    play(away);
    const std::vector<Move> replies = legal_moves(pos);
    if (int(moves.size()) == plies || replies.empty()) break;
    const Move push = pick(replies, pawn_step, random);
    play(push != move_none ? push : pick(replies, any_move, random));
    const Move back = step(pos, move_to(away), move_from(away));
    if (int(moves.size()) < plies && back != move_none) play(back);
  }
  return moves;
}

// The line with two successive quiet moves each taken in two steps: from there on it meets
// the line's positions two plies late. Empty when no such pair is found.
std::vector<Move> twin_line(const std::vector<Move>& moves, XorshiftRandom& random) {
  if (moves.size() < 3) return {};
  const std::size_t pairs = moves.size() - 1, first = random.next() % pairs;
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::size_t i = (first + k) % pairs;
    const Move m1 = moves[i], m2 = moves[i + 1];
    TestPosition tp;
    for (std::size_t j = 0; j <= i; ++j) tp.play(moves[j]);
    const bool second_quiet = quiet(tp.pos, m2);
    tp.undo(m1);
    if (!quiet(tp.pos, m1) || !second_quiet) continue;
    for (Move a1 : legal_moves(tp.pos)) {
      if (move_from(a1) != move_from(m1) || move_to(a1) == move_to(m1) || !quiet(tp.pos, a1))
        continue;
      tp.play(a1);
      for (Move b1 : legal_moves(tp.pos)) {
        if (move_from(b1) != move_from(m2) || move_to(b1) == move_to(m2) || !quiet(tp.pos, b1))
          continue;
        tp.play(b1);
        const Move a2 = step(tp.pos, move_to(a1), move_to(m1));
        if (a2 != move_none) {
          tp.play(a2);
          const Move b2 = step(tp.pos, move_to(b1), move_to(m2));
          if (b2 != move_none) {
            std::vector<Move> twin(moves.begin(), moves.begin() + i);
            twin.insert(twin.end(), {a1, b1, a2, b2});
            twin.insert(twin.end(), moves.begin() + i + 2, moves.end());
            return twin;
          }
          tp.undo(a2);
        }
        tp.undo(b1);
      }
      tp.undo(a1);
    }
  }
  return {};
}

// Apery records for lines of moves: each position before a line's end gets the move played
// there, now and then another legal move too, with random counts and scores.
struct RecordMaker {
  AperyKeyRule keys;
  std::vector<AperyRecord> records;
  XorshiftRandom random;

  explicit RecordMaker(uint64_t seed) : random(seed) {}
  void add(const Position& pos, Move m, uint16_t count, int32_t score) {
    records.push_back({keys.key(pos), apery_move(m), count, score});
  }
  void add_line(const std::vector<Move>& moves, bool sidelines) {
    TestPosition tp;
    for (Move m : moves) {
      add(tp.pos, m, uint16_t(random.next() % 3), int32_t(random.next() % 61) - 30);
      if (sidelines && random.next() % 4 == 0)
        add(tp.pos, pick(legal_moves(tp.pos), any_move, random), 1, 0);
      tp.play(m);
    }
  }
  // Moves in USI text from the start position, each recorded with count 1 and value 0.
  void add_line(const std::vector<std::string>& texts) {
    TestPosition tp;
    for (const std::string& t : texts) {
      const Move m = USI::parse_move(tp.pos, t);
      add(tp.pos, m, 1, 0);
      tp.play(m);
    }
  }
};

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The position texts of a written book without their move numbers, as often as they occur.
std::vector<std::string> boards_of(const std::string& book) {
  std::vector<std::string> boards;
  std::istringstream in(book);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 5, "sfen ") == 0)
      boards.push_back(USI::trim_trailing_space_and_digits(line.substr(5)));
  return boards;
}

class AperyImportTest : public testing::Test {
 protected:
  void SetUp() override {
    init_book_tests_once();
    Options["Threads"] = "1";
    Threads.resize(1);
  }
  void TearDown() override { Threads.resize(0); }

  // The book that convert_from_apery writes: each position once, as many as its summary says.
  std::string convert(const std::string& bin) {
    BookDb book;
    CapturedOutput out;
    EXPECT_EQ(book.import_apery(bin), 0);
    book.save_file(bin + ".db");
    const std::string summary = out.str(), size = "size of converted book = ";
    const std::size_t at = summary.rfind(size);
    EXPECT_NE(at, std::string::npos);
    const std::string text                = file_text(bin + ".db");
    const std::vector<std::string> boards = boards_of(text);
    EXPECT_EQ(std::stoull(summary.substr(at + size.size())), boards.size());
    EXPECT_EQ(std::set<std::string>(boards.begin(), boards.end()).size(), boards.size());
    return text;
  }
  // The book that the exhaustive walk writes, and how many of its positions it filed under
  // more than one move number; false when that walk would never end.
  bool exhaustive(const std::string& bin, std::string& text, std::size_t& repeated) {
    AperyBook apery;
    BookDb book;
    CapturedOutput out;
    apery.load(bin);
    TestPosition tp;
    if (!ExhaustiveImport(book, apery).visit(tp.pos)) return false;
    std::set<std::string> boards;
    for (const auto& entry : book.positions)
      boards.insert(USI::trim_trailing_space_and_digits(entry.first));
    repeated = book.positions.size() - boards.size();
    book.save_file(bin + ".exhaustive.db");
    text = file_text(bin + ".exhaustive.db");
    return true;
  }

  ScratchFolder folder;
};

TEST_F(AperyImportTest, MergedLinesWithWaitingMovesConvertAsTheExhaustiveWalk) {
  int compared               = 0;
  std::size_t repeated_total = 0;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    XorshiftRandom random(seed * 7919);
    RecordMaker maker(seed);
    for (int line = 0; line < 3; ++line) {
      const std::vector<Move> moves = waiting_line(12 + int(random.next() % 19), random);
      maker.add_line(moves, true);
      maker.add_line(twin_line(moves, random), true);
    }
    const std::string bin =
        folder.write("book" + std::to_string(seed) + ".bin", apery_record_bytes(maker.records));
    for (const char* ignore_ply : {"false", "true"}) {
      SCOPED_TRACE(bin + " IgnoreBookPly " + ignore_ply);
      OptionValue option("IgnoreBookPly", ignore_ply);
      const std::string converted = convert(bin);
      std::string expected;
      std::size_t repeated = 0;
      // Books whose positions lead back to themselves have no exhaustive book to match.
      if (!exhaustive(bin, expected, repeated)) continue;
      EXPECT_EQ(converted, expected);
      repeated_total += repeated;
      ++compared;
    }
  }
  // Enough books, and books in which positions are reached at several move numbers.
  EXPECT_GE(compared, 36);
  EXPECT_GT(repeated_total, 0u);
}

TEST_F(AperyImportTest, APositionReachedAtMovesSevenAndNineIsFiledOnceUnderSeven) {
  // Both golds go to 5h and 5b at once in one line and in two steps in the other.
  RecordMaker maker(1);
  maker.add_line({"7g7f", "3c3d", "4i5h", "6a5b", "2g2f", "8c8d"});
  maker.add_line({"7g7f", "3c3d", "4i4h", "6a6b", "4h5h", "6b5b", "2g2f", "8c8d"});
  TestPosition tp;
  for (const char* m : {"7g7f", "3c3d", "4i5h", "6a5b", "2g2f", "8c8d"})
    tp.play(USI::parse_move(tp.pos, m));
  const std::string board = USI::trim_trailing_space_and_digits(tp.pos.to_sfen());
  const Move m2f2e = USI::parse_move(tp.pos, "2f2e"), m7f7e = USI::parse_move(tp.pos, "7f7e");
  maker.add(tp.pos, m7f7e, 1, 5);
  maker.add(tp.pos, m2f2e, 2, 30);
  tp.play(m2f2e);
  maker.add(tp.pos, USI::parse_move(tp.pos, "8d8e"), 1, 0);
  tp.undo(m2f2e);
  tp.play(m7f7e);
  maker.add(tp.pos, USI::parse_move(tp.pos, "3d3e"), 1, 0);
  const std::string bin = folder.write("book.bin", apery_record_bytes(maker.records));

  std::string expected;
  std::size_t repeated = 0;
  ASSERT_TRUE(exhaustive(bin, expected, repeated));
  EXPECT_GT(repeated, 0u);
  const std::string text = convert(bin);
  EXPECT_EQ(text, expected);
  EXPECT_NE(text.find("\nsfen " + board + " 7\n2f2e 8d8e 30 1 2\n7f7e 3d3e 5 1 1\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(board + " 9"), std::string::npos);
  // The longer line's second gold step leads to a position filed two moves earlier: its
  // reply is found all the same.
  EXPECT_NE(text.find(" w - 6\n6b5b 2g2f 0 1 1\n"), std::string::npos) << text;
  EXPECT_EQ(boards_of(text).size(), 12u);
}

}  // namespace
