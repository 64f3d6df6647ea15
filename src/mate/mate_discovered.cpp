// Checks that uncover one of our sliders: double checks, where the moving
// piece checks too, and discovered checks, where only the slider does.
#include "mate/mate_search.h"

namespace Mate {

// Tries the candidates in turn: the switch lists the squares from which each piece type would
// itself check, `mates` judges the king's replies, and the first mating move is returned, or 0.
// mate_in_one calls this without first looking at the defender's hand, because no dropped piece
// can stop two checks at once.
template <Color Us>
Move16 MateSearch<Us>::double_checks() const {
  const Bitboard& near             = KingEffectBB[k];
  const Bitboard& zone             = EnemyField[Us];
  // Rows are indexed by piece type less one, and the promoted pawn, lance, knight and silver share
  // the gold row.
  const Bitboard(&attackers)[8][2] = NearKingAttackerBB[k];

  for (Square from : candidates) {
    const Bitboard occ_v = occ.and_not(SquareBB[from]);
    // Only the king can answer a double check, by a flight or by taking the
    // checker next to it.
    auto mates = [&](Square to, const Bitboard& avoid) {
      // A piece that stays on the line between king and slider still shuts the slider in, so the
      // move would be no double check.
      if (dir(from, k) != 0 && dir(to, k) == dir(from, k)) return false;
      return own_pin_ok(from, to) && !pos.king_has_flight_or_capture(Them, from, to, avoid, occ_v);
    };
    // Steps first in their plain form onto `plain` squares, then promoted onto gold squares.
    auto steps = [&](const Bitboard& reach, const Bitboard& plain, const Bitboard(*step)[2],
                     bool promoted_too) -> Move16 {
      // `plain` holds effects taken from the king's square with the defender's colour, which are
      // the squares from which our piece attacks the king: KnightEffectBB[k][Them] is where our
      // knight gives check.
      for (Square to : (reach & plain).and_not(ours))
        if (mates(to, step[to][Us])) return board_move(from, to, false);
      if (promoted_too)
        for (Square to : (reach & GoldEffectBB[k][Them]).and_not(ours))
          if (can_promote(from, to) && mates(to, GoldEffectBB[to][Us]))
            return board_move(from, to, true);
      return 0;
    };
    Move16 m = 0;
    switch (const PieceType pt = type_of(pos.piece_on(from))) {
      case PAWN: {
        // Moving along its file, a pawn off the king's file always leaves the line.
        if (file_of[from] == file_of[k]) break;
        // An unpromoted pawn checks only from the king's own file, which is skipped above, so just
        // the promotion is left. to_bb holds one square at most and may be empty, hence the test
        // before lsb().
        const Bitboard to_bb = PawnEffectBB[from][Us].and_not(ours) & zone;
        if (to_bb && GoldEffectBB[to_bb.lsb()][Us].test(k) && own_pin_ok(from, to_bb.lsb()) &&
            !pos.king_has_flight_or_capture(Them, from, to_bb.lsb(), GoldEffectBB[to_bb.lsb()][Us],
                                            occ_v))
          m = board_move(from, to_bb.lsb(), true);
        break;
      }
      case KNIGHT:
        if (attackers[KNIGHT - 1][Us].test(from))
          m = steps(KnightEffectBB[from][Us], KnightEffectBB[k][Them], KnightEffectBB, true);
        break;
      case SILVER:
        if (attackers[SILVER - 1][Us].test(from))
          m = steps(SilverEffectBB[from][Us], SilverEffectBB[k][Them], SilverEffectBB, true);
        break;
      case GOLD:
      case PRO_PAWN:
      case PRO_LANCE:
      case PRO_KNIGHT:
      case PRO_SILVER:
        if (attackers[GOLD - 1][Us].test(from))
          m = steps(GoldEffectBB[from][Us], GoldEffectBB[k][Them], GoldEffectBB, false);
        break;
      case BISHOP:
      case ROOK: {
        const bool bishop = pt == BISHOP;
        auto slide = [&](Square s) { return bishop ? bishop_effect(s, occ) : rook_effect(s, occ); };
        // Promotion needs `from` or `to` in the zone: from inside it all neighbours of the king
        // count, from outside only those in the zone. They add the promoted piece's one-step
        // checks to the checks along its line.
        const Bitboard promoting = near & (zone.test(from) ? ALL_BB : zone);
        // The target may be far from the king, since blocking one line leaves the other check
        // standing.
        for (Square to : (slide(from) & (slide(k) | promoting)).and_not(ours)) {
          const bool promote  = can_promote(from, to);
          const Bitboard line = bishop ? BishopStepEffectBB[to] : RookStepEffectBB[to];
          if (mates(to, promote ? line | KingEffectBB[to] : line))
            return board_move(from, to, promote);
        }
        break;
      }
      case HORSE:
      case DRAGON: {
        const bool horse = pt == HORSE;
        auto reach       = [&](Square s) {
          return (horse ? bishop_effect(s, occ) : rook_effect(s, occ)) | KingEffectBB[s];
        };
        // Reach works the same in both directions, so the squares reached from both `from` and the
        // king are those where the moved piece gives check.
        for (Square to : (reach(from) & reach(k)).and_not(ours)) {
          const Bitboard line = horse ? BishopStepEffectBB[to] : RookStepEffectBB[to];
          if (mates(to, line | KingEffectBB[to])) return board_move(from, to, false);
        }
        break;
      }
      default:  // lances stay on their line; a king move is no candidate move here
        break;
    }
    if (m) return m;
  }
  return 0;
}

// Called when the defender holds nothing but pawns, so a pawn is the one drop to reckon with. For
// each candidate it lists targets where the moving piece should give no check itself, discards
// moves that let the vacated square be blocked, and leaves flights and the rest of the line to
// `mates`. Returns the first mating move, or 0.
template <Color Us>
Move16 MateSearch<Us>::discovered_checks() const {
  const Bitboard& near = KingEffectBB[k];

  for (Square from : candidates& CheckCandidateKingBB[k]) {
    // A defender's piece that reaches the vacated square could block there;
    // one such piece must be taken by the moving piece, two are too many.
    const Bitboard X = pos.attackers_of_square(Them, from, occ).and_not(SquareBB[k]);
    if (X.more_than_one()) continue;
    const Bitboard M   = X ? X : CheckCandidateKingBB[k].and_not(ours);
    const PieceType pt = type_of(pos.piece_on(from));

    Bitboard targets;
    switch (pt) {
      case KNIGHT:
        // A knight is tried here only with promotion; on other ranks targets stays empty. Squares
        // from which a gold would attack the king are left out, as they would make a double check.
        if (KnightPromotionRanksBB[Us].test(from))
          targets = (KnightEffectBB[from][Us] & M).and_not(GoldEffectBB[k][Them]);
        break;
      case SILVER:
        targets = SilverEffectBB[from][Us] & M;
        break;
      case GOLD:
      case PRO_PAWN:
      case PRO_LANCE:
      case PRO_KNIGHT:
      case PRO_SILVER:
        targets = (GoldEffectBB[from][Us] & M).and_not(GoldEffectBB[k][Them]);
        break;
      case BISHOP:
        targets = bishop_effect(from, occ) & M;
        break;
      case ROOK:
        targets = rook_effect(from, occ) & M;
        break;
      case HORSE:
        // Next to the king a horse or dragon would check by its one-step moves, so those squares
        // are left out.
        targets = (horse_effect(from, occ) & M).and_not(near);
        break;
      case DRAGON:
        targets = (dragon_effect(from, occ) & M).and_not(near);
        break;
      default:  // pawns, lances and the king
        break;
    }

    // A side may not have two unpromoted pawns on one file, so a defender's pawn already there
    // rules out a pawn drop on the vacated square.
    const bool their_pawn_file = holds_pawns() && !defender_pawn_on_file(from);
    for (Square to : targets) {
      if (dir(from, k) != 0 && dir(to, k) == dir(from, k)) continue;
      if (!own_pin_ok(from, to)) continue;
      const bool takes_their_pawn = pos.piece_on(to) == make_piece(Them, PAWN);
      if (their_pawn_file || (takes_their_pawn && file_of[to] == file_of[from])) continue;
      const Bitboard occ2          = occ.and_not(SquareBB[from]) | SquareBB[to];
      const Bitboard Q             = pos.pinned_after_move(Them, from, to);
      // pos is not changed by the trial, so a piece taken on `to` still appears in it and is
      // masked out. The king is masked because its own replies are tested separately.
      const Bitboard not_defenders = SquareBB[k] | SquareBB[to];
      auto unreachable             = [&](Square s) {
        return reach_ok(s, pos.attackers_of_square(Them, s, occ2).and_not(not_defenders), Q);
      };
      if (!unreachable(from)) continue;
      // Without a defender the king could simply take the moved piece.
      if (near.test(to) && !defended(from, to, occ)) continue;

      // The moving piece must not check itself, the king must have no flight,
      // and nothing may block or take along the uncovered line.
      auto mates = [&](const Bitboard& avoid) {
        if (avoid.test(k)) return false;
        // The king is lifted off the board, so that sliders also cover the squares behind it and
        // it cannot retreat along their lines.
        const Bitboard cover = pos.template effects_near_king<Us>(from, occ2.and_not(SquareBB[k]));
        // theirs still includes a piece just taken on `to`; whether the king can recapture there
        // was settled by the `defended` test.
        if (near.and_not(cover | avoid | theirs)) return false;
        // Walks from the king's neighbour out to the slider. With `from` three steps away and the
        // slider five, squares one to four must be closed to blocks and the fifth to capture.
        const int step = StepBeyond[k][from] - from;
        for (Square prev = k, s = k + step; s != SQ_NONE;) {
          if (!unreachable(s)) return false;
          // Pieces are read from the unchanged position, so `from` is passed over and the first
          // other piece is the slider. This returns before the pawn tests, because a drop needs an
          // empty square.
          if (s != from && pos.piece_on(s)) return true;
          if (holds_pawns() && !defender_pawn_on_file(s)) return false;
          if (takes_their_pawn && file_of[s] == file_of[to]) return false;
          const Square next = StepBeyond[prev][s];
          prev              = s;
          s                 = next;
        }
        return false;
      };

      const bool promote = can_promote(from, to);
      switch (pt) {
        case KNIGHT:
          if (mates(GoldEffectBB[to][Us])) return board_move(from, to, true);
          break;
        case SILVER:
          if (promote && mates(GoldEffectBB[to][Us])) return board_move(from, to, true);
          // A plain silver covers other squares than a promoted one, so it may mate where the
          // promotion fails.
          if (mates(SilverEffectBB[to][Us])) return board_move(from, to, false);
          break;
        case BISHOP:
        case ROOK: {
          // Cover is taken with the real blockers after the move, not with the empty-board lines
          // that double_checks uses.
          const Bitboard line = pt == BISHOP ? bishop_effect(to, occ2) : rook_effect(to, occ2);
          if (mates(promote ? line | KingEffectBB[to] : line)) return board_move(from, to, promote);
          break;
        }
        case HORSE:
          if (mates(horse_effect(to, occ2))) return board_move(from, to, false);
          break;
        case DRAGON:
          if (mates(dragon_effect(to, occ2))) return board_move(from, to, false);
          break;
        default:  // gold-likes
          if (mates(GoldEffectBB[to][Us])) return board_move(from, to, false);
          break;
      }
    }
  }
  return 0;
}

// The templates are defined in this source file but called from another, so both colours must be
// instantiated here for the program to link.
template Move16 MateSearch<Black>::double_checks() const;
template Move16 MateSearch<White>::double_checks() const;
template Move16 MateSearch<Black>::discovered_checks() const;
template Move16 MateSearch<White>::discovered_checks() const;

}  // namespace Mate
