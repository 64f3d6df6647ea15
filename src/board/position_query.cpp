// Position questions off the hottest path: exchange attackers, pins for the
// mate detector, pawn-drop mate, Move16 completion, pseudo-legality,
// repetition and the entering-king declaration.
#include <algorithm>

#include "board/movegen.h"
#include "board/position.h"

// Looks outward from sq with the opposite colour's step tables: a piece of c attacks sq when the
// same piece of the other colour on sq would reach it. King, horse and dragon sit in both the
// silver and the gold composite, which together cover all eight neighbours. The result is not
// masked with occ, so a caller that removes pieces from occ must mask them out itself.
Bitboard Position::attackers_of_square_both(Square sq, const Bitboard& occ) const {
  // One rook effect serves rooks, dragons and the lances of both colours; the lance step table
  // then keeps the forward half of the file.
  const Bitboard rook = rook_effect(sq, occ);
  auto steps          = [&](Color c) {
    const Color t = ~c;
    return by_color_[c] &
           ((by_type_[PAWN] & PawnEffectBB[sq][t]) | (by_type_[KNIGHT] & KnightEffectBB[sq][t]) |
            (by_type_[SILVER_HDK] & SilverEffectBB[sq][t]) |
            (by_type_[GOLDS_HDK] & GoldEffectBB[sq][t]) |
            (by_type_[LANCE] & LanceStepEffectBB[sq][t] & rook));
  };
  return steps(Black) | steps(White) | (by_type_[BISHOP_HORSE] & bishop_effect(sq, occ)) |
         (by_type_[ROOK_DRAGON] & rook);
}

namespace {

// Sliders of `them` on empty-board rays towards king square k of `us`.
Bitboard snipers_towards(const Position& pos, Color us, Square k) {
  const Color them = ~us;
  // Occupancy is ignored here; the callers count the pieces in between. A lance is found by
  // looking forward from k as a lance of us would.
  return pos.by_color(them) & ((pos.by_type(ROOK_DRAGON) & RookStepEffectBB[k]) |
                               (pos.by_type(BISHOP_HORSE) & BishopStepEffectBB[k]) |
                               (pos.by_type(LANCE) & LanceStepEffectBB[k][us]));
}

}  // namespace

// Finds the pieces of c that would be pinned if s were empty. With s and one piece of c between
// king and slider nothing is pinned now, but vacating s leaves a lone blocker, which is returned.
// A slider standing on s itself is left out.
Bitboard Position::pinned_with_vacated(Color c, Square s) const {
  const Square k     = king_square_[c];
  const Bitboard occ = by_type_[0].and_not(SquareBB[s]);
  Bitboard pinned;
  for (Square sniper : snipers_towards(*this, c, k).and_not(SquareBB[s])) {
    const Bitboard b = between_bb(k, sniper) & occ;
    if (!b.more_than_one()) pinned |= b & by_color_[c];
  }
  return pinned;
}

// The same test with a piece carried from one square to the other. by_color_ still shows the board
// before the move, so a piece arriving on an empty square blocks lines without being returned.
Bitboard Position::pinned_after_move(Color c, Square from, Square to) const {
  const Square k     = king_square_[c];
  const Bitboard occ = by_type_[0].and_not(SquareBB[from]) | SquareBB[to];
  Bitboard pinned;
  for (Square sniper : snipers_towards(*this, c, k).and_not(SquareBB[from])) {
    const Bitboard b = between_bb(k, sniper) & occ;
    if (!b.more_than_one()) pinned |= b & by_color_[c];
  }
  return pinned;
}

// King, pawns and lances are left out. With sq in front of the king of c, a pawn of c would have
// to stand on the king's own square to reach it, and a lance would have to pass through it.
Bitboard Position::pawn_drop_capturers(Color c, Square sq) const {
  const Color t       = ~c;
  const Bitboard& occ = by_type_[0];
  const Bitboard hd   = KingEffectBB[sq] & (by_type_[HORSE] | by_type_[DRAGON]);
  return by_color_[c] & ((by_type_[KNIGHT] & KnightEffectBB[sq][t]) |
                         (SilverEffectBB[sq][t] & (by_type_[SILVER] | hd)) |
                         (GoldEffectBB[sq][t] & (by_type_[GOLDS] | hd)) |
                         (by_type_[BISHOP_HORSE] & bishop_effect(sq, occ)) |
                         (by_type_[ROOK_DRAGON] & rook_effect(sq, occ)));
}

bool Position::pawn_drop_not_mate(Square sq) const {
  const Color us = side_to_move_, them = ~us;
  const Square eksq   = king_square_[them];
  const Bitboard& occ = by_type_[0];
  // The king can take the pawn.
  if (attackers_of_square(us, sq, occ).empty()) return true;
  // Another piece can take it without leaving a pin; a blocker on the king's
  // own file stays on its line when it captures on that file.
  const Bitboard free_to_move =
      FILE_BB[file_of[sq]] | ALL_BB.and_not(st_->king_line_blockers[them]);
  if (pawn_drop_capturers(them, sq) & free_to_move) return true;
  // The king escapes. It stays on eksq in occ': nothing of ours aims through it,
  // as them is not in check before the drop.
  const Bitboard escapes   = KingEffectBB[eksq].and_not(by_color_[them]).and_not(SquareBB[sq]);
  // The dropped pawn can cut one of our own sliders off from an escape square, so it has to be on
  // the board for this test.
  const Bitboard occ_after = occ | SquareBB[sq];
  for (Square e : escapes)
    if (attackers_of_square(us, e, occ_after).empty()) return true;
  return false;
}

bool Position::is_mated() const {
  MoveList list;
  return MoveGen::generate_legal(*this, list.moves) == list.moves;
}

// The upper 16 bits receive the piece as it stands after the move. An empty from square is not
// refused here; is_pseudo_legal_move turns such a move down.
Move Position::move_from_move16(Move16 m16) const {
  const Move m = m16;
  // A stored word may hold any bits: squares past 80 and drop types past 7 give no move.
  if (move_to(m) >= SQUARE_NB) return move_none;
  if (is_drop(m)) {
    const PieceType t = move_dropped_type(m);
    if (t < PAWN || t > GOLD) return move_none;
    return m | Move(make_piece(side_to_move_, t)) << 16;
  }
  const Square from = move_from(m);
  if (from >= SQUARE_NB) return move_none;
  return m | Move(board_[from] + (is_promotion(m) ? PROMOTE : 0)) << 16;
}

ENGINE_NOINLINE bool Position::drop_pseudo_legal(Move m) const {
  const Color us           = side_to_move_;
  const Square to          = move_to(m);
  const Bitboard& checkers = st_->checkers;
  const int to_rank        = relative_rank(us, to);
  const PieceType t        = move_dropped_type(m);
  if (is_promotion(m) || t < PAWN || t > GOLD) return false;
  if ((m >> 16) != Move(make_piece(us, t)) || board_[to] != NO_PIECE) return false;
  if (!hand_exists(hand_[us], t)) return false;
  // A dropped piece must be able to move again.
  if ((t == PAWN || t == LANCE) && to_rank == 0) return false;
  if (t == KNIGHT && to_rank <= 1) return false;
  if (checkers) {
    if (checkers.more_than_one() || !between_bb(checkers.lsb(), king_square_[us]).test(to))
      return false;
  }
  if (t == PAWN) {
    if (pieces(us, PAWN) & FILE_BB[file_of[to]]) return false;
    if (PawnEffectBB[to][us].test(king_square_[~us]) && !pawn_drop_not_mate(to)) return false;
  }
  return true;
}

template <bool All>
bool Position::pseudo_legal(Move m) const {
  const Color us  = side_to_move_;
  const Square to = move_to(m);
  if (to >= SQUARE_NB) return false;
  if (is_drop(m)) return drop_pseudo_legal(m);
  const Bitboard& checkers = st_->checkers;
  const Square ksq         = king_square_[us];
  const int to_rank        = relative_rank(us, to);

  const Square from = move_from(m);
  if (from >= SQUARE_NB) return false;
  const Piece pc = board_[from];
  if (pc == NO_PIECE || color_of(pc) != us) return false;
  // The cheap word comparison first: most refused moves fail it.
  if ((m >> 16) != Move(is_promotion(m) ? pc + PROMOTE : pc)) return false;
  if (by_color_[us].test(to) || !piece_reaches(pc, from, to, by_type_[0])) return false;
  const PieceType pt = type_of(pc);
  auto in_zone       = [&] { return EnemyField[us].test(from) || EnemyField[us].test(to); };
  if (is_promotion(m)) {
    if (!can_promote(pc) || !in_zone()) return false;
  } else {
    // Where a piece may stay unpromoted: where it can move again, and for the normal
    // generators not where they always promote (pawn, bishop, rook in the zone, lance
    // on the second rank).
    switch (pt) {
      case PAWN:
        if (All ? to_rank == 0 : EnemyField[us].test(to)) return false;
        break;
      case LANCE:
        if (All ? to_rank == 0 : to_rank <= 1) return false;
        break;
      case KNIGHT:
        if (to_rank <= 1) return false;
        break;
      case BISHOP:
      case ROOK:
        if (!All && in_zone()) return false;
        break;
      default:
        break;
    }
  }
  // The king's own safety is the legality test's question.
  if (pt == KING || !checkers) return true;
  if (checkers.more_than_one()) return false;
  const Square checker = checkers.lsb();
  return to == checker || between_bb(checker, ksq).test(to);
}

template bool Position::pseudo_legal<false>(Move) const;
template bool Position::pseudo_legal<true>(Move) const;

RepetitionState Position::repetition_state(int max_plies) const {
  const int n = std::min(st_->plies_since_null_move, max_plies);
  if (n < 4) return rep_none;
  const Color us = side_to_move_;
  // The records of the last plies_since_null_move plies all exist.
  const PositionState* p = st_->previous->previous;
  for (int i = 4; i <= n; i += 2) {
    p = p->previous->previous;
    if (p->board_key != st_->board_key) continue;
    if (p->hand == st_->hand) {
      if (st_->checking_run[us] >= i) return rep_lose;
      if (st_->checking_run[~us] >= i) return rep_win;
      return rep_draw;
    }
    if (hand_dominates(st_->hand, p->hand)) return rep_sup;
    if (hand_dominates(p->hand, st_->hand)) return rep_inf;
  }
  return rep_none;
}

Move Position::declaration_in_camp(int entering_king_rule) const {
  const Color us = side_to_move_, them = ~us;
  const Square ksq = king_square_[us];

  if (entering_king_rule == EKR_TRY) {
    const Square target = us == Black ? 36 : 44;
    if (!KingEffectBB[ksq].test(target) || by_color_[us].test(target)) return move_none;
    if (attackers_of_square(them, target, by_type_[0].and_not(SquareBB[ksq]))) return move_none;
    return Move(ksq) << 7 | Move(target);
  }

  const Bitboard& zone = EnemyField[us];
  if (in_check()) return move_none;
  const Bitboard ours_in_zone = by_color_[us] & zone;
  const int n                 = ours_in_zone.popcount();
  if (n < 11) return move_none;
  const Hand h = hand_[us];
  const int big_in_zone =
      (ours_in_zone & (by_type_[BISHOP_HORSE] | by_type_[ROOK_DRAGON])).popcount();
  const int points = n - 1 + 4 * big_in_zone + hand_count(h, PAWN) + hand_count(h, LANCE) +
                     hand_count(h, KNIGHT) + hand_count(h, SILVER) + hand_count(h, GOLD) +
                     5 * (hand_count(h, BISHOP) + hand_count(h, ROOK));
  const int threshold = entering_king_rule == EKR_CSA27 ? (us == Black ? 28 : 27) : 31;
  return points >= threshold ? move_win : move_none;
}
