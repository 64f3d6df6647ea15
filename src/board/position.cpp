#include "board/position.h"

#include <cassert>
#include <cctype>
#include <cstring>
#include <ostream>
#include <sstream>

#include "board/evaluate.h"

HashKey piece_square_keys[81][32];
HashKey hand_piece_keys[2][8];

// ---------------------------------------------------------------- keys

void Position::init_hash_keys() {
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

// ---------------------------------------------------------------- SFEN reading

namespace {

// Index of a letter in PieceToCharBW (first occurrence), or 0 when it is none.
Piece piece_of_letter(char ch) {
  if (ch == ' ') return NO_PIECE;
  const char* p = std::strchr(PieceToCharBW, ch);
  return p && ch ? Piece(p - PieceToCharBW) : NO_PIECE;
}

// Ranks counted from the colour's far side (0 = the rank it promotes on first).
int relative_rank(Color c, Square sq) { return c == Black ? rank_of[sq] : 8 - rank_of[sq]; }

const char* const ColorNames[2] = {"black", "white"};

std::string square_name(Square sq) { return {char('1' + file_of[sq]), char('a' + rank_of[sq])}; }

// A piece that could never move again from sq (it would have had to promote).
bool is_dead_piece(Piece pc, Square sq) {
  const int rr = relative_rank(color_of(pc), sq);
  switch (type_of(pc)) {
    case PAWN:
    case LANCE:
      return rr == 0;
    case KNIGHT:
      return rr <= 1;
    default:
      return false;
  }
}

struct SfenReader {
  const std::string& text;
  size_t pos = 0;
  std::string error;

  bool fail(const std::string& why) {
    error = "invalid sfen (" + why + "): " + text;
    return false;
  }
  void skip_blanks() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  bool at_blank_or_end() const {
    return pos >= text.size() || std::isspace(static_cast<unsigned char>(text[pos]));
  }
};

}  // namespace

bool Position::set_from_sfen(const std::string& sfen, PositionState* st, NodeCounter* th,
                             std::string* error) {
  SfenReader in{sfen, 0, {}};
  Position tmp;
  auto reject = [&](const std::string& why) {
    in.fail(why);
    if (error) *error = in.error;
    return false;
  };

  // Board: nine ranks of nine squares, file 9 first.
  in.skip_blanks();
  int rank = 0, file = 8;
  bool promoted = false;
  for (; !in.at_blank_or_end(); ++in.pos) {
    const char ch = sfen[in.pos];
    if (promoted && !piece_of_letter(ch)) return reject("'+' must precede a piece letter");
    if (ch >= '1' && ch <= '9') {
      file -= ch - '0';
      if (file < -1) return reject("rank " + std::to_string(rank + 1) + " has more than 9 squares");
    } else if (ch == '/') {
      if (file != -1)
        return reject("rank " + std::to_string(rank + 1) + " does not have 9 squares");
      if (++rank > 8) return reject("more than 9 ranks");
      file = 8;
    } else if (ch == '+') {
      promoted = true;
    } else if (Piece pc = piece_of_letter(ch)) {
      if (promoted && !can_promote(pc)) return reject(std::string("'+") + ch + "' is no piece");
      if (file < 0) return reject("rank " + std::to_string(rank + 1) + " has more than 9 squares");
      tmp.put_piece(make_square(file, rank), promoted ? pc + PROMOTE : pc);
      promoted = false;
      --file;
    } else {
      return reject(std::string("unknown character '") + ch + "' on the board");
    }
  }
  if (rank != 8 || file != -1) return reject("the board does not have 9 ranks of 9 squares");

  // Side to move: "b" or "w"; a missing side means Black.
  in.skip_blanks();
  if (in.pos < sfen.size()) {
    const char side = sfen[in.pos++];
    if ((side != 'b' && side != 'w') || !in.at_blank_or_end())
      return reject("the side to move must be b or w");
    tmp.side_to_move_ = side == 'w' ? White : Black;
  }

  // Hands: "-" or counts and letters; a count of 0 or 1 means one piece.
  in.skip_blanks();
  if (in.pos < sfen.size() && sfen[in.pos] == '-') {
    ++in.pos;
  } else {
    int count = 0;
    for (; !in.at_blank_or_end(); ++in.pos) {
      const char ch = sfen[in.pos];
      if (ch >= '0' && ch <= '9') {
        count = count * 10 + (ch - '0');
        if (count > 18) return reject("too many pieces of one kind in hand");
        continue;
      }
      const Piece pc = piece_of_letter(ch);
      if (!pc) return reject(std::string("unknown character '") + ch + "' in the hands");
      const PieceType t = type_of(pc);
      if (t == KING) return reject("a king in hand");
      Hand& h     = tmp.hand_[color_of(pc)];
      const int n = hand_count(h, t) + (count > 1 ? count : 1);
      if (n > hand_max_count[t]) return reject("too many pieces of one kind in hand");
      h += hand_unit[t] * uint32_t(n - hand_count(h, t));
      count = 0;
    }
  }

  // Move number; absent or not a number leaves 0, and the rest of the text is ignored.
  in.skip_blanks();
  int ply = 0;
  for (; in.pos < sfen.size() && std::isdigit(static_cast<unsigned char>(sfen[in.pos])); ++in.pos)
    ply = ply < 100000000 ? ply * 10 + (sfen[in.pos] - '0') : ply;
  tmp.game_ply_ = ply;

  // Whole-position rules.
  tmp.update_composites();
  for (Color c : {Black, White}) {
    const Bitboard kings = tmp.pieces(c, KING);
    if (kings.more_than_one())
      return reject(std::string("more than one ") + ColorNames[c] + " king");
    tmp.king_square_[c] = kings ? kings.lsb() : SQ_NONE;
    for (int f = 0; f < 9; ++f)
      if ((tmp.pieces(c, PAWN) & FILE_BB[f]).more_than_one())
        return reject(std::string("two ") + ColorNames[c] + " pawns on file " +
                      std::to_string(f + 1));
  }
  for (Square sq = 0; sq < 81; ++sq)
    if (is_dead_piece(tmp.board_[sq], sq))
      return reject("a piece that can never move on " + square_name(sq));
  for (PieceType t = PAWN; t <= GOLD; ++t) {
    int total = hand_count(tmp.hand_[Black], t) + hand_count(tmp.hand_[White], t);
    for (Square sq = 0; sq < 81; ++sq) total += tmp.board_[sq] && hand_type_of(tmp.board_[sq]) == t;
    if (total > hand_max_count[t]) return reject("more pieces of one kind than the game has");
  }
  const Color them = ~tmp.side_to_move_;
  if (tmp.attackers_of_square(tmp.side_to_move_, tmp.king_square_[them]))
    return reject("the side not to move is in check");

  // Accepted: only now do the position and st change.
  std::memcpy(by_color_, tmp.by_color_, sizeof by_color_);
  std::memcpy(by_type_, tmp.by_type_, sizeof by_type_);
  std::memcpy(board_, tmp.board_, sizeof board_);
  std::memcpy(hand_, tmp.hand_, sizeof hand_);
  std::memcpy(king_square_, tmp.king_square_, sizeof king_square_);
  side_to_move_ = tmp.side_to_move_;
  game_ply_     = tmp.game_ply_;
  thread_       = th;
  *st           = PositionState{};
  st_           = st;
  derive_state(st);
  st->material = Eval::material_from_scratch(*this);
  return true;
}

void Position::derive_state(PositionState* st) const {
  const Color us = side_to_move_;
  st->checkers   = attackers_of_square(~us, king_square_[us]);
  update_check_info(st);
  HashKey board_key = us == Black ? zero_key : side_key;
  for (Square sq : by_type_[0]) board_key += piece_square_keys[sq][board_[sq]];
  st->board_key    = board_key;
  HashKey hand_key = zero_key;
  for (PieceType t = PAWN; t <= GOLD; ++t)
    hand_key += hand_piece_keys[Black][t] * HashKey(hand_count(hand_[Black], t)) +
                hand_piece_keys[White][t] * HashKey(hand_count(hand_[White], t));
  st->hand_key = hand_key;
  st->hand     = hand_[us];
}

// ---------------------------------------------------------------- SFEN writing and print

std::string Position::to_sfen() const {
  std::ostringstream os;
  for (int r = 0; r < 9; ++r) {
    int empty = 0;
    for (int f = 8; f >= 0; --f) {
      const Piece pc = board_[make_square(f, r)];
      if (!pc) {
        ++empty;
        continue;
      }
      if (empty) os << empty;
      empty = 0;
      write_piece(os, pc);
    }
    if (empty) os << empty;
    if (r < 8) os << '/';
  }
  os << (side_to_move_ == White ? " w " : " b ");
  bool any = false;
  for (Color c : {Black, White})
    for (PieceType t : {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN}) {
      const int n = hand_count(hand_[c], t);
      if (!n) continue;
      any = true;
      if (n >= 2) os << n;
      os << PieceToCharBW[make_piece(c, t)];
    }
  os << (any ? " " : "- ") << game_ply_;
  return os.str();
}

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
    update_composites();
    new_state->checkers = gives_check ? SquareBB[to] : ZERO_BB;
  } else {
    const Square from = move_from(m);
    const Piece p0    = board_[from];
    if (is_promotion(m)) delta = Eval::ProDiffPieceValue[p0];
    const Piece cap = board_[to];
    if (cap) {
      hand_[Us] += hand_unit[hand_type_of(cap)];
      remove_piece(to, cap);
      k -= piece_square_keys[to][cap];
      h += hand_piece_keys[Us][hand_type_of(cap)];
      delta += Eval::CapturePieceValue[cap];
    }
    new_state->captured = cap;
    remove_piece(from, p0);
    put_piece(to, pc);
    if (type_of(p0) == KING) king_square_[Us] = to;
    k += piece_square_keys[to][pc] - piece_square_keys[from][p0];
    update_composites();

    if (gives_check) {
      Bitboard checkers = SquareBB[to] & old->checking_squares[type_of(pc)];
      const Square eksq = king_square_[Them];
      const uint8_t dir = Effect8::direc_table[from][eksq];
      if (old->king_line_blockers[Them].test(from) && dir != Effect8::direc_table[to][eksq]) {
        // The slider behind from along the line to the king is the only piece of ours it meets.
        const Bitboard& occ = by_type_[0];
        Bitboard line;
        switch (dir) {
          case 4:
          case 32:
            line = bishop_effect_diagonal(1, from, occ);
            break;
          case 2:
          case 64:
            line = rook_rank_effect(from, occ);
            break;
          case 1:
          case 128:
            line = bishop_effect_diagonal(0, from, occ);
            break;
          default:
            line = rook_file_effect(from, occ);
            break;
        }
        checkers |= line & by_color_[Us];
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
  update_check_info(new_state);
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
    remove_piece(to, pc);
    if (cap) {
      put_piece(to, cap);
      hand_[C] -= hand_unit[hand_type_of(cap)];
    }
    put_piece(from, p0);
    if (type_of(p0) == KING) king_square_[C] = from;
  }
  update_composites();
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
  if (side_to_move_ == Black)
    unmake_move<White>(m);
  else
    unmake_move<Black>(m);
}

void Position::make_null_move(PositionState* new_state) {
  // A pass in check would leave the king capturable and corrupt the check state.
  assert(!in_check());
  *new_state          = *st_;
  new_state->previous = st_;
  st_                 = new_state;
  new_state->board_key ^= side_key;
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
