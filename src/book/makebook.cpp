/*
 * Runs one makebook command: cmd_makebook sets three options aside, readies the engine and hands
 * the remaining words to the sub-command named by the first. Merge, sort and convert load their
 * sources into BookDb objects, return before saving when a source fails to load or holds no
 * position, and write through save_file. run_makebook_line enters the same path from a text, which
 * lets one sub-command start another.
 */
#include "book/makebook.h"

#include <vector>

#include "book/book_db.h"
#include "book/makebook_args.h"
#include "book/makebook_files.h"
#include "usi/commands.h"
#include "usi/options.h"
#include "usi/output_lock.h"

namespace Book {

namespace {

// Option records taken whole at the start of the command and put back whole on every way out,
// so that value, default, listing place and handler are all as before.
class SavedOptions {
 public:
  // A name that is not among the options is passed over, so it is not put back either.
  explicit SavedOptions(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const auto found = Options.find(name);
      if (found != Options.end()) saved_.emplace_back(name, found->second);
    }
  }
  // A copy would put the same records back a second time, at the end of its own life.
  SavedOptions(const SavedOptions&)            = delete;
  SavedOptions& operator=(const SavedOptions&) = delete;
  ~SavedOptions() {
    for (const auto& [name, record] : saved_) Options[name] = record;
  }

 private:
  std::vector<std::pair<std::string, UsiOption>> saved_;
};

void set_option(const char* name, const std::string& value) {
  const auto found = Options.find(name);
  if (found != Options.end()) found->second = value;
}

void print_usage() {
  write_line("usage");
  write_line("> makebook from_sfen book.sfen book.db moves 24");
  write_line("> makebook think book.sfen book.db moves 16 depth 18");
  write_line("> makebook merge book_src1.db book_src2.db book_merged.db");
  write_line("> makebook sort book_src.db book_sorted.db");
  write_line("> makebook convert_from_apery book_src.bin book_converted.db");
  write_line("> makebook build_tree book2019.db user_book1.db");
}

}  // namespace

void cmd_makebook(Position& pos, std::istringstream& is) {
  std::string word;
  is >> word;
  // The root book is dropped while the command works on books of its own, and the command's
  // lookups answer whatever "OwnBook" says.
  SavedOptions saved{"BookFile", "OwnBook", "IgnoreBookPly"};
  // saved must be built before this, or it would keep the working values instead of the caller's.
  // The engine is readied after both settings, so it starts with them in force.
  set_option("BookFile", "no_book");
  set_option("OwnBook", "true");
  USI::ready_engine();

  if (word == "think")
    write_line("Error!:define EVAL_LEARN and QUORVANTA_ENGINE");
  else if (makebook_tree_command(pos, is, word))
    return;
  else if (word == "from_sfen")
    makebook_from_sfen(pos, is);
  else if (word == "merge")
    makebook_merge(is);
  else if (word == "sort")
    makebook_sort(is);
  else if (word == "convert_from_apery")
    makebook_convert_from_apery(is);
  else
    print_usage();
}

// Called from within a running command, it nests: the inner SavedOptions keeps and restores the
// outer command's working values, and the outer one then restores the user's.
void run_makebook_line(Position& pos, const std::string& line) {
  write_line("> makebook " + line);
  std::istringstream is(line);
  cmd_makebook(pos, is);
}

void makebook_merge(std::istringstream& is) {
  std::string first_name, second_name, result_name;
  is >> first_name >> second_name >> result_name;
  // The words are read in order, so a missing first or second name leaves this one empty too.
  if (result_name.empty()) {
    write_line("Error! book name is empty.");
    return;
  }
  write_line("book merge from " + first_name + " and " + second_name + " to " + result_name);
  BookDb first, second, result;
  if (first.load_file(first_name, false) != 0 || !holds_positions(first, first_name)) return;
  if (second.load_file(second_name, false) != 0 || !holds_positions(second, second_name)) return;

  write_text("merge..");
  uint64_t same = 0, different = 0, added = 0;
  for (const auto& [key, list] : first.positions) {
    const auto found = second.positions.find(key);
    if (found == second.positions.end()) {
      ++different;
      result.positions[key] = list;
      continue;
    }
    ++same;
    const SharedBookEntries& other = found->second;
    // A list with moves beats an empty one, then the greater depth of the first entry wins, then
    // the longer list; a full tie keeps the first book's. Depth 16 against 18 takes the second,
    // and so does equal depth with 3 moves against 5.
    bool take_other;
    if (list->empty() || other->empty())
      take_other = list->empty();
    else if (list->front().depth != other->front().depth)
      take_other = other->front().depth > list->front().depth;
    else
      take_other = other->size() > list->size();
    // One list is taken whole; entries of the two are not mixed.
    result.positions[key] = take_other ? other : list;
  }
  // emplace refuses keys that are already there, so only positions of the second book alone are
  // added. Books {A, B} and {B, C} give same 1, different 1, added 1.
  for (const auto& [key, list] : second.positions)
    if (result.positions.emplace(key, list).second) ++added;
  write_line("..done");
  write_line(text_of("same nodes = ", same, " , different nodes =  ", different, " + ", added));
  // Must follow the matching above, which compares keys as they were loaded; the smallest number
  // across both files is used.
  restore_move_numbers(result, {first_name, second_name});
  result.save_file(result_name);
}

// Nothing is ordered here: the new form comes from loading the book and saving it again.
void makebook_sort(std::istringstream& is) {
  std::string source, result;
  is >> source >> result;
  if (!names_given({source, result})) return;
  write_line("book sort from " + source + " , write to " + result);
  BookDb book;
  if (book.load_file(source, false) != 0 || !holds_positions(book, source)) return;
  restore_move_numbers(book, {source});
  book.save_file(result);
}

// restore_move_numbers is not called, as it finds its numbers in text lines that begin with "sfen
// ".
void makebook_convert_from_apery(std::istringstream& is) {
  std::string source, result;
  is >> source >> result;
  if (!names_given({source, result})) return;
  write_line("convert apery book from " + source + " , write to " + result);
  if (!input_readable(source) || !output_distinct(result, source)) return;
  BookDb book;
  if (book.import_apery(source) != 0 || !holds_positions(book, source)) return;
  book.save_file(result);
}

}  // namespace Book
