#include "search/see.h"

#include "board/bitboard.h"
#include "board/evaluate.h"

namespace {

// Does a piece of `them` attack sq through occ? Most moves the searches test reach squares
// that the other side does not attack at all: that answer comes before any exchange is
// played out. The one-step movers and knights are tested together, in one branch, as their
// origins share the square's record; a slider's attack is worked out only when one stands
// on its line.
bool attacked_by(const Position& pos, Color them, Square sq, const Bitboard& occ) {
  const AttackOrigins& o = AttackOriginsBB[sq][~them];
  const Bitboard theirs  = pos.by_color(them) & occ;
  const Bitboard steps   = (pos.by_type(PAWN) & o.pawn) | (pos.by_type(SILVER_HDK) & o.silver) |
                         (pos.by_type(GOLDS_HDK) & o.gold) | (pos.by_type(KNIGHT) & o.knight);
  if (theirs & steps) return true;
  const Bitboard on_rook_lines =
      theirs & ((pos.by_type(ROOK_DRAGON) & o.rook_lines) | (pos.by_type(LANCE) & o.lance));
  if (on_rook_lines) {
    // The rank is looked along only when a rook stands on it: most stand on the file, and the
    // rank table's lines are the ones most often out of the cache.
    const Bitboard rank = rank_bb(rank_of[sq]);
    if (on_rook_lines.and_not(rank) & rook_file_effect(sq, occ)) return true;
    if ((on_rook_lines & rank) && (on_rook_lines & rook_rank_effect(sq, occ))) return true;
  }
  const Bitboard on_diagonals = theirs & pos.by_type(BISHOP_HORSE) & o.diagonals;
  return on_diagonals && (on_diagonals & bishop_effect(sq, occ));
}

// The attackers of sq through occ among `mine` (pieces of one side on the board; o is sq's
// record for the other side) of the exchange's cheapest class: pawns, lances, knights,
// silvers, the gold-likes, bishops, rooks, horses, dragons, the king. Each capture of the exchange
// looks no further than the first class that has an attacker, at the one-step classes only when a
// piece stands next to sq, and along a slider's line only when one of the class stands on it: the
// usual exchange of one or two captures never finds every attacker of both sides, and the pieces
// uncovered behind a capturer need no bookkeeping. cls receives the class; the set is empty when
// nothing attacks. Inlined into the exchange loop, whose every step calls it.
ENGINE_FORCE_INLINE Bitboard cheapest_attackers(const Position& pos, const AttackOrigins& o,
                                                Square sq, const Bitboard& occ,
                                                const Bitboard& mine, PieceType& cls) {
  const Bitboard adjacent = mine & o.adjacent;
  Bitboard b;
  if (adjacent && (b = adjacent & pos.by_type(PAWN) & o.pawn)) return cls = PAWN, b;
  if ((b = mine & pos.by_type(LANCE) & o.lance) && (b &= rook_file_effect(sq, occ)))
    return cls = LANCE, b;
  if ((b = mine & pos.by_type(KNIGHT) & o.knight)) return cls = KNIGHT, b;
  if (adjacent) {
    if ((b = adjacent & pos.by_type(SILVER) & o.silver)) return cls = SILVER, b;
    if ((b = adjacent & pos.by_type(GOLDS) & o.gold)) return cls = GOLDS, b;
  }

  Bitboard diagonal = mine & pos.by_type(BISHOP_HORSE) & o.diagonals;
  if (diagonal) diagonal &= bishop_effect(sq, occ);
  if ((b = diagonal & pos.by_type(BISHOP))) return cls = BISHOP, b;
  Bitboard straight = mine & pos.by_type(ROOK_DRAGON) & o.rook_lines;
  if (straight) straight &= rook_effect(sq, occ);
  if ((b = straight & pos.by_type(ROOK))) return cls = ROOK, b;
  if ((b = (diagonal | adjacent) & pos.by_type(HORSE))) return cls = HORSE, b;
  if ((b = (straight | adjacent) & pos.by_type(DRAGON))) return cls = DRAGON, b;
  cls = KING;
  return adjacent & pos.by_type(KING);
}

// The exchange on to once the mover's piece stands there and the other side attacks it;
// balance is the mover's gain over the threshold should that piece be lost. Kept apart from
// the quick answers, so that they pay for none of the registers the exchange needs.
ENGINE_NOINLINE bool exchange_keeps(const Position& pos, Color mover, Square to, Bitboard occ,
                                    int balance) {
  const PositionState* st      = pos.state();
  const AttackOrigins* origins = AttackOriginsBB[to];
  Color stm                    = ~mover;
  bool king_captured_last      = false;
  PieceType cls;
  for (;;) {
    Bitboard mine = pos.by_color(stm) & occ;
    // A piece pinned to its king stays out while its pinner is still on the board; the
    // pinner on the destination has been captured already (it is off the occupancy).
    if (st->pinners[stm] & occ) mine = mine.and_not(st->king_line_blockers[stm]);
    const Bitboard pick = cheapest_attackers(pos, origins[~stm], to, occ, mine, cls);
    if (pick.empty()) break;

    const Square sq = pick.lsb();
    // The king stays on the occupancy: nothing is uncovered behind it.
    king_captured_last = cls == KING;
    if (!king_captured_last) occ ^= SquareBB[sq];
    // -balance - 1: a strictly positive gain becomes a balance of at least 0, so the side
    // stops as soon as its last capture is safe whatever follows.
    balance = -balance - 1 - Eval::CapturePieceValue[pos.piece_on(sq)];
    stm     = ~stm;
    if (balance >= 0) break;
  }
  // A king that took into a still attacked square made an illegal capture.
  if (king_captured_last &&
      cheapest_attackers(pos, origins[~stm], to, occ, pos.by_color(stm) & occ, cls))
    stm = ~stm;
  return stm != mover;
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
  return !attacked_by(pos, ~mover, to, occ) || exchange_keeps(pos, mover, to, occ, balance);
}
