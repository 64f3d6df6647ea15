// Shared set-up of the board tests: effect tables and keys once per process,
// and a position holder that owns its state records.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/evaluate.h"
#include "board/position.h"

inline void init_board_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    init_bitboard_tables();
    Position::init_hash_keys();
  });
}

// A position with room for a line of moves; each played move gets its own record.
struct TestPosition {
  Position pos;
  NodeCounter counter;
  std::vector<PositionState> states = std::vector<PositionState>(256);
  int ply                           = 0;

  explicit TestPosition(const std::string& sfen = SFEN_HIRATE) {
    init_board_once();
    std::string error;
    const bool ok = pos.set_from_sfen(sfen, &states[0], &counter, &error);
    EXPECT_TRUE(ok) << error;
  }
  void play(Move m) {
    const bool check = pos.move_gives_check(m);
    pos.make_move(m, &states[++ply], check);
  }
  void undo(Move m) {
    pos.unmake_move(m);
    --ply;
  }
};

// Every pseudo-legal move (all rules), found by trying every 16-bit move form
// with a piece of the side to move or a drop: slow, but independent of the generators.
inline std::vector<Move> brute_force_pseudo_legal_moves(const Position& pos) {
  std::vector<Move> moves;
  const Color us = pos.side_to_move();
  for (Square to = 0; to < 81; ++to) {
    for (PieceType t = PAWN; t <= GOLD; ++t) {
      const Move m = pos.move_from_move16(Move16(to | t << 7 | MOVE_DROP));
      if (pos.is_pseudo_legal_move_all(m)) moves.push_back(m);
    }
    for (Square from : pos.by_color(us))
      for (Move promote : {Move(0), MOVE_PROMOTE}) {
        const Move m = pos.move_from_move16(Move16(to | from << 7 | promote));
        if (pos.is_pseudo_legal_move_all(m)) moves.push_back(m);
      }
  }
  return moves;
}

inline std::vector<Move> brute_force_legal_moves(const Position& pos) {
  std::vector<Move> moves;
  for (Move m : brute_force_pseudo_legal_moves(pos))
    if (pos.is_legal_move(m)) moves.push_back(m);
  return moves;
}

// The current record against one derived from the board alone, and the
// material against a full count.
inline void expect_state_consistent(const Position& pos) {
  PositionState fresh{};
  pos.derive_state(&fresh);
  const PositionState& st = *pos.state();
  ASSERT_EQ(st.board_key, fresh.board_key) << pos.to_sfen();
  ASSERT_EQ(st.hand_key, fresh.hand_key) << pos.to_sfen();
  ASSERT_EQ(st.hand, fresh.hand) << pos.to_sfen();
  ASSERT_EQ(st.checkers, fresh.checkers) << pos.to_sfen();
  for (Color c : {Black, White}) {
    ASSERT_EQ(st.king_line_blockers[c], fresh.king_line_blockers[c]) << pos.to_sfen();
    ASSERT_EQ(st.pinners[c], fresh.pinners[c]) << pos.to_sfen();
    ASSERT_EQ(st.sniper_lines[c], fresh.sniper_lines[c]) << pos.to_sfen();
  }
  for (int t = 0; t < 16; ++t) ASSERT_EQ(st.checking_squares[t], fresh.checking_squares[t]);
  ASSERT_EQ(st.material, Eval::material_from_scratch(pos)) << pos.to_sfen();
}

// The positions of the perft reference file with their counts (-1: not computed).
struct PerftCase {
  std::string sfen;
  int64_t counts[3];
};

// Reads a perft file ("sfen|n1|n2|n3" lines, '#' comments). A missing, empty or malformed
// file throws, so that every test built on it fails with the reason instead of checking
// nothing.
inline std::vector<PerftCase> read_perft_cases(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open the perft reference file " + path);
  std::vector<PerftCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    PerftCase c;
    std::string count;
    std::getline(fields, c.sfen, '|');
    for (int64_t& n : c.counts) {
      count.clear();
      std::getline(fields, count, '|');
      std::istringstream number(count);
      if (!(number >> n) || !number.eof())
        throw std::runtime_error("malformed line in " + path + ": " + line);
    }
    cases.push_back(c);
  }
  if (cases.empty()) throw std::runtime_error("no positions in the perft reference file " + path);
  return cases;
}

inline std::vector<PerftCase> perft_reference() {
  return read_perft_cases(std::string(TESTS_SOURCE_DIR) + "/data/perft.txt");
}

// A move of the position from its USI text ("7g7f", "8h2b+", "P*5e"), checked
// by the pseudo-legality and legality tests; move_none when either refuses.
inline Move checked_usi_move(const Position& pos, const std::string& text) {
  auto square = [&](size_t i) { return Square((text[i] - '1') * 9 + (text[i + 1] - 'a')); };
  Move16 m16;
  if (text[1] == '*') {
    const PieceType t = type_of(Piece(std::string(PieceToCharBW).find(text[0])));
    m16               = Move16(square(2) | t << 7 | MOVE_DROP);
  } else {
    m16 = Move16(square(2) | square(0) << 7 | (text.size() == 5 ? MOVE_PROMOTE : 0));
  }
  const Move m = pos.move_from_move16(m16);
  return pos.is_pseudo_legal_move_all(m) && pos.is_legal_move(m) ? m : move_none;
}

// Plays a line of USI moves, each of which must be legal.
inline void play_line(TestPosition& t, const std::vector<std::string>& line) {
  for (const std::string& text : line) {
    const Move m = checked_usi_move(t.pos, text);
    ASSERT_NE(m, move_none) << text << " in " << t.pos.to_sfen();
    t.play(m);
  }
}
