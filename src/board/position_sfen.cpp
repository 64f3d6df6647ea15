// SFEN text in and out. Text from outside (the USI "position" command) is
// checked in full before the position changes: nothing malformed can place a
// piece off the board or leave a position the generators cannot handle.
#include <cctype>
#include <cstring>
#include <sstream>

#include "board/evaluate.h"
#include "board/position.h"

namespace {

// Index of a letter in PieceToCharBW (first occurrence), or 0 when it is none.
Piece piece_of_letter(char ch) {
  if (ch == ' ' || ch == '\0') return NO_PIECE;
  const char* p = std::strchr(PieceToCharBW, ch);
  return p ? Piece(p - PieceToCharBW) : NO_PIECE;
}

const char* const ColorNames[2] = {"black", "white"};

std::string square_name(Square sq) { return {char('1' + file_of[sq]), char('a' + rank_of[sq])}; }

std::string rank_name(int rank) { return "rank " + std::to_string(rank + 1); }

// A piece that could never move again from sq (it would have had to promote).
bool is_dead_piece(Piece pc, Square sq) {
  const int rr       = relative_rank(color_of(pc), sq);
  const PieceType pt = type_of(pc);
  return ((pt == PAWN || pt == LANCE) && rr == 0) || (pt == KNIGHT && rr <= 1);
}

}  // namespace

// Reads one SFEN text into a fresh position, part by part; the first fault ends it.
struct SfenParser {
  const std::string& text;
  Position& pos;
  size_t at = 0;
  std::string why;

  bool fail(const std::string& reason) {
    why = reason;
    return false;
  }
  bool blank_or_end() const {
    return at >= text.size() || std::isspace(static_cast<unsigned char>(text[at]));
  }
  void skip_blanks() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  }

  // Nine ranks of nine squares, file 9 first; "+" only before P L N S B R.
  bool board() {
    skip_blanks();
    int rank = 0, file = 8;
    bool promoted = false;
    for (; !blank_or_end(); ++at) {
      const char ch  = text[at];
      const Piece pc = piece_of_letter(ch);
      if (promoted && !pc) return fail("'+' must precede a piece letter");
      if (ch >= '1' && ch <= '9') {
        file -= ch - '0';
        if (file < -1) return fail(rank_name(rank) + " has more than 9 squares");
      } else if (ch == '/') {
        if (file != -1) return fail(rank_name(rank) + " does not have 9 squares");
        if (++rank > 8) return fail("more than 9 ranks");
        file = 8;
      } else if (ch == '+') {
        promoted = true;
      } else if (pc) {
        if (promoted && !can_promote(pc)) return fail(std::string("'+") + ch + "' is no piece");
        if (file < 0) return fail(rank_name(rank) + " has more than 9 squares");
        pos.put_piece(make_square(file, rank), promoted ? pc + PROMOTE : pc);
        promoted = false;
        --file;
      } else {
        return fail(std::string("unknown character '") + ch + "' on the board");
      }
    }
    if (rank != 8 || file != -1) return fail("the board does not have 9 ranks of 9 squares");
    return true;
  }

  // "b" or "w"; a text that ends after the board means Black.
  bool side() {
    skip_blanks();
    if (at >= text.size()) return true;
    const char ch = text[at++];
    if ((ch != 'b' && ch != 'w') || !blank_or_end()) return fail("the side to move must be b or w");
    pos.side_to_move_ = ch == 'w' ? White : Black;
    return true;
  }

  // "-", or counts and letters; a count of 0 or 1 means one piece.
  bool hands() {
    skip_blanks();
    if (at < text.size() && text[at] == '-') {
      ++at;
      return blank_or_end() || fail("an empty hand is a lone '-'");
    }
    int count = 0;
    for (; !blank_or_end(); ++at) {
      const char ch = text[at];
      if (ch >= '0' && ch <= '9') {
        count = count * 10 + (ch - '0');
        if (count > 18) return fail("too many pieces of one kind in hand");
        continue;
      }
      const Piece pc = piece_of_letter(ch);
      if (!pc) return fail(std::string("unknown character '") + ch + "' in the hands");
      const PieceType t = type_of(pc);
      if (t == KING) return fail("a king in hand");
      Hand& h         = pos.hand_[color_of(pc)];
      const int added = count > 1 ? count : 1;
      if (hand_count(h, t) + added > hand_max_count[t])
        return fail("too many pieces of one kind in hand");
      h += hand_unit[t] * uint32_t(added);
      count = 0;
    }
    return true;
  }

  // Absent or not a number leaves 0; the rest of the text is not the reader's.
  void move_number() {
    skip_blanks();
    int ply = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
      ply = ply < 100000000 ? ply * 10 + (text[at] - '0') : ply;
    pos.game_ply_ = ply;
  }

  // Rules of the whole position; also fixes the king squares.
  bool rules() {
    pos.update_composites();
    for (Color c : {Black, White}) {
      const Bitboard kings = pos.pieces(c, KING);
      if (kings.more_than_one())
        return fail(std::string("more than one ") + ColorNames[c] + " king");
      pos.king_square_[c] = kings ? kings.lsb() : SQ_NONE;
      for (int f = 0; f < 9; ++f)
        if ((pos.pieces(c, PAWN) & FILE_BB[f]).more_than_one())
          return fail(std::string("two ") + ColorNames[c] + " pawns on file " +
                      std::to_string(f + 1));
    }
    for (Square sq = 0; sq < SQUARE_NB; ++sq)
      if (is_dead_piece(pos.board_[sq], sq))
        return fail("a piece that can never move on " + square_name(sq));
    // The generators' fixed-size move lists rely on the standard set of pieces.
    for (PieceType t = PAWN; t <= GOLD; ++t) {
      int total = hand_count(pos.hand_[Black], t) + hand_count(pos.hand_[White], t);
      for (Square sq = 0; sq < SQUARE_NB; ++sq)
        total += pos.board_[sq] && hand_type_of(pos.board_[sq]) == t;
      if (total > hand_max_count[t]) return fail("more pieces of one kind than the game has");
    }
    const Color us = pos.side_to_move_;
    if (pos.attackers_of_square(us, pos.king_square_[~us]))
      return fail("the side not to move is in check");
    return true;
  }

  bool parse() {
    if (!board() || !side() || !hands()) return false;
    move_number();
    return rules();
  }
};

bool Position::set_from_sfen(const std::string& sfen, PositionState* st, NodeCounter* th,
                             std::string* error) {
  Position tmp;
  SfenParser parser{sfen, tmp, 0, {}};
  if (!parser.parse()) {
    if (error) *error = "invalid sfen (" + parser.why + "): " + sfen;
    return false;
  }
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
