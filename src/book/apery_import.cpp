// Converting an Apery book into a text book. A walk from the start position finds, once each
// whatever its move number, every position whose records fit it and the moves that join
// them. Each is then filed once, under the lowest move number at which play reaches it
// through converted positions, with its records in book order and the best reply below as
// ponder: the book an exhaustive walk over every move number would write, without walking
// the tree below a position again for each move number it is reached at.
#include <string>
#include <unordered_map>
#include <vector>

#include "book/apery_book.h"
#include "book/book_db.h"
#include "book/book_tree_walk.h"
#include "book/position_code.h"
#include "search/thread.h"
#include "usi/options.h"
#include "usi/output_lock.h"
#include "usi/strings.h"

namespace {

// A position with records, as the walk found it.
struct Found {
  struct Child {
    uint32_t found;
    uint16_t move;
  };
  const std::vector<AperyBookRecord>* records = nullptr;  // null when they do not fit
  std::string sfen;                                       // without its move number
  int ply = 0;                                            // the move number it is filed under
  std::vector<Child> children;  // the positions with records one move on, in generation order
  SharedBookEntries list;
};

void print_summary(std::size_t seen, std::size_t converted, uint64_t collisions) {
  write_line(text_of("# seen positions = ", seen, ", size of converted book = ", converted,
                     ", # hash collisions detected = ", collisions));
}

// Records that name no move or no legal move here belong to another position of the same
// key: this position and those below it get nothing.
bool records_fit(const Position& pos, const std::vector<AperyBookRecord>& records) {
  for (const AperyBookRecord& r : records) {
    if (!Book::is_valid_apery_move(r.move)) return false;
    const Move m = pos.move_from_move16(Book::apery_move16(r.move));
    if (!pos.is_pseudo_legal_move_all(m) || !pos.is_legal_move(m)) return false;
  }
  return true;
}

// The walk over the book: positions without records are looked at and forgotten; those with
// records are remembered by their code, and only those whose records fit are expanded. A
// position keeps the move number of its first visit.
struct Discovery {
  const AperyBook& apery;
  std::vector<Found>& found;
  std::unordered_map<Book::PositionCode, uint32_t, Book::PositionCode::Hash> index;
  std::size_t fitting = 0;
  uint64_t collisions = 0;
  Move last_move      = move_none;

  struct Frame {
    uint32_t found = 0;
    Book::LegalMoves legal;
  };

  bool enter(Position& pos, Frame& f, Frame* parent) {
    const std::vector<AperyBookRecord>& records = apery.entries_of(pos);
    if (records.empty()) return false;
    const auto [at, fresh] = index.try_emplace(Book::PositionCode(pos), uint32_t(found.size()));
    if (parent) found[parent->found].children.push_back({at->second, Move16(last_move)});
    if (!fresh) return false;
    Found& here    = found.emplace_back();
    here.ply       = pos.game_ply();
    const bool fit = records_fit(pos, records);
    fitting += fit;
    collisions += !fit;
    if (found.size() % 100000 == 0) print_summary(found.size(), fitting, collisions);
    if (!fit) return false;
    here.records = &records;
    here.sfen    = USI::trim_trailing_space_and_digits(pos.to_sfen());
    f.found      = at->second;
    f.legal.generate(pos);
    return true;
  }
  Move next_move(Position&, Frame& f) { return f.legal.next(); }
  void play_move(Position& pos, Move m, PositionState& st) {
    last_move = m;
    pos.make_move(m, &st, pos.move_gives_check(m));
  }
  void undo_move(Position& pos, Move m) { pos.unmake_move(m); }
  void child_done(Position&, Frame&, Move, Frame&) {}
  void leave(Position&, Frame&) {}
};

class AperyImport {
 public:
  AperyImport(BookDb& book, const AperyBook& apery) : book_(book), apery_(apery) {}

  void run(Position& pos) {
    const bool ignore_ply = int64_t(Options["IgnoreBookPly"]) != 0;
    uint64_t collisions   = 0;
    {  // the index of codes is dropped as soon as the walk is done
      Discovery walk{apery_, found_, {}};
      Book::walk_tree(pos, walk);
      collisions = walk.collisions;
    }
    // With move numbers in the keys the written book keeps a position's lowest one, so the
    // position is filed under it; without them, under the move number of its first visit.
    if (!ignore_ply && !found_.empty()) lowest_move_numbers();
    file_positions();
    // The replies come from the lookup rules: none while "OwnBook" is off, and none while
    // "IgnoreBookPly" is on, whose ply-less keys never name the full texts filed here.
    if (!ignore_ply && int64_t(Options["OwnBook"])) set_ponders();
    print_summary(found_.size(), book_.positions.size(), collisions);
  }

 private:
  // Breadth first from the start position, through the positions whose records fit.
  void lowest_move_numbers() {
    std::vector<bool> reached(found_.size());
    std::vector<uint32_t> queue{0};
    reached[0] = true;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const Found& from = found_[queue[i]];
      for (const Found::Child& c : from.children) {
        if (reached[c.found]) continue;
        reached[c.found]    = true;
        found_[c.found].ply = from.ply + 1;
        queue.push_back(c.found);
      }
    }
  }

  void file_positions() {
    for (Found& f : found_) {
      if (!f.records) continue;
      const std::string key = f.sfen + ' ' + std::to_string(f.ply);
      for (const AperyBookRecord& r : *f.records) {
        BookEntry e;
        e.move  = Book::apery_move16(r.move);
        e.value = r.score;
        e.depth = 1;
        e.count = r.count;
        book_.add_entry(key, e, true);
      }
      f.list = book_.positions[key];
      Book::finish_entries(*f.list);
      std::string().swap(f.sfen);
    }
  }

  // Each move's ponder is the first move of the list below it, whatever move number that
  // list is filed under.
  void set_ponders() {
    for (Found& f : found_) {
      if (!f.list) continue;
      for (BookEntry& e : *f.list)
        for (const Found::Child& c : f.children) {
          const SharedBookEntries& reply = found_[c.found].list;
          if (c.move == Move16(e.move) && reply && !reply->empty()) e.ponder = reply->front().move;
        }
    }
  }

  BookDb& book_;
  const AperyBook& apery_;
  std::vector<Found> found_;
};

}  // namespace

int BookDb::import_apery(const std::string& path) {
  if (path == loaded_path) return 0;
  AperyBook apery;
  if (!apery.load(path)) return 1;
  write_line(text_of("size of apery book = ", apery.size()));

  Position pos;
  PositionState st{};
  pos.set_from_sfen(SFEN_HIRATE, &st, Threads.main());
  AperyImport(*this, apery).run(pos);
  loaded_path = path;
  return 0;
}
