// USI options: the option record, the process-wide case-insensitive map `Options`, the
// registration of the general options, the "usi" listing and "engine_options.txt".
// The command loop writes values; search threads read them at the point of use, so every
// value access goes through a lock and sees a whole old or a whole new text.
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class UsiOption;
using OnChange = std::function<void(const UsiOption&)>;

class UsiOption {
 public:
  // A button; also what the map gives for a name that was never registered (unlisted).
  explicit UsiOption(OnChange handler = nullptr);
  explicit UsiOption(bool value, OnChange handler = nullptr);
  explicit UsiOption(int64_t value, int64_t min, int64_t max, OnChange handler = nullptr);
  explicit UsiOption(const std::vector<std::string>& items, const std::string& value,
                     OnChange handler = nullptr);
  explicit UsiOption(const char* value, OnChange handler = nullptr);
  explicit UsiOption(const std::string& value, OnChange handler = nullptr);

  UsiOption(const UsiOption& other);
  UsiOption& operator=(const UsiOption& other);
  UsiOption& operator=(UsiOption&& other);

  // The validated text assignment: a rejected value changes nothing and runs no handler.
  UsiOption& operator=(const std::string& value);

  // Stores the value that a handler actually put in force (fewer threads or a smaller table
  // than asked for), without a check and without running the handler again.
  void set_value_in_force(const std::string& value);

  // A spin's number; for the other types 1 when the value is "true", else 0.
  operator int64_t() const;
  operator std::string() const { return value(); }
  std::string value() const;

  const std::string& type() const { return type_; }
  const std::string& default_value() const { return default_value_; }
  int64_t min() const { return min_; }
  int64_t max() const { return max_; }
  // The range the engine was built with: a redefinition may narrow it, never widen it.
  int64_t builtin_min() const { return builtin_min_; }
  int64_t builtin_max() const { return builtin_max_; }
  const std::vector<std::string>& combo_items() const { return combo_items_; }
  uint64_t insertion_index() const { return insertion_index_; }

  // Registration: copies the definition whole and hands out the next listing index.
  static void define_from(UsiOption& destination, const UsiOption& source);
  // "engine_options.txt": takes the definition but keeps the listing index, the handler and
  // the built-in range; the handler runs when the value changed.
  static void redefine(UsiOption& record, const UsiOption& definition);

  static constexpr uint64_t UNLISTED = UINT64_MAX;

 private:
  void assign_fields(const UsiOption& other);

  std::string default_value_;
  std::string current_value_;  // guarded by the option value lock
  std::string type_;
  int64_t min_ = 0, max_ = 0;
  int64_t builtin_min_ = 0, builtin_max_ = 0;
  uint64_t insertion_index_ = UNLISTED;
  std::vector<std::string> combo_items_;
  OnChange on_change_;
};

// Case-insensitive order: "hash" finds the option registered as "Hash".
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

using UsiOptionMap = std::map<std::string, UsiOption, NoCaseLess>;

extern UsiOptionMap Options;
extern const std::vector<std::string> entering_king_rule_names;

namespace USI {

void define_options(UsiOptionMap& options);
std::ostream& print_options(std::ostream& os, const UsiOptionMap& options);
void apply_option_file();
void apply_option_line(const std::string& line);

// The rule number of an entering-king rule name; a stored text that names no rule (combo
// values are not checked against the items) gives the rule of the default "CSARule27".
int entering_king_rule_index(const std::string& name);

void on_threads_changed(const UsiOption& option);
void on_hash_changed(const UsiOption& option);
void on_write_debug_log_changed(const UsiOption& option);

}  // namespace USI
