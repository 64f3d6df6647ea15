// The working values of one mate-in-one call and the tests its phases share.
// Each phase is a member; the phases live in mate1.cpp (drops and contact
// moves of step pieces), mate_contact.cpp (contact moves of sliders and
// lances), mate_distance.cpp and mate_discovered.cpp. Internal to src/mate/.
#pragma once

#include "board/position.h"
#include "mate/mate_queries.h"

namespace Mate {

template <Color Us>
struct MateSearch {
  static constexpr Color Them = ~Us;

  explicit MateSearch(const Position& p)
      : pos(p),
        k(p.king_square(Them)),
        our_hand(p.hand(Us)),
        occ(p.pieces()),
        ours(p.by_color(Us)),
        theirs(p.by_color(Them)),
        pinned(p.state()->king_line_blockers[Them] & theirs),
        candidates(p.state()->king_line_blockers[Them] & ours) {}

  const Position& pos;
  const Square k;  // the defender's king
  const Hand our_hand;
  const Bitboard occ, ours, theirs;
  const Bitboard pinned;      // defender's pieces pinned against its king
  const Bitboard candidates;  // attacker's pieces whose move may uncover a check

  Move16 drops() const;  // only when we hold a piece other than pawns
  Move16 slider_contacts(const Bitboard& near_sliders) const;
  Move16 lance_contacts(const Bitboard& near_lances) const;
  Move16 distance_checks(const Bitboard& open) const;
  Move16 distance_mates(const Bitboard& lanes) const;
  Move16 contact_second() const;
  Move16 double_checks() const;
  Move16 discovered_checks() const;

  static uint8_t dir(Square a, Square s) { return Effect8::direc_table[a][s]; }
  static Move16 board_move(Square from, Square to, bool promote) {
    return Move16(to | from << 7 | (promote ? MOVE_PROMOTE : 0));
  }
  static Move16 drop_move(PieceType pt, Square to) { return Move16(to | pt << 7 | MOVE_DROP); }

  bool can_promote(Square from, Square to) const {
    return EnemyField[Us].test(from) || EnemyField[Us].test(to);
  }
  bool holds_pawns() const { return hand_exists(pos.hand(Them), PAWN); }
  // A defender's pawn on the file of s: a pawn can then not be dropped there.
  bool defender_pawn_on_file(Square s) const {
    return bool(pos.pieces(Them, PAWN) & FILE_BB[file_of[s]]);
  }

  // Our cover of the defender king's neighbours: exact there, whatever it holds elsewhere.
  // Only pieces that reach a neighbour on the empty board are looked at.
  Bitboard step_cover() const {
    const Bitboard(&attackers)[8][2] = NearKingAttackerBB[k];
    Bitboard b                       = pos.pieces(Us, PAWN).template shift_forward<Us>();
    // Golds and silvers reach a neighbour only from where a king does; most often none is there.
    if ((ours & (attackers[KING - 1][Us] | attackers[KNIGHT - 1][Us])).empty()) return b;
    for (Square s : pos.pieces(Us, KNIGHT) & attackers[KNIGHT - 1][Us]) b |= KnightEffectBB[s][Us];
    for (Square s : pos.pieces(Us, SILVER) & attackers[SILVER - 1][Us]) b |= SilverEffectBB[s][Us];
    for (Square s : pos.pieces(Us, GOLDS) & attackers[GOLD - 1][Us]) b |= GoldEffectBB[s][Us];
    for (Square s : pos.pieces(Us, HDK) & attackers[KING - 1][Us]) b |= KingEffectBB[s];
    return b;
  }
  Bitboard slider_cover(const Bitboard& occupied) const {
    const Bitboard(&attackers)[8][2] = NearKingAttackerBB[k];
    Bitboard b;
    for (Square s : pos.pieces(Us, LANCE) & attackers[LANCE - 1][Us])
      b |= lance_effect(Us, s, occupied);
    for (Square s : pos.pieces(Us, BISHOP_HORSE) & attackers[BISHOP - 1][Us])
      b |= bishop_effect(s, occupied);
    for (Square s : pos.pieces(Us, ROOK_DRAGON) & attackers[ROOK - 1][Us])
      b |= rook_effect(s, occupied);
    return b;
  }

  // Our sliders whose empty-board reach touches a neighbour of the king, most often none.
  Bitboard near_sliders() const {
    const Bitboard(&reach)[8][2] = NearKingAttackerBB[k];
    return (pos.pieces(Us, ROOK_DRAGON) & reach[ROOK - 1][Us]) |
           (pos.pieces(Us, BISHOP_HORSE) & reach[BISHOP - 1][Us]) |
           (pos.pieces(Us, HDK) & reach[KING - 1][Us]);
  }
  // Our lances that may move next to the king.
  Bitboard near_lances() const {
    return pos.pieces(Us, LANCE) & MateCheckSourceBB[k][MC_LANCE][Us];
  }

  // The king's empty neighbours that no unpinned gold or silver of the defender guards: a check
  // through a guarded one is blocked there. Guards two steps from the king are left out, as the
  // checker may take one of them; most often no neighbour is left.
  Bitboard open_neighbours() const {
    const Bitboard(&guards)[8][2] = NearKingAttackerBB[k];
    const Bitboard free_guards    = theirs.and_not(pinned | TwoStepsBB[k]);
    Bitboard guarded;
    for (Square s : pos.by_type(GOLDS) & free_guards & guards[GOLD - 1][Them])
      guarded |= GoldEffectBB[s][Them];
    for (Square s : pos.by_type(SILVER) & free_guards & guards[SILVER - 1][Them])
      guarded |= SilverEffectBB[s][Them];
    return KingEffectBB[k].and_not(occ | guarded);
  }

  static constexpr uint8_t front_dir = Us == Black ? 16 : 8;  // from the king towards us
  static bool is_diagonal(uint8_t d) { return d & 0xa5; }
  // We hold a lance, and d leads from the king towards us: one dropped that way checks.
  bool lance_drop(uint8_t d) const { return d == front_dir && hand_exists(our_hand, LANCE); }
  // A slider we hold may be dropped on s2 to check along d from there.
  bool slider_drop(Square s2, uint8_t d) const {
    return !occ.test(s2) && (is_diagonal(d) ? hand_exists(our_hand, BISHOP)
                                            : lance_drop(d) || hand_exists(our_hand, ROOK));
  }
  // Our sliders on the empty-board lines of s2 that could check along d from there, rarely any.
  Bitboard line_movers(Square s2, uint8_t d) const {
    if (is_diagonal(d))
      return (pos.pieces(Us, BISHOP_HORSE) & BishopStepEffectBB[s2]) |
             (pos.pieces(Us, HORSE) & KingEffectBB[s2]);
    Bitboard movers = (pos.pieces(Us, ROOK_DRAGON) & RookStepEffectBB[s2]) |
                      (pos.pieces(Us, DRAGON) & KingEffectBB[s2]);
    if (d == front_dir) movers |= pos.pieces(Us, LANCE) & LanceStepEffectBB[s2][Them];
    return movers;
  }
  // A slider may get to s2, the square beyond the open neighbour n, and none of the defender's
  // answers known before looking closer stops its check through n.
  bool lane_open(Square n) const {
    const Square s2 = StepBeyond[k][n];
    if (s2 == SQ_NONE || ours.test(s2)) return false;
    const uint8_t d = dir(k, n);
    if (!slider_drop(s2, d) && line_movers(s2, d).empty()) return false;
    if (guarded_from_two_steps(n, s2)) return false;
    // The defender could block with a pawn dropped on n unless one of its pawns holds that
    // file, and taking that very pawn on s2 frees the file again.
    if (holds_pawns()) {
      if (!defender_pawn_on_file(n)) return false;
      if (pos.piece_on(s2) == make_piece(Them, PAWN) && file_of[s2] == file_of[n]) return false;
    }
    return true;
  }
  // An unpinned gold or silver two steps from the king guards n, other than one on s2, which
  // the checker takes.
  bool guarded_from_two_steps(Square n, Square s2) const {
    const Bitboard on_ring = TwoStepsBB[k].and_not(pinned | SquareBB[s2]);
    return bool(on_ring & ((pos.pieces(Them, GOLDS) & GoldEffectBB[n][Us]) |
                           (pos.pieces(Them, SILVER) & SilverEffectBB[n][Us])));
  }

  // A move of one of our pinned pieces is legal only along its pin line.
  bool own_pin_ok(Square from, Square to) const {
    if (!pos.state()->king_line_blockers[Us].test(from)) return true;
    const Square b = pos.king_square(Us);
    return dir(from, b) != 0 && dir(from, b) == dir(to, b);
  }

  // No defender's piece of D (each attacking s) other than the king can move
  // to s: each must be pinned (in Q) and off the ray from the king through s.
  bool reach_ok(Square s, const Bitboard& D, const Bitboard& Q) const {
    if (D.empty()) return true;
    if (D.and_not(Q)) return false;
    for (Square d : D)
      if (dir(d, k) != 0 && dir(d, k) == dir(s, k)) return false;
    return true;
  }

  bool capture_ok(Square to, const Bitboard& occupied, const Bitboard& Q) const {
    return reach_ok(to, pos.attackers_of_square(Them, to, occupied).and_not(SquareBB[k]), Q);
  }

  // Another of our pieces covers `to`, so the king cannot take the checker there.
  bool defended(Square from, Square to, const Bitboard& occ_v) const {
    return bool(pos.attackers_of_square(Us, to, occ_v).and_not(SquareBB[from]));
  }

  // A contact check plus an uncovered one cannot be answered by a capture.
  bool double_check_shortcut(Square from, Square to) const {
    return candidates.test(from) && dir(to, k) != dir(from, k);
  }

  enum ContactTests : int { CHECK = 1, DEFENDED = 2, SHORTCUT = 4, ALL = 7 };

  // The sequence of a contact move in one form: gives check, defended, own
  // pin, no flight, the double-check shortcut, the capture test.
  bool contact_mates(Square from, Square to, const Bitboard& avoid, const Bitboard& occ_v,
                     const Bitboard& Q, int tests) const {
    if ((tests & CHECK) && !avoid.test(k)) return false;
    if ((tests & DEFENDED) && !defended(from, to, occ_v)) return false;
    if (!own_pin_ok(from, to)) return false;
    if (pos.king_has_flight(Them, from, to, avoid, occ_v)) return false;
    if ((tests & SHORTCUT) && double_check_shortcut(from, to)) return true;
    return capture_ok(to, occ_v, Q);
  }
};

}  // namespace Mate
