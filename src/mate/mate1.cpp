// The detector's entry point in its fixed order of phases, and the phases that
// check next to the king by drops and by moves of gold-likes, silvers, knights
// and pawns.
#include <cassert>

#include "mate/mate_check.h"
#include "mate/mate_search.h"

namespace Mate {

namespace {
constexpr Bitboard no_squares;
}

// ---------------------------------------------------------------- drops

template <Color Us>
Move16 MateSearch<Us>::drops() const {
  const Bitboard& near   = KingEffectBB[k];
  const Bitboard empty   = ALL_BB.and_not(occ);
  const Bitboard gold_sq = GoldEffectBB[k][Them] & empty;
  const Bitboard cover   = step_cover() | slider_cover(occ);

  // Every neighbour the king could flee to must be covered once the piece
  // stands on `to`; S is what the dropped piece itself covers. The piece takes
  // cover away only where it stands in a slider's way, on its own lines.
  auto mates = [&](Square to, const Bitboard& S, bool test_defended) {
    if (test_defended && !cover.test(to)) return false;
    const Bitboard flights = near.and_not(SquareBB[to] | S | theirs);
    if (flights.and_not(cover)) return false;
    const Bitboard occ_to = occ | SquareBB[to];
    for (Square s : flights&(RookStepEffectBB[to] | BishopStepEffectBB[to]))
      if (pos.attackers_of_square(Us, s, occ_to).empty()) return false;
    return capture_ok(to, occ, pinned);
  };

  if (hand_exists(our_hand, ROOK))
    for (Square to : RookStepEffectBB[k] & near & empty)
      if (mates(to, RookStepEffectBB[to], true)) return drop_move(ROOK, to);
  if (hand_exists(our_hand, LANCE))
    for (Square to : PawnEffectBB[k][Them] & empty)
      if (mates(to, LanceStepEffectBB[to][Us], true)) return drop_move(LANCE, to);
  if (hand_exists(our_hand, BISHOP))
    for (Square to : BishopStepEffectBB[k] & near & empty)
      if (mates(to, BishopStepEffectBB[to], true)) return drop_move(BISHOP, to);
  if (hand_exists(our_hand, GOLD)) {
    // With a rook in hand the rook drop behind the king already covered more.
    const Bitboard targets =
        hand_exists(our_hand, ROOK) ? gold_sq.and_not(PawnEffectBB[k][Us]) : gold_sq;
    for (Square to : targets)
      if (mates(to, GoldEffectBB[to][Us], true)) return drop_move(GOLD, to);
  }
  if (hand_exists(our_hand, SILVER) &&
      !(hand_exists(our_hand, GOLD) && hand_exists(our_hand, BISHOP))) {
    // Against a gold in hand a silver adds only the two squares diagonally
    // behind the king, and with a bishop in hand too, nothing.
    Bitboard targets = SilverEffectBB[k][Them] & empty;
    if (hand_exists(our_hand, GOLD)) targets = targets.and_not(GoldEffectBB[k][Them]);
    for (Square to : targets)
      if (mates(to, SilverEffectBB[to][Us], true)) return drop_move(SILVER, to);
  }
  if (hand_exists(our_hand, KNIGHT))
    for (Square to : KnightEffectBB[k][Them] & empty)
      if (mates(to, no_squares, false)) return drop_move(KNIGHT, to);
  return 0;
}

// ---------------------------------------------------------------- contact moves

template <Color Us>
Move16 MateSearch<Us>::contact_second() const {
  const Bitboard& near                   = KingEffectBB[k];
  const Bitboard(&source)[MC_SLOT_NB][2] = MateCheckSourceBB[k];

  for (Square from : pos.pieces(Us, GOLDS) & source[MC_GOLD][Us]) {
    const Bitboard targets = GoldEffectBB[from][Us] & GoldEffectBB[k][Them].and_not(ours);
    if (targets.empty()) continue;
    const Bitboard occ_v = occ.and_not(SquareBB[from]);
    const Bitboard Q     = pos.pinned_with_vacated(Them, from);
    for (Square to : targets)
      if (contact_mates(from, to, GoldEffectBB[to][Us], occ_v, Q, ALL))
        return board_move(from, to, false);
  }
  for (Square from : pos.pieces(Us, SILVER) & source[MC_SILVER][Us]) {
    const Bitboard targets = SilverEffectBB[from][Us] & near.and_not(ours);
    if (targets.empty()) continue;
    const Bitboard occ_v = occ.and_not(SquareBB[from]);
    const Bitboard Q     = pos.pinned_with_vacated(Them, from);
    for (Square to : targets) {
      if (contact_mates(from, to, SilverEffectBB[to][Us], occ_v, Q, ALL))
        return board_move(from, to, false);
      if (can_promote(from, to) && contact_mates(from, to, GoldEffectBB[to][Us], occ_v, Q, ALL))
        return board_move(from, to, true);
    }
  }
  for (Square from : pos.pieces(Us, KNIGHT) & source[MC_KNIGHT][Us]) {
    const Bitboard targets = KnightEffectBB[from][Us].and_not(ours);
    if (targets.empty()) continue;
    const Bitboard occ_v = occ.and_not(SquareBB[from]);
    const Bitboard Q     = pos.pinned_with_vacated(Them, from);
    for (Square to : targets) {
      // The king cannot take a knight, so the plain check needs no defender.
      if (KnightEffectBB[to][Us].test(k)) {
        if (contact_mates(from, to, KnightEffectBB[to][Us], occ_v, Q, SHORTCUT))
          return board_move(from, to, false);
      } else if (can_promote(from, to) &&
                 contact_mates(from, to, GoldEffectBB[to][Us], occ_v, Q, ALL)) {
        return board_move(from, to, true);
      }
    }
  }
  const Bitboard front = PawnEffectBB[k][Them];
  for (Square from : pos.pieces(Us, PAWN) & source[MC_PAWN][Us]) {
    const Square to = front.lsb();
    if (ours.test(to) || EnemyField[Us].test(to)) continue;
    if (contact_mates(from, to, no_squares, occ.and_not(SquareBB[from]), pinned, DEFENDED))
      return board_move(from, to, false);
  }
  for (Square from : pos.pieces(Us, PAWN) & source[MC_PAWN_PROMOTE][Us]) {
    const Square to = PawnEffectBB[from][Us].lsb();
    if (ours.test(to)) continue;
    if (contact_mates(from, to, GoldEffectBB[to][Us], occ.and_not(SquareBB[from]), pinned,
                      CHECK | DEFENDED))
      return board_move(from, to, true);
  }
  return 0;
}

}  // namespace Mate

// ---------------------------------------------------------------- entry

template <Color Us>
Move16 Position::mate_in_one() const {
  constexpr Color Them = ~Us;
  if (king_square_[Them] == SQ_NONE) return 0;
  const Mate::MateSearch<Us> search(*this);
  // A pawn drop may not mate.
  if (hand_[Us] > 0x1f)
    if (Move16 m = search.drops()) return m;
  if (const Bitboard sliders = search.near_sliders())
    if (Move16 m = search.slider_contacts(sliders)) return m;
  if (const Bitboard lances = search.near_lances())
    if (Move16 m = search.lance_contacts(lances)) return m;
  // Any drop but a pawn could block a distance check.
  if (hand_[Them] < 0x20)
    if (const Bitboard open = search.open_neighbours())
      if (Move16 m = search.distance_checks(open)) return m;
  // Most often none of our pieces stands close enough for the step pieces' contact checks.
  if (const Bitboard close = search.ours & MateCheckSourceBB[search.k][MC_UNION][Us])
    if (close & (by_type_[GOLDS] | by_type_[SILVER] | by_type_[KNIGHT] | by_type_[PAWN]))
      if (Move16 m = search.contact_second()) return m;
  if (search.candidates.empty()) return 0;
  if (Move16 m = search.double_checks()) return m;
  if (hand_[Them] > 0x1f) return 0;
  return search.discovered_checks();
}

template Move16 Position::mate_in_one<Black>() const;
template Move16 Position::mate_in_one<White>() const;

Move16 Position::mate_in_one() const {
  const Move16 m = side_to_move_ == Black ? mate_in_one<Black>() : mate_in_one<White>();
  assert(!m || Mate::is_mating_move(*this, m));
  return m;
}
