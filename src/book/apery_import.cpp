// Converting an Apery book into a text book: a walk from the start position through every
// position whose records fit it, each converted position listing its records in book order
// with the best reply below as ponder.
#include <unordered_set>
#include <vector>

#include "book/apery_book.h"
#include "book/book_db.h"
#include "book/book_tree_walk.h"
#include "search/thread.h"
#include "usi/output_lock.h"

namespace {

struct AperyImport {
  BookDb& book;
  const AperyBook& apery;
  std::unordered_set<std::string> seen;
  uint64_t collisions = 0;

  struct Frame {
    std::string sfen;
    const std::vector<AperyBookRecord>* records = nullptr;
    Book::LegalMoves legal;
  };

  void print_summary() const {
    write_line(text_of("# seen positions = ", seen.size(), ", size of converted book = ",
                       book.positions.size(), ", # hash collisions detected = ", collisions));
  }

  // Records that name no move or no legal move here belong to another position of the same
  // key: this position and those below it get nothing.
  bool records_fit(const Position& pos, const std::vector<AperyBookRecord>& records) const {
    for (const AperyBookRecord& r : records) {
      if (!Book::is_valid_apery_move(r.move)) return false;
      const Move m = pos.move_from_move16(Book::apery_move16(r.move));
      if (!pos.is_pseudo_legal_move_all(m) || !pos.is_legal_move(m)) return false;
    }
    return true;
  }

  bool enter(Position& pos, Frame& f, Frame*) {
    f.sfen = pos.to_sfen();
    if (!seen.insert(Book::book_key(f.sfen)).second) return false;
    if (seen.size() % 100000 == 0) print_summary();
    const auto& records = apery.entries_of(pos);
    if (records.empty()) return false;
    if (!records_fit(pos, records)) {
      ++collisions;
      return false;
    }
    f.records = &records;
    f.legal.generate(pos);
    return true;
  }

  Move next_move(Position&, Frame& f) { return f.legal.next(); }
  void play_move(Position& pos, Move m, PositionState& st) {
    pos.make_move(m, &st, pos.move_gives_check(m));
  }
  void undo_move(Position& pos, Move m) { pos.unmake_move(m); }
  void child_done(Position&, Frame&, Move, Frame&) {}

  // The children come first, so each reply's list is complete and in book order here.
  void leave(Position& pos, Frame& f) {
    for (const AperyBookRecord& r : *f.records) {
      BookEntry e;
      e.move  = Book::apery_move16(r.move);
      e.value = r.score;
      e.depth = 1;
      e.count = r.count;
      book.add_entry(f.sfen, e, true);
    }
    BookEntries& list = *book.positions[f.sfen];
    Book::finish_entries(list);
    for (BookEntry& e : list) {
      const Move m = pos.move_from_move16(Move16(e.move));
      PositionState st{};
      pos.make_move(m, &st, pos.move_gives_check(m));
      const SharedBookEntries reply = book.lookup(pos);
      if (reply && !reply->empty()) e.ponder = reply->front().move;
      pos.unmake_move(m);
    }
  }
};

}  // namespace

int BookDb::import_apery(const std::string& path) {
  if (path == loaded_path) return 0;
  AperyBook apery;
  if (!apery.load(path)) return 1;
  write_line(text_of("size of apery book = ", apery.size()));

  AperyImport import{*this, apery, {}, 0};
  Position pos;
  PositionState st{};
  pos.set_from_sfen(SFEN_HIRATE, &st, Threads.main());
  Book::walk_tree(pos, import);
  import.print_summary();
  loaded_path = path;
  return 0;
}
