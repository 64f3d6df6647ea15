/*
 * Holds the engine options in one map, registers them with their change handlers and lets option
 * file lines redefine them. A text assignment is checked against the option's type, stored under
 * the value lock and then passed to the handler, which may write back the value really in force.
 * Redefinitions take another path: they replace default, range and current value together, and run
 * the handler only on a change. The value lock is not recursive, so it is released before a
 * handler or another locking method is called.
 */
#include "usi/options.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <tuple>

#include "search/search_options.h"
#include "search/thread.h"
#include "search/tt.h"
#include "usi/io_log.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/text_file.h"

UsiOptionMap Options;
const std::vector<std::string> entering_king_rule_names = {"NoEnteringKing", "CSARule24",
                                                           "CSARule27", "TryRule"};

namespace {

// Guards every option's current value: the command loop assigns while search threads read.
std::mutex value_mutex;
// Source of the listing index. The map iterates in name order, so this number is what preserves
// the order of registration for print_options.
uint64_t option_insertion_counter = 0;

// The upper bound of "Hash" depends on pointer size: 1048576 with 8-byte pointers, otherwise 2048.
constexpr int64_t HASH_MAX_MB = sizeof(void*) == 8 ? 1048576 : 2048;

}  // namespace

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  // The casts matter because std::tolower is undefined for negative char values other than EOF.
  // Names differing only in case compare equal here, so the map treats them as one key.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

UsiOption::UsiOption(OnChange handler) : type_("button"), on_change_(std::move(handler)) {}

UsiOption::UsiOption(bool value, OnChange handler)
    : default_value_(value ? "true" : "false"),
      current_value_(default_value_),
      type_("check"),
      on_change_(std::move(handler)) {}

// The given range fills both pairs. A redefinition may later narrow min_ and max_, while the
// built-in pair keeps the limits set at registration.
UsiOption::UsiOption(int64_t value, int64_t min, int64_t max, OnChange handler)
    : default_value_(std::to_string(value)),
      current_value_(default_value_),
      type_("spin"),
      min_(min),
      max_(max),
      builtin_min_(min),
      builtin_max_(max),
      on_change_(std::move(handler)) {}

UsiOption::UsiOption(const std::vector<std::string>& items, const std::string& value,
                     OnChange handler)
    : default_value_(value),
      current_value_(value),
      type_("combo"),
      combo_items_(items),
      on_change_(std::move(handler)) {}

UsiOption::UsiOption(const char* value, OnChange handler)
    : UsiOption(std::string(value), std::move(handler)) {}

UsiOption::UsiOption(const std::string& value, OnChange handler)
    : default_value_(value),
      current_value_(value),
      type_("string"),
      on_change_(std::move(handler)) {}

// The members first get their default initializers, then the assignment copies every field,
// including the listing index and the handler.
UsiOption::UsiOption(const UsiOption& other) { *this = other; }

void UsiOption::assign_fields(const UsiOption& other) {
  // Read before the guard is taken, because value() locks the same mutex and would deadlock inside
  // it.
  std::string value = other.value();
  std::lock_guard<std::mutex> guard(value_mutex);
  default_value_   = other.default_value_;
  current_value_   = std::move(value);
  type_            = other.type_;
  min_             = other.min_;
  max_             = other.max_;
  builtin_min_     = other.builtin_min_;
  builtin_max_     = other.builtin_max_;
  insertion_index_ = other.insertion_index_;
  combo_items_     = other.combo_items_;
  on_change_       = other.on_change_;
}

UsiOption& UsiOption::operator=(const UsiOption& other) {
  if (this != &other) assign_fields(other);
  return *this;
}

// The named parameter is an lvalue, so this calls the copy assignment and leaves the source
// intact.
UsiOption& UsiOption::operator=(UsiOption&& other) { return *this = other; }

UsiOption& UsiOption::operator=(const std::string& value) {
  // Buttons and strings accept any text, even an empty one. A combo only has to be non-empty; its
  // text is not compared with the items.
  if (type_ != "button" && type_ != "string") {
    if (value.empty()) return *this;
    if (type_ == "spin") {
      int64_t number;
      if (!USI::parse_int64(value, number) || number < min_ || number > max_) return *this;
    }
    if (type_ == "check" && value != "true" && value != "false") return *this;
  }
  // A button stores nothing, so assigning to it just triggers its handler.
  if (type_ != "button") {
    std::lock_guard<std::mutex> guard(value_mutex);
    current_value_ = value;
  }
  // The guard above has ended by now. Handlers read the option through locking accessors and may
  // call set_value_in_force, so running them under the lock would deadlock.
  if (on_change_) on_change_(*this);
  return *this;
}

void UsiOption::set_value_in_force(const std::string& value) {
  std::lock_guard<std::mutex> guard(value_mutex);
  current_value_ = value;
}

std::string UsiOption::value() const {
  std::lock_guard<std::mutex> guard(value_mutex);
  return current_value_;
}

UsiOption::operator int64_t() const {
  std::lock_guard<std::mutex> guard(value_mutex);
  if (type_ != "spin") return current_value_ == "true";
  int64_t number = 0;
  return USI::parse_int64(current_value_, number) ? number : 0;
}

void UsiOption::define_from(UsiOption& destination, const UsiOption& source) {
  // The assignment also copies the source's index, which is UNLISTED for a freshly built option,
  // so the real index must be set afterwards.
  destination                  = source;
  destination.insertion_index_ = option_insertion_counter++;
}

void UsiOption::redefine(UsiOption& record, const UsiOption& definition) {
  // Compared before the record is overwritten. With "Hash" at 16, a definition with default 64
  // counts as a change and runs the handler; one with default 16 does not.
  const bool changed = record.value() != definition.value();
  // Works on a copy so that the fields belonging to the registration can be put back before one
  // assignment replaces the record. Without this the option would lose its place in the listing
  // and its handler.
  UsiOption copy(definition);
  copy.insertion_index_ = record.insertion_index_;
  copy.on_change_       = record.on_change_;
  copy.builtin_min_     = record.builtin_min_;
  copy.builtin_max_     = record.builtin_max_;
  record                = copy;
  // The handler gets the stored record, whose new value is already in place.
  if (changed && record.on_change_) record.on_change_(record);
}

namespace USI {

// The pool and the table may get less than asked for: the option then shows what is in use.
void on_threads_changed(const UsiOption& option) {
  // If 8 threads are asked for and resize returns 6, the option reads "6" afterwards. The ordinary
  // assignment would call this handler again, hence set_value_in_force.
  const size_t asked = size_t(int64_t(option)), in_use = Threads.resize(asked);
  if (in_use != asked) Options["Threads"].set_value_in_force(std::to_string(in_use));
}

void on_hash_changed(const UsiOption& option) {
  const size_t asked = size_t(int64_t(option)), in_use = TT.resize(asked);
  if (in_use != asked) Options["Hash"].set_value_in_force(std::to_string(in_use));
}
void on_write_debug_log_changed(const UsiOption& option) { switch_io_log(int64_t(option) != 0); }

// Registration only copies definitions and runs no handler. The option file comes last because
// apply_option_line rejects names that are not yet in the map.
void define_options(UsiOptionMap& o) {
  const std::pair<const char*, UsiOption> general[] = {
      {"Threads", UsiOption(int64_t(4), 1, 512, on_threads_changed)},
      {"Hash", UsiOption(int64_t(16), 1, HASH_MAX_MB, on_hash_changed)},
      {"USI_Ponder", UsiOption(false)},
      {"MultiPV", UsiOption(int64_t(1), 1, 800)},
      {"USI_SkillLevel", UsiOption(int64_t(20), 0, 20)},
      {"WriteDebugLog", UsiOption(false, on_write_debug_log_changed)},
      {"NetworkDelay", UsiOption(int64_t(120), 0, 10000)},
      {"NetworkDelay2", UsiOption(int64_t(1120), 0, 10000)},
      {"MinimumThinkingTime", UsiOption(int64_t(2000), 1000, 100000)},
      {"SlowMover", UsiOption(int64_t(100), 1, 1000)},
      {"MaxMovesToDraw", UsiOption(int64_t(0), 0, 100000)},
      {"DepthLimit", UsiOption(int64_t(0), 0, INT32_MAX)},
      {"NodesLimit", UsiOption(int64_t(0), 0, INT64_MAX)},
      {"Contempt", UsiOption(int64_t(2), -30000, 30000)},
      {"ContemptFromBlack", UsiOption(false)},
      {"EnteringKingRule", UsiOption(entering_king_rule_names, "CSARule27")},
      {"EvalDir", UsiOption("eval")},
      {"GenerateAllLegalMoves", UsiOption(false)},
  };
  for (const auto& [name, option] : general) UsiOption::define_from(o[name], option);
  Search::init_options(o);
  apply_option_file();
}

std::ostream& print_options(std::ostream& os, const UsiOptionMap& options) {
  std::vector<std::pair<const std::string*, const UsiOption*>> listed;
  // Entries that were never registered carry UNLISTED and stay out of the reply. Pointers are
  // collected, so the options are not copied for sorting.
  for (const auto& [name, option] : options)
    if (option.insertion_index() != UsiOption::UNLISTED) listed.push_back({&name, &option});
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
    return a.second->insertion_index() < b.second->insertion_index();
  });
  for (const auto& [name, option] : listed) {
    const std::string& type = option->type();
    os << "option name " << *name << " type " << type;
    if (type == "string" || type == "check" || type == "combo")
      os << " default " << option->default_value();
    if (type == "spin") {
      int64_t number = 0;
      parse_int64(option->default_value(), number);
      os << " default " << number << " min " << option->min() << " max " << option->max();
    }
    // Only combos are built with items; for the other types this loop writes nothing.
    for (const auto& item : option->combo_items()) os << " var " << item;
    os << std::endl;
  }
  return os;
}

void apply_option_file() {
  TextFileReader in("engine_options.txt");
  for (std::string line; in.read_line(line);) apply_option_line(line);
}

void apply_option_line(const std::string& line) {
  LineScanner scanner(line);
  // Lines starting with any other word, and empty lines, are ignored without a message.
  if (scanner.get_text() != "option") return;

  std::string name, type, default_text;
  std::string min_text, max_text;
  bool has_min = false, has_max = false;
  std::vector<std::string> items;
  // Keywords may come in any order, each taking the next token as its value. A repeated keyword
  // overwrites the earlier value, except "var", which adds an item. An unknown keyword is reported
  // and scanning goes on with the next token.
  while (scanner.has_more()) {
    const std::string keyword = scanner.get_text();
    if (keyword == "name")
      name = scanner.get_text();
    else if (keyword == "type")
      type = scanner.get_text();
    else if (keyword == "default")
      default_text = scanner.get_text();
    else if (keyword == "min")
      min_text = scanner.get_text(), has_min = true;
    else if (keyword == "max")
      max_text = scanner.get_text(), has_max = true;
    else if (keyword == "var")
      items.push_back(scanner.get_text());
    else
      write_line("Error : invalid command: " + keyword);
  }

  // find is used because operator[] would create an entry for an unknown name.
  auto found = Options.find(name);
  if (found == Options.end()) {
    write_line("Error : option name not found : " + name);
    return;
  }
  UsiOption& option = found->second;
  if (type != "spin" && type != "string" && type != "check" && type != "combo") return;
  // A redefinition may change the default and the range, never what kind of value it is.
  if (type != option.type()) {
    write_line("Error : type cannot change : " + name + " is " + option.type());
    return;
  }

  UsiOption definition;
  if (type == "spin") {
    // A missing bound keeps the registered one instead of collapsing the range.
    int64_t value = 0, min = option.min(), max = option.max();
    // The default is marked as given even when absent, so a spin line without one fails to parse
    // and is dropped. The bounds are parsed only when present. The pointers write straight into
    // the three locals.
    for (const auto& [given, text, number] :
         {std::tuple{true, default_text, &value}, std::tuple{has_min, min_text, &min},
          std::tuple{has_max, max_text, &max}})
      if (given && !parse_int64(text, *number)) {
        write_line("Error : not a number : " + text);
        return;
      }
    // Past the built-in bounds the engine would break (an empty pool, no table, scores
    // that overflow): the range may only narrow.
    if (min < option.builtin_min()) {
      write_line("Error : min below the built-in range : " + name + " min " + std::to_string(min) +
                 ", kept " + std::to_string(option.builtin_min()));
      min = option.builtin_min();
    }
    if (max > option.builtin_max()) {
      write_line("Error : max above the built-in range : " + name + " max " + std::to_string(max) +
                 ", kept " + std::to_string(option.builtin_max()));
      max = option.builtin_max();
    }
    // Checked after the bounds are clamped. For "Threads", built with 1 to 512, a line with min 0,
    // max 1000 and default 600 ends up with the range 1 to 512, and the default 600 rejects the
    // whole line.
    if (value < min || value > max) {
      write_line("Error : default out of range : " + name);
      return;
    }
    // This temporary takes the narrowed range as its built-in range too; redefine restores the
    // record's own, so a later line is still measured against the original limits.
    definition = UsiOption(value, min, max);
  } else if (type == "string")
    definition = UsiOption(default_text);
  else if (type == "check")
    definition = UsiOption(default_text == "true");
  else
    definition = UsiOption(items, default_text);
  UsiOption::redefine(option, definition);
}

int entering_king_rule_index(const std::string& name) {
  const auto& names = entering_king_rule_names;
  auto found        = std::find(names.begin(), names.end(), name);
  // The comparison is exact, including case. "TryRule" gives 3, while an unknown name falls back
  // to "CSARule27" and gives 2.
  if (found == names.end()) found = std::find(names.begin(), names.end(), "CSARule27");
  return static_cast<int>(found - names.begin());
}

}  // namespace USI
