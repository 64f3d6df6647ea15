/*
 * Turns the book options into one drawn move. At the root, probe_root calls choose, which looks
 * the position up, lists its candidates, filters them and draws one; the move counts only if it is
 * among the root moves. Listing a candidate calls pv_text, which plays the move and calls choose
 * again in pv mode, so the two recurse along the shown line. The Position is played forward and
 * taken back, and the random draws share one generator behind a mutex.
 */
#include "book/book_picker.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "board/movegen.h"
#include "search/thread.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

BookPicker Search::book_picker;

namespace {

// Start times alone could coincide, so the low 32 bits of the object's address are added in the
// upper half of the seed.
uint64_t clock_seed(const void* own_state) {
  const uint64_t nanoseconds = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
  return uint64_t(std::time(nullptr)) + nanoseconds + (uint64_t(uintptr_t(own_state)) << 32);
}

int64_t option(const char* name) { return int64_t(Options[name]); }

// The candidate's line in the book's "info pv" listing; m moves shown at most.
std::string candidate_line(BookPicker& picker, Position& pos, const BookEntry& e, int64_t m,
                           std::size_t index) {
  std::string line         = move_to_usi(e.move);
  const std::string ponder = " " + move_to_usi(e.ponder);
  if (m >= 3) {
    // At depth d the text holds at most d + 2 moves, so m - 3 fills the line to m: with m = 8,
    // depth 5 gives up to seven moves after the candidate. An empty text falls back to the stored
    // ponder.
    const std::string more = picker.pv_text(pos, e.move, int(m - 3));
    line += more.empty() ? ponder : more;
  } else if (m == 2) {
    line += ponder;
  }
  std::ostringstream os;
  os << "info pv " << line << " (" << std::fixed << std::setprecision(2) << e.share * 100.0f
     << "%) score cp " << e.value << " depth " << e.depth << " multipv " << index;
  return os.str();
}

template <class Keep>
void keep_only(BookEntries& moves, Keep keep) {
  // The survivors keep their order, which filter needs when it takes moves[0] as its measure.
  moves.erase(
      std::remove_if(moves.begin(), moves.end(), [&](const BookEntry& e) { return !keep(e); }),
      moves.end());
}

// The book's reply to m when it is legal after m; 0 otherwise.
Move legal_reply(Position& pos, Move m, Move ponder) {
  PositionState st;
  pos.make_move(m, &st, pos.move_gives_check(m));
  // Widening must wait until m is played, since the full move depends on the position it is made
  // in.
  const Move reply = Book::widen_move(pos, ponder);
  MoveList legal;
  legal.last       = MoveGen::generate_legal_all(pos, legal.moves);
  const bool found = reply && legal.contains(reply);
  pos.unmake_move(m);
  return found ? reply : move_none;
}

}  // namespace

BookPicker::BookPicker() : random(clock_seed(&random)) {}

void BookPicker::init_options(UsiOptionMap& o) {
  const std::vector<std::string> book_files = {
      "no_book",          "standard_book.db", "tindrel_book1.db", "tindrel_book2.db",
      "tindrel_book3.db", "tindrel_book4.db", "user_book1.db",    "user_book2.db",
      "user_book3.db",    "book.bin"};
  const std::pair<const char*, UsiOption> book_options[] = {
      {"OwnBook", UsiOption(true)},
      {"NarrowBook", UsiOption(false)},
      {"BookMoves", UsiOption(int64_t(16), 0, 10000)},
      {"BookIgnoreRate", UsiOption(int64_t(0), 0, 100)},
      {"BookFile", UsiOption(book_files, "standard_book.db")},
      {"BookDir", UsiOption("book")},
      {"BookEvalDiff", UsiOption(int64_t(30), 0, 99999)},
      {"BookEvalBlackLimit", UsiOption(int64_t(0), -99999, 99999)},
      {"BookEvalWhiteLimit", UsiOption(int64_t(-140), -99999, 99999)},
      {"BookDepthLimit", UsiOption(int64_t(16), 0, 99999)},
      {"BookOnTheFly", UsiOption(false)},
      {"ConsiderBookMoveCount", UsiOption(false)},
      {"BookPvMoves", UsiOption(int64_t(8), 1, 127)},
      {"IgnoreBookPly", UsiOption(false)},
  };
  for (const auto& [name, definition] : book_options) UsiOption::define_from(o[name], definition);
}

std::string Search::book_file_path() {
  return USI::path_combine(Options["BookDir"], Options["BookFile"]);
}

// The load result can be dropped: after a failed read the store is empty, lookups find nothing and
// choose returns false.
void BookPicker::reload_book() { book.load_file(Search::book_file_path(), option("BookOnTheFly")); }

uint64_t BookPicker::draw() {
  std::lock_guard<std::mutex> guard(draw_mutex);
  return random.next();
}

bool BookPicker::probe_root(MainThread& th, const SearchLimits& limits) {
  Move best = move_none, ponder = move_none;
  if (!choose(th.root_position, limits.silent, best, ponder, false)) return false;
  RootCandidateList& rm = th.root_moves;
  const auto found      = std::find(rm.begin(), rm.end(), best);
  // A stored move that is no root move gives up the book; no second draw is made.
  if (found == rm.end()) return false;
  std::swap(*found, rm[0]);
  // An unchecked reply could be a stale or colliding entry: the root driver's own ponder rule
  // takes over then.
  if (const Move reply = legal_reply(th.root_position, best, ponder)) {
    // Cuts the line back to the book move itself, so that the reply becomes its second move.
    rm[0].pv.resize(1);
    rm[0].pv.push_back(reply);
  }
  return true;
}

bool BookPicker::choose(Position& pos, bool silent, Move& best, Move& ponder, bool pv_mode) {
  if (!pv_mode) {
    // The draw gives 0 to 99, so a rate of 0 never skips the book and 100 does so every time.
    if (draw() % 100 < uint64_t(option("BookIgnoreRate"))) return false;
    if (pos.game_ply() > option("BookMoves")) return false;
  }
  const SharedBookEntries found = book.lookup(pos);
  if (!found || found->empty()) return false;
  // A copy is needed: in memory the lookup returns the store's own list, and filtering that would
  // delete moves from the book.
  BookEntries moves = *found;

  if (!silent) {
    const int64_t shown = option("BookPvMoves");
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const std::string line = candidate_line(*this, pos, moves[i], shown, i + 1);
      write_line(line);
    }
  }

  if (pv_mode) {
    // The first candidate sets the bar and passes it itself, so the list cannot become empty:
    // values 50, 80, 30 keep the first two.
    const int32_t top = moves[0].value;
    keep_only(moves, [&](const BookEntry& e) { return e.value >= top; });
  } else if (!filter(pos, moves, silent)) {
    return false;
  }

  // The list holds at least one move here, so the remainder is defined.
  std::size_t chosen = draw() % moves.size();
  if (pv_mode || option("ConsiderBookMoveCount")) chosen = draw_by_count(moves);
  best   = moves[chosen].move;
  ponder = moves[chosen].ponder;
  return true;
}

bool BookPicker::filter(const Position& pos, BookEntries& moves, bool silent) {
  auto report = [silent](const std::string& text) {
    if (!silent) write_line("info string " + text);
  };
  if (option("NarrowBook")) {
    const std::size_t before = moves.size();
    // One tenth as a float lies slightly above the double 0.1, so a share of exactly 10% stays.
    keep_only(moves, [](const BookEntry& e) { return double(e.share) >= 0.1; });
    if (moves.size() != before)
      report("NarrowBook : " + std::to_string(before) + " moves to " +
             std::to_string(moves.size()) + " moves.");
    // Possible with many even candidates: eleven equal counts give each about 9%.
    if (moves.empty()) return false;
  }

  const int64_t depth_limit = option("BookDepthLimit");
  // Only the first candidate's depth is tested, and a shallow one rejects the whole position, even
  // if later ones are deeper. 0 turns the test off.
  if (depth_limit != 0 && moves[0].depth < depth_limit) {
    report("BookDepthLimit is lower than the depth of this node.");
    return false;
  }

  const int64_t diff = option("BookEvalDiff");
  const char* const side =
      pos.side_to_move() == Black ? "BookEvalBlackLimit" : "BookEvalWhiteLimit";
  const int64_t side_limit = option(side);
  // 64 bits: the lowest value minus the largest difference leaves the 32-bit range.
  const int64_t least      = std::max(int64_t(moves[0].value) - diff, side_limit);
  const std::size_t before = moves.size();
  // With a difference of 30 and a limit of 0, a first value of 100 sets the bar at 70, while a
  // first value of 20 sets it at 0 instead of -10.
  keep_only(moves, [&](const BookEntry& e) { return e.value >= least; });
  if (moves.size() != before)
    report("BookEvalDiff = " + std::to_string(diff) + " ,  " + side + " = " +
           std::to_string(side_limit) + " , " + std::to_string(before) + " moves to " +
           std::to_string(moves.size()) + " moves.");
  // Empty when every value lies below the side's limit, which even the first candidate can.
  return !moves.empty();
}

std::size_t BookPicker::draw_by_count(const BookEntries& moves) {
  uint64_t total = 0;
  for (const BookEntry& e : moves) total = Book::add_counts(total, e.count);
  std::size_t chosen = 0;
  if (total == 0) {
    // Uniform: the k-th candidate replaces the choice with probability 1/k.
    for (std::size_t k = 1; k <= moves.size(); ++k)
      if (draw() % k == 0) chosen = k - 1;
    return chosen;
  }
  // Candidate i replaces the choice with probability count / running sum. With counts 3 and 1, the
  // first is taken at once and the second replaces it one time in four, leaving 3/4 and 1/4.
  // Leading zero counts are skipped to avoid a remainder by 0.
  uint64_t running = 0;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    running = Book::add_counts(running, moves[i].count);
    if (running != 0 && draw() % running < moves[i].count) chosen = i;
  }
  return chosen;
}

std::string BookPicker::pv_text(Position& pos, Move m, int depth) {
  const RepetitionState rs = pos.repetition_state(127);
  if (rs != rep_none) return " " + repetition_state_text(rs);
  // A stored move may not fit the position, so it is tested before being played.
  if (!pos.is_pseudo_legal_move_all(m) || !pos.is_legal_move(m)) return "";

  PositionState st;
  pos.make_move(m, &st, pos.move_gives_check(m));
  std::string text;
  Move next = move_none, reply = move_none;
  // Silent, because a listing here would start further continuations for every candidate at every
  // level.
  if (choose(pos, true, next, reply, true)) {
    const std::string more = depth >= 1 ? pv_text(pos, next, depth - 1) : "";
    text = " " + move_to_usi(next) + (more.empty() ? " " + move_to_usi(reply) : more);
  }
  pos.unmake_move(m);
  return text;
}
