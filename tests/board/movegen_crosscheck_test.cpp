// The generators against each other and against the board's own pseudo-legality and
// legality tests, on positions reached by random play.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "board_test_support.h"

namespace {

using Generator = ScoredMove* (*)(const Position&, ScoredMove*);
using MoveSet   = std::multiset<Move>;

// Keeps a generator's moves as a multiset, so the comparisons below ignore order while a move
// generated twice still differs from one generated once.
MoveSet generate(const Position& pos, Generator gen) {
  MoveList list;
  ScoredMove* end = gen(pos, list.begin());
  EXPECT_LE(end - list.begin(), MAX_MOVES);
  MoveSet moves;
  for (ScoredMove* it = list.begin(); it != end; ++it) moves.insert(it->move);
  return moves;
}

// Keeps duplicates as well, so comparing only(x, test) with x itself asserts that every move of x
// passes the test.
template <class Keep>
MoveSet only(const MoveSet& moves, Keep keep) {
  MoveSet out;
  for (Move m : moves)
    if (keep(m)) out.insert(m);
  return out;
}

bool is_capture(const Position& pos, Move m) { return !is_drop(m) && pos.piece_on(move_to(m)); }

// The non-promotions that only the all rules generate.
bool all_rules_only(const Position& pos, Move m) {
  if (is_drop(m) || is_promotion(m)) return false;
  const Color us    = pos.side_to_move();
  const Square from = move_from(m), to = move_to(m);
  const PieceType pt  = type_of(pos.piece_on(from));
  // The rank as the mover sees it, 0 being the farthest. For a Black lance going 9c9b it is 1, so
  // the plain move belongs to the all rules alone; White's ranks are mirrored by 8 - rank.
  const int to_rank   = us == Black ? rank_of[to] : 8 - rank_of[to];
  const bool can_prom = EnemyField[us].test(from) || EnemyField[us].test(to);
  return (pt == PAWN && EnemyField[us].test(to)) || ((pt == BISHOP || pt == ROOK) && can_prom) ||
         (pt == LANCE && to_rank == 1);
}

// Compares counts rather than membership, so a move generated twice but wanted once shows up under
// extra.
std::string describe(const Position& pos, const MoveSet& got, const MoveSet& want) {
  std::string text = pos.to_sfen() + "\n missing:";
  for (Move m : want)
    if (got.count(m) < want.count(m)) text += " " + move_to_usi(m);
  text += "\n extra:";
  for (Move m : got)
    if (want.count(m) < got.count(m)) text += " " + move_to_usi(m);
  return text;
}

// The ASSERT macros return from this function alone, so a caller has to look at HasFatalFailure()
// before it goes on.
void cross_check(const Position& pos) {
  const auto legal      = [&](Move m) { return pos.is_legal_move(m); };
  const auto checks     = [&](Move m) { return pos.move_gives_check(m); };
  const auto pseudo     = [&](Move m) { return pos.is_pseudo_legal_move(m); };
  const auto pseudo_all = [&](Move m) { return pos.is_pseudo_legal_move_all(m); };

  // Legal moves against every move form the board's tests accept.
  MoveSet want_all;
  for (Move m : brute_force_legal_moves(pos)) want_all.insert(m);
  const MoveSet want_normal = only(want_all, pseudo);
  const MoveSet legal_all   = generate(pos, MoveGen::generate_legal_all);
  const MoveSet legal_norm  = generate(pos, MoveGen::generate_legal);
  ASSERT_EQ(legal_all, want_all) << describe(pos, legal_all, want_all);
  ASSERT_EQ(legal_norm, want_normal) << describe(pos, legal_norm, want_normal);
  // The rule sets differ exactly by the non-promotions the normal rules leave out.
  ASSERT_EQ(only(legal_all, [&](Move m) { return !all_rules_only(pos, m); }), legal_norm)
      << pos.to_sfen();

  // The evasion generators run only with the king in check, the quiet, capture and non-evasion
  // ones only without. Their output may include moves that leave the king attacked, so it is
  // filtered by legality before it is compared with the legal lists.
  if (pos.in_check()) {
    const MoveSet ev     = generate(pos, MoveGen::generate_evasions);
    const MoveSet ev_all = generate(pos, MoveGen::generate_evasions_all);
    ASSERT_EQ(only(ev, pseudo), ev) << pos.to_sfen();
    ASSERT_EQ(only(ev_all, pseudo_all), ev_all) << pos.to_sfen();
    ASSERT_EQ(only(ev_all, legal), legal_all) << pos.to_sfen();
    ASSERT_EQ(only(ev, legal), legal_norm) << pos.to_sfen();
  } else {
    const MoveSet ne         = generate(pos, MoveGen::generate_non_evasions);
    const MoveSet quiets     = generate(pos, MoveGen::generate_quiets);
    const MoveSet caps       = generate(pos, MoveGen::generate_captures_pawn_promotions);
    const MoveSet quiets_all = generate(pos, MoveGen::generate_quiets_all);
    const MoveSet caps_all   = generate(pos, MoveGen::generate_captures_pawn_promotions_all);
    ASSERT_EQ(only(ne, pseudo), ne) << pos.to_sfen();
    ASSERT_EQ(only(ne, legal), legal_norm) << pos.to_sfen();
    // Quiets and captures have to split the non-evasions without overlap: a move produced by both
    // would be counted twice in the union and break the equality.
    MoveSet both = quiets;
    both.insert(caps.begin(), caps.end());
    ASSERT_EQ(both, ne) << describe(pos, both, ne);
    MoveSet both_all = quiets_all;
    both_all.insert(caps_all.begin(), caps_all.end());
    ASSERT_EQ(only(both_all, pseudo_all), both_all) << pos.to_sfen();
    ASSERT_EQ(only(both_all, legal), legal_all) << describe(pos, both_all, legal_all);
    for (Move m : quiets_all) ASSERT_FALSE(is_capture(pos, m)) << move_to_usi(m);
  }

  // Check generators: every move checks, every legal checking move is there.
  struct CheckKind {
    Generator gen;
    const MoveSet& legal_moves;
    bool quiet;
  };
  for (const CheckKind& k : {CheckKind{MoveGen::generate_checks_all, legal_all, false},
                             CheckKind{MoveGen::generate_quiet_checks, legal_norm, true},
                             CheckKind{MoveGen::generate_quiet_checks_all, legal_all, true}}) {
    const MoveSet got = generate(pos, k.gen);
    ASSERT_EQ(only(got, checks), got) << describe(pos, got, {});
    ASSERT_EQ(only(got, pseudo_all), got) << pos.to_sfen();
    // Quiet here means only that nothing is captured, so a plain pawn promotion is expected among
    // the quiet checks, although generate_quiets() leaves it to the capture generator.
    const MoveSet want =
        only(k.legal_moves, [&](Move m) { return checks(m) && !(k.quiet && is_capture(pos, m)); });
    const MoveSet got_legal = only(got, legal);
    ASSERT_EQ(got_legal, want) << describe(pos, got_legal, want);
  }
}

// Four slices of random games, so that they run side by side; every third position of a
// game is checked in full.
class MoveGenCrossCheck : public ::testing::TestWithParam<int> {};

TEST_P(MoveGenCrossCheck, RandomPlay) {
#ifdef ENGINE_SANITIZED
  const int games = 60;
#else
  const int games = 500;
#endif
  // Each slice has its own seed and steps through the start positions by four, so slice 1 begins
  // with entries 1, 5 and 9.
  XorshiftRandom rng(20261221 + GetParam());
  const std::vector<PerftCase> starts = perft_reference();
  int positions = 0, in_check = 0;
  for (int game = 0; game < games; ++game) {
    TestPosition tp(starts[(game * 4 + GetParam()) % starts.size()].sfen);
    for (int ply = 0; ply < 120; ++ply) {
      // The offset changes with the game: game 0 checks plies 0, 3, 6 and game 1 plies 1, 4, 7, so
      // both sides get their turn.
      if (ply % 3 == game % 3) {
        cross_check(tp.pos);
        if (HasFatalFailure()) return;
        ++positions;
        in_check += tp.pos.in_check();
      }
      MoveList list;
      ScoredMove* end = MoveGen::generate_legal_all(tp.pos, list.begin());
      // No legal move ends the game, and stopping here also keeps the modulo below from dividing
      // by zero.
      if (end == list.begin()) break;
      tp.play(list.begin()[rng.next() % uint64_t(end - list.begin())].move);
    }
  }
  // Makes sure the evasion branch was really exercised: if 500 games all ran their full 120 plies,
  // that is 20000 checked positions, of which more than 400 must be in check.
  EXPECT_GT(in_check, positions / 50);
}

INSTANTIATE_TEST_SUITE_P(Slices, MoveGenCrossCheck, ::testing::Range(0, 4));

}  // namespace
