// The position every unit plays on: mailbox, square sets, hands, side to move,
// king squares and move number, plus the per-move state record that holds the
// keys, check and pin information and the material. SFEN in and out, make and
// unmake, and the queries of generators, search and command loop live here.
// Positions cross threads only as SFEN text.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "board/bitboard.h"
#include "board/types.h"

class WorkerThread;

// make_move counts nodes on the thread that owns the position. The search
// thread class derives from this, so the board needs no search header. The counter has a
// cache line of its own: other threads read it while its owner writes it at every node.
struct alignas(64) NodeCounter {
  std::atomic<uint64_t> nodes{0};
};

using HashKey = uint64_t;

// Every key is even: bit 0 of a board key is the side to move.
extern HashKey piece_square_keys[81][32];
extern HashKey hand_piece_keys[2][8];
constexpr HashKey side_key = 1;
constexpr HashKey zero_key = 0;

constexpr char SFEN_HIRATE[] = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
constexpr char SFEN_MATSURI[] =
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1";

// The entering-king declaration rules, as the search limits number them.
enum EnteringKingRule : int32_t { EKR_NONE, EKR_CSA24, EKR_CSA27, EKR_TRY };

// The record of one position in a game or search line; owned by its caller and
// kept in place while the position refers to it. A new record starts with zero
// counters and keys, but its square sets stay unset (the unions keep Bitboard's
// constructor from clearing them): set_from_sfen, derive_state and make_move fill
// all of them, and a search node need not clear them first.
// The checking squares of the types no move can check with (none, king, 15)
// are cleared here once and never written again.
struct PositionState {
  PositionState() {
    checking_squares[0]    = ZERO_BB;
    checking_squares[KING] = ZERO_BB;
    checking_squares[15]   = ZERO_BB;
  }

  // Also the number of records that are sure to stand behind this one.
  int32_t plies_since_null_move = 0;
  // [c]: 2 x the consecutive checking moves of c ending with its latest move.
  int32_t checking_run[2] = {};
  union {
    Bitboard checkers;
  };
  // [c]: lone pieces (either colour) between king c and an enemy slider's ray.
  union {
    Bitboard king_line_blockers[2];
  };
  // [c]: the enemy sliders behind those blockers that belong to c.
  union {
    Bitboard pinners[2];
  };
  // [c]: the enemy sliders aiming at king c along its empty-board lines and the
  // squares between; a move that touches none of them leaves the two sets above.
  union {
    Bitboard sniper_lines[2];
  };
  // By piece type: squares from which the side to move would check.
  union {
    Bitboard checking_squares[16];
  };
  Hand hand               = 0;  // the side to move's hand
  Piece captured          = NO_PIECE;
  int32_t material        = 0;  // from Black's point of view
  HashKey board_key       = 0;
  HashKey hand_key        = 0;
  PositionState* previous = nullptr;

  HashKey key() const { return board_key + hand_key; }
};

// The most by-type sets a piece type belongs to (horse, dragon: five).
constexpr int TYPE_SET_SLOTS = 5;

class Position {
 public:
  Position()                           = default;
  Position(const Position&)            = delete;
  Position& operator=(const Position&) = delete;

  // Fills the key tables from the fixed seed; the same keys on every run and build.
  static void init_hash_keys();

  // Sets the position from SFEN text with st as its only record. Text that is
  // no legal-looking position is refused: false, a reason in *error, and the
  // position and st untouched.
  bool set_from_sfen(const std::string& sfen, PositionState* st, NodeCounter* th,
                     std::string* error = nullptr);
  std::string to_sfen() const;
  // Fills st from the board alone: checkers, check information, keys, hand.
  void derive_state(PositionState* st) const;

  // ---- accessors
  Piece piece_on(Square sq) const { return board_[sq]; }
  const Bitboard& by_color(Color c) const { return by_color_[c]; }
  const Bitboard& by_type(int t) const { return by_type_[t]; }
  const Bitboard& pieces() const { return by_type_[0]; }
  Bitboard pieces(Color c, int t) const { return by_color_[c] & by_type_[t]; }
  Bitboard empties() const { return ALL_BB.and_not(by_type_[0]); }
  Hand hand(Color c) const { return hand_[c]; }
  Color side_to_move() const { return side_to_move_; }
  Square king_square(Color c) const { return king_square_[c]; }
  int game_ply() const { return game_ply_; }
  PositionState* state() const { return st_; }
  HashKey key() const { return st_->board_key + st_->hand_key; }
  HashKey board_key() const { return st_->board_key; }
  HashKey hand_key() const { return st_->hand_key; }
  const Bitboard& checkers() const { return st_->checkers; }
  bool in_check() const { return !st_->checkers.empty(); }
  int32_t material() const { return st_->material; }

  // The owning thread; T defaults to the search thread class.
  template <class T = WorkerThread>
  T* thread() const {
    return static_cast<T*>(thread_);
  }
  void set_thread(NodeCounter* th) { thread_ = th; }

  // ---- queries
  // Fills the blockers, pinners and sniper lines of king c in st.
  void set_king_lines(Color c, PositionState* st) const;
  void update_check_info(PositionState* st) const;
  Bitboard attackers_of_square(Color c, Square sq, const Bitboard& occ) const;
  Bitboard attackers_of_square(Color c, Square sq) const {
    return attackers_of_square(c, sq, by_type_[0]);
  }
  Bitboard attackers_of_square_both(Square sq, const Bitboard& occ) const;
  bool move_gives_check(Move m) const;
  Bitboard pinned_with_vacated(Color c, Square s) const;
  Bitboard pinned_after_move(Color c, Square from, Square to) const;
  // True when the side to move has no legal move.
  bool is_mated() const;
  Bitboard pawn_drop_capturers(Color c, Square sq) const;
  // sq: the square in front of the enemy king. True when a pawn dropped there does not mate.
  bool pawn_drop_not_mate(Square sq) const;
  // For a pseudo-legal m: true when it does not leave the own king attacked.
  bool is_legal_move(Move m) const;
  // Rebuilds the piece bits; no check that the move fits the position.
  Move move_from_move16(Move16 m16) const;
  RepetitionState repetition_state(int max_plies) const;
  Move declaration_move(int entering_king_rule) const;
  // Could the generators have produced m (normal rules / all rules)? Safe on any 32-bit word.
  bool is_pseudo_legal_move(Move m) const { return pseudo_legal<false>(m); }
  bool is_pseudo_legal_move_all(Move m) const { return pseudo_legal<true>(m); }

  // ---- mate in one (src/mate/): a move that mates at once, 0 when none is proven;
  // asked only when the side to move is not in check
  Move16 mate_in_one() const;
  template <Color Us>
  Move16 mate_in_one() const;
  // Whether king kc escapes a check from `to` whose piece, still on `ignore`,
  // covers `avoid`; the second form admits capturing the checker next to it.
  // (Defined with the detector, in mate/mate_queries.h.)
  inline bool king_has_flight(Color kc, Square ignore, Square to, const Bitboard& avoid,
                              const Bitboard& occupied) const;
  inline bool king_has_flight_or_capture(Color kc, Square ignore, Square to, const Bitboard& avoid,
                                         const Bitboard& occupied) const;
  template <Color C>
  Bitboard slider_effects(const Bitboard& occupied) const;
  template <Color C>
  Bitboard effects_near_king(Square left_out, const Bitboard& occupied) const;

  // ---- making moves
  // gives_check must be move_gives_check(m) evaluated before the move.
  void make_move(Move m, PositionState* new_state, bool gives_check);
  void unmake_move(Move m);
  template <Color Us>
  void make_move(Move m, PositionState* new_state, bool gives_check);
  template <Color Us>
  void unmake_move(Move m);
  // Never in check.
  void make_null_move(PositionState* new_state);
  void unmake_null_move();

  // Board print: nine board lines, the hands, the side to move, the SFEN.
  friend std::ostream& operator<<(std::ostream& os, const Position& pos);

 private:
  friend struct SfenParser;

  template <bool All>
  bool pseudo_legal(Move m) const;
  // The drop half of pseudo_legal, for a destination known to be a square; kept
  // apart, as drops are the rare case there.
  bool drop_pseudo_legal(Move m) const;
  // declaration_move once the king stands in the enemy camp.
  Move declaration_in_camp(int entering_king_rule) const;
  void set_checking_squares(PositionState* st) const;
  void update_king_lines(Color c, PositionState* st, const PositionState* old, bool stale) const;
  void put_piece(Square sq, Piece pc);
  void remove_piece(Square sq, Piece pc);
  void xor_piece(Piece pc, Bitboard b);
  void xor_board_move(Square from, Square to, Piece p0, Piece pc, Piece cap);
  void update_composites();

  Bitboard by_color_[2];
  // The by-type sets, then the sinks of xor_piece's unused slots.
  Bitboard by_type_[PIECE_TYPE_BB_NB + TYPE_SET_SLOTS];
  Piece board_[82]       = {};
  Hand hand_[2]          = {};
  Color side_to_move_    = Black;
  Square king_square_[2] = {SQ_NONE, SQ_NONE};
  int32_t game_ply_      = 0;
  NodeCounter* thread_   = nullptr;
  PositionState* st_     = nullptr;
};

// Texts of the inspection commands: the position key in lower-case hexadecimal
// without leading zeros, and "black" or "white".
std::string key_text(const Position& pos);
const char* side_text(const Position& pos);

// ---------------------------------------------------------------- hot inline queries

inline Bitboard Position::attackers_of_square(Color c, Square sq, const Bitboard& occ) const {
  const Color t = ~c;
  return by_color_[c] &
         ((by_type_[PAWN] & PawnEffectBB[sq][t]) | (by_type_[KNIGHT] & KnightEffectBB[sq][t]) |
          (by_type_[SILVER_HDK] & SilverEffectBB[sq][t]) |
          (by_type_[GOLDS_HDK] & GoldEffectBB[sq][t]) |
          (by_type_[BISHOP_HORSE] & bishop_effect(sq, occ)) |
          ((by_type_[ROOK_DRAGON] | (by_type_[LANCE] & LanceStepEffectBB[sq][t])) &
           rook_effect(sq, occ)));
}

// Asked at every node: the common answer, a rule off or a king outside the enemy
// camp (the try square and its neighbours lie in it too), needs no call.
inline Move Position::declaration_move(int entering_king_rule) const {
  if (entering_king_rule == EKR_NONE ||
      !EnemyField[side_to_move_].test(king_square_[side_to_move_]))
    return move_none;
  return declaration_in_camp(entering_king_rule);
}

inline bool Position::move_gives_check(Move m) const {
  const Square to = move_to(m);
  if (st_->checking_squares[type_of(moved_piece_after(m))].test(to)) return true;
  if (is_drop(m)) return false;
  const Square from = move_from(m);
  const Square eksq = king_square_[~side_to_move_];
  // A discovered check: the piece leaves the line of one of our sliders.
  return st_->king_line_blockers[~side_to_move_].test(from) &&
         Effect8::direc_table[from][eksq] != Effect8::direc_table[to][eksq];
}

ENGINE_FORCE_INLINE bool Position::is_legal_move(Move m) const {
  if (is_drop(m)) return true;
  const Color us    = side_to_move_;
  const Square from = move_from(m);
  const Square to   = move_to(m);
  if (type_of(board_[from]) == KING)
    return attackers_of_square(~us, to, by_type_[0].and_not(SquareBB[from])).empty();
  if (!st_->king_line_blockers[us].test(from)) return true;
  const Square ksq = king_square_[us];
  const uint8_t d  = Effect8::direc_table[from][ksq];
  return d != 0 && d == Effect8::direc_table[to][ksq];
}

inline void Position::set_king_lines(Color c, PositionState* st) const {
  const Color a          = ~c;
  const Square k         = king_square_[c];
  const Bitboard snipers = by_color_[a] & ((by_type_[ROOK_DRAGON] & RookStepEffectBB[k]) |
                                           (by_type_[BISHOP_HORSE] & BishopStepEffectBB[k]) |
                                           (by_type_[LANCE] & LanceStepEffectBB[k][c]));
  Bitboard blockers, pinners, lines;
  for (Square s : snipers) {
    const Bitboard& between = between_bb(k, s);
    lines |= between | SquareBB[s];
    const Bitboard b = by_type_[0] & between;
    if (b.exactly_one()) {
      blockers |= b;
      if (b & by_color_[c]) pinners |= SquareBB[s];
    }
  }
  st->king_line_blockers[c] = blockers;
  st->pinners[c]            = pinners;
  st->sniper_lines[c]       = lines;
}

inline void Position::set_checking_squares(PositionState* st) const {
  const Color them                 = ~side_to_move_;
  const Square eksq                = king_square_[them];
  const Bitboard& occ              = by_type_[0];
  const Bitboard bishop            = bishop_effect(eksq, occ);
  const Bitboard rook              = rook_effect(eksq, occ);
  const Bitboard gold              = GoldEffectBB[eksq][them];
  const Bitboard king              = KingEffectBB[eksq];
  st->checking_squares[PAWN]       = PawnEffectBB[eksq][them];
  st->checking_squares[LANCE]      = rook & LanceStepEffectBB[eksq][them];
  st->checking_squares[KNIGHT]     = KnightEffectBB[eksq][them];
  st->checking_squares[SILVER]     = SilverEffectBB[eksq][them];
  st->checking_squares[BISHOP]     = bishop;
  st->checking_squares[ROOK]       = rook;
  st->checking_squares[GOLD]       = gold;
  st->checking_squares[PRO_PAWN]   = gold;
  st->checking_squares[PRO_LANCE]  = gold;
  st->checking_squares[PRO_KNIGHT] = gold;
  st->checking_squares[PRO_SILVER] = gold;
  st->checking_squares[HORSE]      = bishop | king;
  st->checking_squares[DRAGON]     = rook | king;
}

// Bits of the by-type sets each piece type belongs to: its own and the composites.
constexpr uint32_t type_sets_of[16] = {
    0,
    1u << PAWN,
    1u << LANCE,
    1u << KNIGHT,
    1u << SILVER | 1u << SILVER_HDK,
    1u << BISHOP | 1u << BISHOP_HORSE,
    1u << ROOK | 1u << ROOK_DRAGON,
    1u << GOLD | 1u << GOLDS | 1u << GOLDS_HDK,
    1u << KING | 1u << HDK | 1u << SILVER_HDK | 1u << GOLDS_HDK,
    1u << PRO_PAWN | 1u << GOLDS | 1u << GOLDS_HDK,
    1u << PRO_LANCE | 1u << GOLDS | 1u << GOLDS_HDK,
    1u << PRO_KNIGHT | 1u << GOLDS | 1u << GOLDS_HDK,
    1u << PRO_SILVER | 1u << GOLDS | 1u << GOLDS_HDK,
    1u << HORSE | 1u << HDK | 1u << BISHOP_HORSE | 1u << SILVER_HDK | 1u << GOLDS_HDK,
    1u << DRAGON | 1u << HDK | 1u << ROOK_DRAGON | 1u << SILVER_HDK | 1u << GOLDS_HDK,
    0};

// Each type's slots in the by-type sets, as byte offsets into them: its own set and
// composites first, then sinks past the real sets, distinct so that their toggles form no
// chain. xor_piece toggles every slot without a branch on the type: a jump per type
// mispredicted often and took a copy of each case at every call site. Offsets rather than
// indices spare a scaling of each.
struct TypeSetSlots {
  uint16_t of[16][TYPE_SET_SLOTS];
};
inline constexpr TypeSetSlots type_set_slots = [] {
  TypeSetSlots t{};
  for (int pt = 0; pt < 16; ++pt) {
    int n = 0;
    for (int set = 1; set < PIECE_TYPE_BB_NB; ++set)
      if (type_sets_of[pt] >> set & 1) t.of[pt][n++] = uint16_t(set * sizeof(Bitboard));
    for (; n < TYPE_SET_SLOTS; ++n)
      t.of[pt][n] = uint16_t((PIECE_TYPE_BB_NB + n) * sizeof(Bitboard));
  }
  return t;
}();

// Toggles b in the colour set and every by-type set of pc except the occupancy;
// only the sets of the piece's type are touched, not a rebuild of all composites.
// b comes by value: a reference into a table could alias the sets, and every
// store would reload it.
inline void Position::xor_piece(Piece pc, Bitboard b) {
  by_color_[color_of(pc)] ^= b;
  char* const sets = reinterpret_cast<char*>(by_type_);
  for (uint16_t offset : type_set_slots.of[type_of(pc)])
    *reinterpret_cast<Bitboard*>(sets + offset) ^= b;
}

inline void Position::put_piece(Square sq, Piece pc) {
  const Bitboard b = SquareBB[sq];
  board_[sq]       = pc;
  by_type_[0] ^= b;
  xor_piece(pc, b);
}

inline void Position::remove_piece(Square sq, Piece pc) {
  const Bitboard b = SquareBB[sq];
  board_[sq]       = NO_PIECE;
  by_type_[0] ^= b;
  xor_piece(pc, b);
}

// The square sets a board move of p0 (pc on arrival, cap taken) changes; being
// toggles, the same call undoes it.
ENGINE_FORCE_INLINE void Position::xor_board_move(Square from, Square to, Piece p0, Piece pc,
                                                  Piece cap) {
  const Bitboard from_bb = SquareBB[from];
  const Bitboard to_bb   = SquareBB[to];
  const Bitboard both    = from_bb ^ to_bb;
  if (cap) {
    xor_piece(cap, to_bb);
    by_type_[0] ^= from_bb;
  } else {
    by_type_[0] ^= both;
  }
  if (p0 == pc) {
    xor_piece(pc, both);
  } else {
    xor_piece(p0, from_bb);
    xor_piece(pc, to_bb);
  }
}

// The composite sets rebuilt from the plain ones, for a board set up piece by piece.
inline void Position::update_composites() {
  by_type_[GOLDS] = by_type_[GOLD] | by_type_[PRO_PAWN] | by_type_[PRO_LANCE] |
                    by_type_[PRO_KNIGHT] | by_type_[PRO_SILVER];
  by_type_[HDK]          = by_type_[HORSE] | by_type_[DRAGON] | by_type_[KING];
  by_type_[BISHOP_HORSE] = by_type_[BISHOP] | by_type_[HORSE];
  by_type_[ROOK_DRAGON]  = by_type_[ROOK] | by_type_[DRAGON];
  by_type_[SILVER_HDK]   = by_type_[SILVER] | by_type_[HDK];
  by_type_[GOLDS_HDK]    = by_type_[GOLDS] | by_type_[HDK];
}

// King c's blockers, pinners and sniper lines after a move: worked out afresh when `stale`,
// else those of old.
inline void Position::update_king_lines(Color c, PositionState* st, const PositionState* old,
                                        bool stale) const {
  if (stale) return set_king_lines(c, st);
  st->king_line_blockers[c] = old->king_line_blockers[c];
  st->pinners[c]            = old->pinners[c];
  st->sniper_lines[c]       = old->sniper_lines[c];
}

inline void Position::update_check_info(PositionState* st) const {
  set_king_lines(White, st);
  set_king_lines(Black, st);
  set_checking_squares(st);
}
