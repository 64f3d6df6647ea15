#include "search/see.h"

#include "board/bitboard.h"
#include "board/evaluate.h"

namespace {

// Capturing classes, least valuable first; the gold-likes fight as one class.
constexpr int capture_order[] = {PAWN,   LANCE, KNIGHT, SILVER, GOLDS,
                                 BISHOP, ROOK,  HORSE,  DRAGON, KING};

// Does a piece of `them` attack sq through occ? Most moves the searches test reach squares
// that the other side does not attack at all: that answer comes before the full exchange's
// attacker set, and a slider's attack is worked out only when one stands on its line.
bool attacked_by(const Position& pos, Color them, Square sq, const Bitboard& occ) {
  const Color us        = ~them;
  const Bitboard theirs = pos.by_color(them) & occ;
  const Bitboard steps  = (pos.by_type(PAWN) & PawnEffectBB[sq][us]) |
                         (pos.by_type(KNIGHT) & KnightEffectBB[sq][us]) |
                         (pos.by_type(SILVER_HDK) & SilverEffectBB[sq][us]) |
                         (pos.by_type(GOLDS_HDK) & GoldEffectBB[sq][us]);
  if (theirs & steps) return true;
  const Bitboard on_rook_lines = theirs & ((pos.by_type(ROOK_DRAGON) & RookStepEffectBB[sq]) |
                                           (pos.by_type(LANCE) & LanceStepEffectBB[sq][us]));
  if (on_rook_lines && (on_rook_lines & rook_effect(sq, occ))) return true;
  const Bitboard on_diagonals = theirs & pos.by_type(BISHOP_HORSE) & BishopStepEffectBB[sq];
  return on_diagonals && (on_diagonals & bishop_effect(sq, occ));
}

}  // namespace

bool see_at_least(const Position& pos, Move m, Value threshold) {
  const Square to        = move_to(m);
  const bool drop        = is_drop(m);
  const Square from      = drop ? SQ_NONE : move_from(m);
  const PieceType moving = drop ? move_dropped_type(m) : type_of(pos.piece_on(from));

  int balance = Eval::CapturePieceValue[pos.piece_on(to)] - threshold;
  if (balance < 0) return false;
  balance -= Eval::CapturePieceValue[moving];
  if (balance >= 0) return true;

  const Color mover = color_of(moved_piece_after(m));
  Bitboard occ      = pos.pieces() ^ SquareBB[to];
  if (!drop) occ ^= SquareBB[from];
  if (!attacked_by(pos, ~mover, to, occ)) return true;
  Bitboard attackers = pos.attackers_of_square_both(to, occ) & occ;

  // The sliders that could be uncovered behind a capturer, by the line they attack along.
  const Bitboard lances =
      pos.by_type(LANCE) & ((pos.by_color(Black) & LanceStepEffectBB[to][White]) |
                            (pos.by_color(White) & LanceStepEffectBB[to][Black]));
  const Bitboard rook_lines   = pos.by_type(ROOK_DRAGON) | lances;
  const Bitboard bishop_lines = pos.by_type(BISHOP_HORSE);

  const PositionState* st = pos.state();
  Color stm               = ~mover;
  bool king_captured_last = false;
  for (;;) {
    Bitboard candidates = attackers & pos.by_color(stm);
    // A piece pinned to its king stays out while its pinner is still on the board; the
    // pinner on the destination has been captured already (it is off the occupancy).
    if (st->pinners[stm] & occ) candidates = candidates.and_not(st->king_line_blockers[stm]);
    if (candidates.empty()) break;

    int cls = 0;
    Bitboard pick;
    for (;; ++cls) {
      pick = candidates & pos.by_type(capture_order[cls]);
      if (pick) break;
    }
    const Square sq    = pick.lsb();
    king_captured_last = capture_order[cls] == KING;
    if (!king_captured_last) {
      occ ^= SquareBB[sq];
      if (file_of(sq) == file_of(to) || rank_of(sq) == rank_of(to))
        attackers |= rook_effect(to, occ) & rook_lines;
      else if (Effect8::direc_table[sq][to])
        attackers |= bishop_effect(to, occ) & bishop_lines;
      attackers &= occ;
    }
    // -balance - 1: a strictly positive gain becomes a balance of at least 0, so the side
    // stops as soon as its last capture is safe whatever follows.
    balance = -balance - 1 - Eval::CapturePieceValue[pos.piece_on(sq)];
    stm     = ~stm;
    if (balance >= 0) break;
  }
  // A king that took into a still attacked square made an illegal capture.
  if (king_captured_last && (attackers & pos.by_color(stm))) stm = ~stm;
  return stm != mover;
}
