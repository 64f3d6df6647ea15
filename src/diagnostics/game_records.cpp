#include "board/movegen.h"
#include "diagnostics/test_commands.h"
#include "search/thread.h"
#include "usi/output_lock.h"
#include "usi/strings.h"
#include "usi/text_file.h"

namespace Diag {

namespace {

// The first legal move (all rules) whose text is the word, or move_none.
Move legal_move_named(const Position& pos, const std::string& word) {
  MoveList legal;
  legal.last = MoveGen::generate_legal_all(pos, legal.moves);
  for (const ScoredMove& sm : legal)
    if (move_to_usi(sm.move) == word) return sm.move;
  return move_none;
}

void report_line_error(uint64_t line_number, const std::string& what, const std::string& line) {
  write_line(text_of("\nError at line number = ", line_number, " : ", what, "\n> ", line));
}

// Replays one record line on pos; states receives the line's history when its position
// is accepted. A line that names no position is skipped with an error.
void replay_line(Position& pos, StateList& states, uint64_t line_number, const std::string& line) {
  std::istringstream words(line);
  std::string word, sfen;
  if (!(words >> word)) return;
  if (word == "sfen") {
    while (words >> word && word != "moves") sfen += word + " ";
  } else if (word == "startpos") {
    sfen = SFEN_HIRATE;
    words >> word;
  } else {
    report_line_error(line_number, "no position = " + word, line);
    return;
  }

  StateList line_states = std::make_unique<std::deque<PositionState>>(1);
  std::string error;
  if (!pos.set_from_sfen(sfen, &line_states->back(), Threads.main(), &error)) {
    report_line_error(line_number, "bad sfen = " + error, line);
    return;
  }
  states = std::move(line_states);

  while (words >> word) {
    const Move m = legal_move_named(pos, word);
    if (m == move_none) {
      report_line_error(line_number, "illigal moves = " + word, line);
      return;
    }
    states->emplace_back();
    pos.make_move(m, &states->back(), pos.move_gives_check(m));
  }
}

}  // namespace

void test_records(Position& pos, std::istringstream& is) {
  const std::string file_name = next_word(is, "records.sfen");
  write_line("read " + file_name);
  USI::TextFileReader in(file_name);
  if (!in.is_open()) {
    write_line("read error..");
    return;
  }
  // The history of the position last set: a refused line leaves pos on it.
  StateList states;
  std::string line;
  while (in.read_line(line)) {
    if (in.line_number() % 100 == 0) write_text(".");
    replay_line(pos, states, in.line_number(), line);
  }
  write_line("done.");
}

}  // namespace Diag
