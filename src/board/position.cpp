#include "board/position.h"

#include <cassert>
#include <ostream>
#include <sstream>

#include "board/evaluate.h"

HashKey piece_square_keys[81][32];
HashKey hand_piece_keys[2][8];

// ---------------------------------------------------------------- keys

void Position::init_hash_keys() {
  // The seed, the loop order and the number of draws together fix the key values; changing one of
  // them gives different keys.
  XorshiftRandom rng(20151225);
  // Each key takes the first of four draws; bit 0 is kept free for the side to move.
  auto draw = [&rng]() {
    const HashKey key = rng.next() & ~HashKey(1);
    rng.next();
    rng.next();
    rng.next();
    return key;
  };
  for (int sq = 0; sq < 81; ++sq) piece_square_keys[sq][0] = 0;
  for (Piece pc = 1; pc < 32; ++pc)
    for (Square sq = 0; sq < 81; ++sq) piece_square_keys[sq][pc] = draw();
  for (Color c : {Black, White}) {
    hand_piece_keys[c][0] = 0;
    for (PieceType t = PAWN; t <= GOLD; ++t) hand_piece_keys[c][t] = draw();
  }
}

// Needs the composite sets and king squares to be current. The fields captured, previous,
// material, plies_since_null_move and checking_run are left for the caller to set.
void Position::derive_state(PositionState* st) const {
  const Color us = side_to_move_;
  st->checkers   = attackers_of_square(~us, king_square_[us]);
  update_check_info(st);
  HashKey board_key = us == Black ? zero_key : side_key;
  for (Square sq : by_type_[0]) board_key += piece_square_keys[sq][board_[sq]];
  st->board_key    = board_key;
  HashKey hand_key = zero_key;
  // A hand key counts once per piece held, so two pawns add the pawn key twice, wrapping modulo
  // 2^64. make_move reaches the same sum one key at a time.
  for (PieceType t = PAWN; t <= GOLD; ++t)
    hand_key += hand_piece_keys[Black][t] * HashKey(hand_count(hand_[Black], t)) +
                hand_piece_keys[White][t] * HashKey(hand_count(hand_[White], t));
  st->hand_key = hand_key;
  st->hand     = hand_[us];
}

// ---------------------------------------------------------------- print

std::ostream& operator<<(std::ostream& os, const Position& pos) {
  for (int r = 0; r < 9; ++r) {
    for (int f = 8; f >= 0; --f) os << PieceDisplayNames[pos.board_[make_square(f, r)]];
    os << std::endl;
  }
  os << "先手 手駒 : ";
  write_hand(os, pos.hand_[Black]) << " , 後手 手駒 : ";
  write_hand(os, pos.hand_[White]) << std::endl;
  os << "手番 = " << pos.side_to_move_ << std::endl;
  os << "sfen " << pos.to_sfen() << std::endl;
  return os;
}

std::string key_text(const Position& pos) {
  std::ostringstream os;
  os << std::hex << pos.key();
  return os.str();
}

const char* side_text(const Position& pos) {
  return pos.side_to_move() == Black ? "black" : "white";
}

// ---------------------------------------------------------------- make and unmake

namespace {

// The effect of a slider on sq along the line of direction bit dir, both ways.
// Kept out of line: discovered checks are rare, and inlined its table lookups
// crowd the registers of every move.
ENGINE_NOINLINE Bitboard line_effect(Square sq, uint8_t dir, const Bitboard& occ) {
  switch (dir) {
    case 4:
    case 32:
      return bishop_effect_diagonal(1, sq, occ);
    case 2:
    case 64:
      return rook_rank_effect(sq, occ);
    case 1:
    case 128:
      return bishop_effect_diagonal(0, sq, occ);
    default:
      return rook_file_effect(sq, occ);
  }
}

}  // namespace

template <Color Us>
void Position::make_move(Move m, PositionState* new_state, bool gives_check) {
  constexpr Color Them = ~Us;
  // Only the owning thread writes its counter: a plain load and store keep it
  // atomic for the readers without the cost of a locked increment.
  if (thread_)
    thread_->nodes.store(thread_->nodes.load(std::memory_order_relaxed) + 1,
                         std::memory_order_relaxed);

  PositionState* const old = st_;
  new_state->previous      = old;
  st_                      = new_state;
  ++game_ply_;
  new_state->plies_since_null_move = old->plies_since_null_move + 1;

  HashKey k       = old->board_key ^ side_key;
  HashKey h       = old->hand_key;
  int32_t delta   = 0;
  const Square to = move_to(m);
  const Piece pc  = moved_piece_after(m);

  if (is_drop(m)) {
    const PieceType t = move_dropped_type(m);
    put_piece(to, pc);
    hand_[Us] -= hand_unit[t];
    k += piece_square_keys[to][pc];
    h -= hand_piece_keys[Us][t];
    new_state->captured = NO_PIECE;
    new_state->checkers = gives_check ? SquareBB[to] : ZERO_BB;
  } else {
    const Square from = move_from(m);
    const Piece p0    = board_[from];
    if (is_promotion(m)) delta = Eval::ProDiffPieceValue[p0];
    const Piece cap = board_[to];
    if (cap) {
      hand_[Us] += hand_unit[hand_type_of(cap)];
      k -= piece_square_keys[to][cap];
      h += hand_piece_keys[Us][hand_type_of(cap)];
      delta += Eval::CapturePieceValue[cap];
    }
    new_state->captured = cap;
    board_[from]        = NO_PIECE;
    board_[to]          = pc;
    xor_board_move(from, to, p0, pc, cap);
    if (type_of(p0) == KING) king_square_[Us] = to;
    k += piece_square_keys[to][pc] - piece_square_keys[from][p0];

    if (gives_check) {
      Bitboard checkers = SquareBB[to] & old->checking_squares[type_of(pc)];
      const Square eksq = king_square_[Them];
      const uint8_t dir = Effect8::direc_table[from][eksq];
      if (old->king_line_blockers[Them].test(from) && dir != Effect8::direc_table[to][eksq]) {
        // The slider behind from along the line to the king is the only piece of ours it meets.
        checkers |= line_effect(from, dir, by_type_[0]) & by_color_[Us];
      }
      new_state->checkers = checkers;
    } else {
      new_state->checkers = ZERO_BB;
    }
  }
  new_state->checking_run[Us]   = gives_check ? old->checking_run[Us] + 2 : 0;
  new_state->checking_run[Them] = old->checking_run[Them];
  new_state->material           = old->material + (Us == Black ? delta : -delta);
  side_to_move_                 = Them;
  new_state->board_key          = k;
  new_state->hand_key           = h;
  new_state->hand               = hand_[Them];
  const Square from             = is_drop(m) ? to : move_from(m);
  const Bitboard squares        = SquareBB[from] | SquareBB[to];
  // A king's lines change only where the move touches one of them: our king moving, or a
  // piece leaving, entering or taken on a sniper line. Their king also gains a sniper when
  // our slider arrives on one of its lines.
  constexpr uint32_t sliders = 1u << LANCE | 1u << BISHOP | 1u << ROOK | 1u << HORSE | 1u << DRAGON;
  update_king_lines(Us, new_state, old,
                    king_square_[Us] == to || (old->sniper_lines[Us] & squares));
  update_king_lines(
      Them, new_state, old,
      (old->sniper_lines[Them] & squares) ||
          ((sliders >> type_of(pc)) & 1 && Effect8::direc_table[king_square_[Them]][to]));
  set_checking_squares(new_state);
}

template <Color C>
void Position::unmake_move(Move m) {
  const Square to = move_to(m);
  const Piece pc  = moved_piece_after(m);
  if (is_drop(m)) {
    hand_[C] += hand_unit[hand_type_of(pc)];
    remove_piece(to, pc);
  } else {
    const Square from = move_from(m);
    const Piece p0    = is_promotion(m) ? pc ^ PROMOTE : pc;
    const Piece cap   = st_->captured;
    if (cap) hand_[C] -= hand_unit[hand_type_of(cap)];
    board_[from] = p0;
    board_[to]   = cap;
    xor_board_move(from, to, p0, pc, cap);
    if (type_of(p0) == KING) king_square_[C] = from;
  }
  side_to_move_ = C;
  --game_ply_;
  st_ = st_->previous;
}

template void Position::make_move<Black>(Move, PositionState*, bool);
template void Position::make_move<White>(Move, PositionState*, bool);
template void Position::unmake_move<Black>(Move);
template void Position::unmake_move<White>(Move);

void Position::make_move(Move m, PositionState* new_state, bool gives_check) {
  if (side_to_move_ == Black)
    make_move<Black>(m, new_state, gives_check);
  else
    make_move<White>(m, new_state, gives_check);
}

void Position::unmake_move(Move m) {
  // The turn has already passed, so the mover is the opposite of side_to_move_.
  if (side_to_move_ == Black)
    unmake_move<White>(m);
  else
    unmake_move<Black>(m);
}

// No piece moves, so the copied blockers, pinners and material stay valid; the checking squares
// are recomputed because they now aim at the other king. game_ply_ does not advance.
void Position::make_null_move(PositionState* new_state) {
  // A pass in check would leave the king capturable and corrupt the check state.
  assert(!in_check());
  *new_state          = *st_;
  new_state->previous = st_;
  st_                 = new_state;
  new_state->board_key ^= side_key;
  // Zero keeps repetition_state from comparing positions across the pass.
  new_state->plies_since_null_move = 0;
  side_to_move_                    = ~side_to_move_;
  // The record holds the hand of the side to move, as every other record does.
  new_state->hand = hand_[side_to_move_];
  set_checking_squares(new_state);
}

void Position::unmake_null_move() {
  st_           = st_->previous;
  side_to_move_ = ~side_to_move_;
}
