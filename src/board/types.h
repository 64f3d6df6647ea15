// The small value types every unit speaks in: squares, colours, pieces, hands,
// moves, move lists, scores and repetition results, with their bit layouts and
// text forms, and the one pseudo-random generator the engine shares.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

// Inlining decided by hand where the compiler's size limits get the hottest
// paths wrong (GCC and Clang, any target): rare branches kept out of their
// caller, small per-move steps kept in.
#define ENGINE_NOINLINE __attribute__((noinline))
#define ENGINE_FORCE_INLINE inline __attribute__((always_inline))

// ---------------------------------------------------------------- squares

// file * 9 + rank; file 0..8 stands for files 1..9, rank 0..8 for ranks a..i.
using Square = int32_t;

constexpr Square SQUARE_NB = 81;
constexpr Square SQ_NONE   = 81;  // tables indexed by squares keep a harmless entry 81
constexpr int FILE_NB      = 9;
constexpr int RANK_NB      = 9;

constexpr Square make_square(int file, int rank) { return file * 9 + rank; }
constexpr bool is_square(int sq) { return sq >= 0 && sq < SQUARE_NB; }

// File and rank of a square; entry 81 is 9. Usable as file_of[sq] or file_of(sq).
struct SquareCoordinateTable {
  int32_t values[82];
  constexpr int32_t operator[](Square sq) const { return values[sq]; }
  constexpr int32_t operator()(Square sq) const { return values[sq]; }
};

namespace detail {
constexpr SquareCoordinateTable make_coordinate_table(bool file) {
  SquareCoordinateTable t{};
  for (int sq = 0; sq < 81; ++sq) t.values[sq] = file ? sq / 9 : sq % 9;
  t.values[81] = 9;
  return t;
}
}  // namespace detail

constexpr SquareCoordinateTable file_of = detail::make_coordinate_table(true);
constexpr SquareCoordinateTable rank_of = detail::make_coordinate_table(false);

// ---------------------------------------------------------------- colours

enum Color : int32_t { Black = 0, White = 1 };
constexpr int COLOR_NB = 2;

constexpr Color operator~(Color c) { return Color(c ^ 1); }

// Rank counted from the colour's far side: 0 is its last rank.
constexpr int relative_rank(Color c, Square sq) {
  return c == Black ? rank_of[sq] : 8 - rank_of[sq];
}

// Writes "先手" for Black and "後手" for any other value.
std::ostream& operator<<(std::ostream& os, Color c);

// ---------------------------------------------------------------- pieces

// Piece codes 0..31 (board cell contents); White adds 16 to the Black code.
using Piece = int32_t;
// The code without its colour; 1..7 are also the hand types.
using PieceType = int32_t;

enum : int32_t {
  NO_PIECE_TYPE = 0,
  PAWN          = 1,
  LANCE,
  KNIGHT,
  SILVER,
  BISHOP,
  ROOK,
  GOLD,
  KING,
  PRO_PAWN,
  PRO_LANCE,
  PRO_KNIGHT,
  PRO_SILVER,
  HORSE,
  DRAGON,
  // Composite sets of the position's by-type table.
  GOLDS            = 15,  // gold and the four promoted minor pieces
  HDK              = 16,  // horse, dragon, king
  BISHOP_HORSE     = 17,
  ROOK_DRAGON      = 18,
  SILVER_HDK       = 19,
  GOLDS_HDK        = 20,
  PIECE_TYPE_BB_NB = 21,
};

constexpr int32_t PROMOTE     = 8;
constexpr int32_t WHITE_PIECE = 16;
constexpr int PIECE_NB        = 32;

enum : int32_t {
  NO_PIECE = 0,
  B_PAWN   = 1,
  B_LANCE,
  B_KNIGHT,
  B_SILVER,
  B_BISHOP,
  B_ROOK,
  B_GOLD,
  B_KING,
  B_PRO_PAWN,
  B_PRO_LANCE,
  B_PRO_KNIGHT,
  B_PRO_SILVER,
  B_HORSE,
  B_DRAGON,
  W_PAWN = 17,
  W_LANCE,
  W_KNIGHT,
  W_SILVER,
  W_BISHOP,
  W_ROOK,
  W_GOLD,
  W_KING,
  W_PRO_PAWN,
  W_PRO_LANCE,
  W_PRO_KNIGHT,
  W_PRO_SILVER,
  W_HORSE,
  W_DRAGON,
};

constexpr Color color_of(Piece pc) { return Color((pc >> 4) & 1); }
constexpr PieceType type_of(Piece pc) { return pc & 15; }
constexpr Piece make_piece(Color c, PieceType pt) { return pt + (c << 4); }
// The hand type a captured piece turns into.
constexpr PieceType hand_type_of(Piece pc) { return pc & 7; }
constexpr bool can_promote(Piece pc) { return type_of(pc) >= PAWN && type_of(pc) <= ROOK; }
constexpr bool is_gold_like(PieceType pt) {
  return pt == GOLD || (pt >= PRO_PAWN && pt <= PRO_SILVER);
}

// SFEN letters: index = piece code of an unpromoted piece (0..8, 17..24).
constexpr char PieceToCharBW[] = " PLNSBRGK        plnsbrgk";
// Two characters per piece code 0..31.
constexpr char piece_text_pairs[] =
    ". P L N S B R G K +P+L+N+S+B+R+G+.p l n s b r g k +p+l+n+s+b+r+g+k";

// Writes "P", "+P", "p", "+p", ... ("." for empty).
std::ostream& write_piece(std::ostream& os, Piece pc);

// Four UTF-8 bytes each (a mark and one kanji), indexed by piece code 0..32.
extern const char* const PieceDisplayNames[33];
std::string piece_display_name(int index);

// ---------------------------------------------------------------- hands

// Packed counts: pawn bits 0-4, lance 8-10, knight 12-14, silver 16-18,
// bishop 20-21, rook 24-25, gold 28-30; the bits above each field stay 0.
using Hand = uint32_t;

constexpr uint32_t hand_unit[8] = {0, 0x1, 0x100, 0x1000, 0x10000, 0x100000, 0x1000000, 0x10000000};
constexpr int hand_shift[8]     = {0, 0, 8, 12, 16, 20, 24, 28};
constexpr uint32_t hand_mask[8] = {0, 31, 7, 7, 7, 3, 3, 7};
// Most pieces of each hand type a side can hold.
constexpr int hand_max_count[8] = {0, 18, 4, 4, 4, 2, 2, 4};

// Adding it carries into a field's guard bit exactly when that field is non-zero.
constexpr uint32_t HAND_PRESENCE_ADD = 0x7337771F;
// The seven guard bits: a field that goes negative borrows into its own.
constexpr uint32_t HAND_BORROW_MASK = 0x84488820;

constexpr int hand_count(Hand h, PieceType t) { return int((h >> hand_shift[t]) & hand_mask[t]); }
constexpr bool hand_exists(Hand h, PieceType t) {
  return ((h >> hand_shift[t]) & hand_mask[t]) != 0;
}
// True when a holds at least as many pieces as b of every type.
constexpr bool hand_dominates(Hand a, Hand b) { return ((a - b) & HAND_BORROW_MASK) == 0; }

// For each type 1..7 present: its display name and, from two on, the count.
std::ostream& write_hand(std::ostream& os, Hand h);

// ---------------------------------------------------------------- moves

// to (bits 0-6) | from or drop type (bits 7-13) | drop 0x4000 | promotion 0x8000
// | the piece on the destination after the move (bits 16-20).
using Move = uint32_t;
// The low 16 bits of a Move, as the transposition table stores it.
using Move16 = uint16_t;

constexpr Move move_none   = 0;
constexpr Move move_null   = 129;
constexpr Move move_resign = 258;
constexpr Move move_win    = 387;

constexpr Move MOVE_DROP    = 0x4000;
constexpr Move MOVE_PROMOTE = 0x8000;

constexpr Square move_to(Move m) { return Square(m & 0x7F); }
constexpr Square move_from(Move m) { return Square((m >> 7) & 0x7F); }
constexpr PieceType move_dropped_type(Move m) { return PieceType((m >> 7) & 0x7F); }
constexpr bool is_drop(Move m) { return (m & MOVE_DROP) != 0; }
constexpr bool is_promotion(Move m) { return (m & MOVE_PROMOTE) != 0; }
constexpr Piece moved_piece_after(Move m) { return Piece((m >> 16) & 31); }
constexpr Move16 to_move16(Move m) { return Move16(m & 0xFFFF); }

constexpr Move make_move_board(Square from, Square to, Piece pc) {
  return Move(to) | Move(from) << 7 | Move(pc) << 16;
}
// pc is the unpromoted piece that moves.
constexpr Move make_move_promote(Square from, Square to, Piece pc) {
  return Move(to) | Move(from) << 7 | MOVE_PROMOTE | Move(pc + PROMOTE) << 16;
}
constexpr Move make_move_drop(PieceType pt, Square to, Color us) {
  return Move(to) | Move(pt) << 7 | MOVE_DROP | Move(make_piece(us, pt)) << 16;
}

// USI text of a move ("7g7f", "8h2b+", "P*5e", "none", "null", "resign", "win").
std::string move_to_usi(Move m);

struct ScoredMove {
  Move move;
  int32_t value;
};

constexpr int MAX_MOVES = 600;

// A fixed list filled through an end pointer; always a local of its user.
struct MoveList {
  ScoredMove moves[MAX_MOVES];
  ScoredMove* last = moves;

  ScoredMove* begin() { return moves; }
  ScoredMove* end() { return last; }
  const ScoredMove* begin() const { return moves; }
  const ScoredMove* end() const { return last; }
  int size() const { return int(last - moves); }
  bool contains(Move m) const {
    for (const ScoredMove& sm : *this)
      if (sm.move == m) return true;
    return false;
  }
};

// ---------------------------------------------------------------- values

// Score from the side to move's point of view.
using Value = int32_t;

constexpr int max_ply = 127;

constexpr Value value_draw       = 0;
constexpr Value value_mate       = 32000;
constexpr Value value_infinite   = 32001;
constexpr Value value_none       = 32002;
constexpr Value value_mate_bound = value_mate - max_ply;     // 31873
constexpr Value value_sure_win   = value_mate_bound - 1000;  // 30873
constexpr Value value_superior   = 28000;
constexpr Value value_inferior   = -28000;

// ---------------------------------------------------------------- repetition

enum RepetitionState : int32_t { rep_none, rep_win, rep_lose, rep_draw, rep_sup, rep_inf };
constexpr int REPETITION_NB = 6;

// [state][colour]: what a repetition result is worth for the side to move.
// The search rewrites the rep_draw row with its contempt.
extern int32_t drawValueTable[REPETITION_NB][COLOR_NB];

// "rep_none" .. "rep_inf" for 0..5, the empty text for anything else.
std::string repetition_state_text(int rs);
std::ostream& write_repetition_state(std::ostream& os, int rs);
std::ostream& operator<<(std::ostream& os, RepetitionState rs);

// ---------------------------------------------------------------- random

// xorshift64*: each user seeds it with its own value.
struct XorshiftRandom {
  uint64_t state;

  explicit XorshiftRandom(uint64_t seed) : state(seed) {}
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
  }
};
