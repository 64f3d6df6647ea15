#include <cstdlib>
#include <memory>

#include "board/movegen.h"
#include "diagnostics/test_commands.h"
#include "search/timeman.h"
#include "usi/commands.h"
#include "usi/output_lock.h"

namespace Diag {

namespace {

constexpr int GAME_PLIES = 256;

// Storage of one game, reserved once per command: playing allocates nothing.
struct RandomGame {
  PositionState states[GAME_PLIES];
  Move moves[GAME_PLIES];
  int length = 0;
};

// Plays up to 256 random legal moves (all rules) from pos, calling inspect(legal) on each
// position before its move, then takes the game back. False when the position it comes
// back to is not the one it started from.
template <typename Pick, typename Inspect>
bool play_and_take_back(Position& pos, RandomGame& game, Pick pick, Inspect inspect) {
  const HashKey key_before      = pos.key();
  const std::string sfen_before = pos.to_sfen();
  game.length                   = 0;
  for (int ply = 0; ply < GAME_PLIES; ++ply) {
    MoveList legal;
    legal.last = MoveGen::generate_legal_all(pos, legal.moves);
    if (legal.size() == 0) break;
    inspect(legal);
    const Move m = legal.moves[pick(uint64_t(legal.size()))].move;
    pos.make_move(m, &game.states[ply], pos.move_gives_check(m));
    game.moves[game.length++] = m;
  }
  while (game.length > 0) pos.unmake_move(game.moves[--game.length]);
  return pos.key() == key_before && pos.to_sfen() == sfen_before;
}

// n games from pos; one mark per thousand games. Stops at the first game that does not
// come back, with a line that says so.
template <typename Pick, typename Inspect>
bool play_games(Position& pos, uint64_t n, Pick pick, Inspect inspect) {
  auto game = std::make_unique<RandomGame>();
  for (uint64_t i = 0; i < n; ++i) {
    if (!play_and_take_back(pos, *game, pick, inspect)) {
      write_line(text_of("\nError at game number = ", i,
                         " : taking the game back does not restore ", pos.to_sfen()));
      return false;
    }
    if (i % 1000 == 0) write_text(".");
  }
  return true;
}

bool random_games(Position& pos, uint64_t n, uint64_t seed) {
  XorshiftRandom rng(seed);
  return play_games(
      pos, n, [&](uint64_t count) { return rng.next() % count; }, [](const MoveList&) {});
}

// The generator of checks against the checking moves of the legal list, both ways.
void compare_checks(const Position& pos, const MoveList& legal) {
  MoveList checks;
  checks.last       = MoveGen::generate_checks_all(pos, checks.moves);
  const auto report = [&](const char* what, Move m) {
    write_line(text_of('\n', pos, what, move_to_usi(m)));
  };
  for (const ScoredMove& sm : legal)
    if (pos.move_gives_check(sm.move) && !checks.contains(sm.move))
      report("not found : move = ", sm.move);
  for (const ScoredMove& sm : checks)
    if (!pos.move_gives_check(sm.move)) report("not checks : move = ", sm.move);
}

}  // namespace

bool random_player(Position& pos, StateList& states, uint64_t n) {
  USI::reset_to_start(pos, states);
  return random_games(pos, n, 20160101);
}

void test_rp(Position& pos, uint64_t n) {
  write_line(text_of("Random Player test , loop_max = ", n));
  StateList states;
  write_line(random_player(pos, states, n) ? "finished." : "failed.");
}

void test_rpbench(Position& pos, uint64_t n) {
  write_line(text_of("Random Player bench test , loop_max = ", n));
  StateList states;
  USI::reset_to_start(pos, states);
  const int64_t start = now_ms();
  const bool ok       = random_games(pos, n, 20160123);
  const int64_t ms    = now_ms() - start;
  // One millisecond more, as "bench" adds: a short run must not divide by zero.
  write_line(text_of("\nbench done , ", double(n) * 1000.0 / double(ms + 1), " games/second "));
  if (!ok) write_line("failed.");
}

void test_checks(Position& pos, uint64_t n) {
  write_line(text_of("Generate Checks test , loop_max = ", n));
  Position::init_hash_keys();
  const bool ok = play_games(
      pos, n, [](uint64_t count) { return uint64_t(std::rand()) % count; },
      [&](const MoveList& legal) { compare_checks(pos, legal); });
  write_line(ok ? "finished." : "failed.");
}

}  // namespace Diag
