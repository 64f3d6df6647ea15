// Dispatchers, legal-move filters and the drop generator.
#include "board/movegen.h"

#include <cassert>
#include <ostream>

#include "board/movegen_emit.h"

namespace MoveGen {
namespace {

using namespace detail;

// Writes the n drops in `list` for one square after another, so the output is grouped by square
// with the list's order inside each group. The switch enters at n and falls through to slot 0:
// with n = 3 it fills slots 2, 1 and 0, then `out` advances by 3. n may be 0, which writes
// nothing, but must not exceed 6.
inline ScoredMove* write_drops(ScoredMove* out, const uint32_t* list, int n, Bitboard squares) {
  for_each_square(squares, [&](Square sq) {
    switch (n) {
      case 6:
        out[5].move = Move(list[5] + sq);
        [[fallthrough]];
      case 5:
        out[4].move = Move(list[4] + sq);
        [[fallthrough]];
      case 4:
        out[3].move = Move(list[3] + sq);
        [[fallthrough]];
      case 3:
        out[2].move = Move(list[2] + sq);
        [[fallthrough]];
      case 2:
        out[1].move = Move(list[1] + sq);
        [[fallthrough]];
      case 1:
        out[0].move = Move(list[0] + sq);
    }
    out += n;
  });
  return out;
}

// Every list a dispatcher fills is a MoveList of MAX_MOVES slots.
template <ScoredMove* (*Black_)(const Position&, ScoredMove*),
          ScoredMove* (*White_)(const Position&, ScoredMove*)>
inline ScoredMove* dispatch(const Position& pos, ScoredMove* out) {
  ScoredMove* end = pos.side_to_move() == Black ? Black_(pos, out) : White_(pos, out);
  assert(end - out <= MAX_MOVES);
  return end;
}

// Removes the moves that fail `keep`, each refused slot taking the last move.
template <class Keep>
inline ScoredMove* filter(ScoredMove* cur, ScoredMove* end, Keep keep) {
  // `cur` stays put after a refusal, because the move just brought in from the end is still
  // untested. From a, b, c, d with b refused the result is a, d, c, so the generator's order is
  // not kept. Only the move field is copied, so any scores must be given afterwards.
  while (cur != end) {
    if (keep(cur->move))
      ++cur;
    else
      cur->move = (--end)->move;
  }
  return end;
}

// In check only the moves that could answer it are kept; their legality is the caller's.
template <ScoredMove* (*Black_)(const Position&, ScoredMove*),
          ScoredMove* (*White_)(const Position&, ScoredMove*)>
inline ScoredMove* checks_in_check_filter(const Position& pos, ScoredMove* out) {
  ScoredMove* end = dispatch<Black_, White_>(pos, out);
  // Without a checker there is nothing to answer, so the generator's output goes back untouched
  // and in its original order.
  if (end == out || !pos.state()->checkers) return end;
  return filter(out, end, [&](Move m) { return pos.is_pseudo_legal_move_all(m); });
}

}  // namespace

// Writes the pawn drops first, then the other kinds. `target` must hold empty squares only, since
// occupancy is not tested here.
template <Color Us>
ScoredMove* generate_drops(const Position& pos, ScoredMove* out, Bitboard target) {
  constexpr Color Them      = ~Us;
  constexpr uint32_t colour = Us == White ? WHITE_DROP : 0;
  const Hand hand           = pos.hand(Us);
  if (hand == 0) return out;
  // One addition turns the packed hand counts into presence bits, so each kind below costs a
  // single mask test.
  const uint32_t present = hand + HAND_PRESENCE_ADD;

  if (present & HAS_PAWN) {
    // A pawn may not drop on the last rank, where it could never move, nor on a file that already
    // has an unpromoted pawn of its own side.
    Bitboard squares = target.and_not(last_rank<Us>()).and_not(pawn_files(pos.pieces(Us, PAWN)));
    // A pawn of the enemy king's colour on the king's square would attack exactly the square from
    // which our pawn checks that king.
    const Bitboard check_square = PawnEffectBB[pos.king_square(Them)][Them];
    if (squares & check_square) {
      const Square sq = check_square.lsb();
      // Giving mate with a dropped pawn is illegal in shogi. Only the checking square can break
      // that rule, so the costly test runs at most once, and only when the drop is otherwise
      // possible.
      if (!pos.pawn_drop_not_mate(sq)) squares = squares.and_not(check_square);
    }
    out = write_moves(out, PAWN_DROP | colour, squares);
  }
  if (!(present & (HAND_BORROW_MASK & ~HAS_PAWN))) return out;

  // Knight and lance must come first in this order: the calls at the end skip them by starting
  // further into the list.
  uint32_t list[6];
  int n             = 0;
  const int knights = (present & HAS_KNIGHT) ? 1 : 0;
  const int lances  = (present & HAS_LANCE) ? 1 : 0;
  if (knights) list[n++] = KNIGHT_DROP | colour;
  if (lances) list[n++] = LANCE_DROP | colour;
  if (present & HAS_SILVER) list[n++] = SILVER_DROP | colour;
  if (present & HAS_GOLD) list[n++] = GOLD_DROP | colour;
  if (present & HAS_BISHOP) list[n++] = BISHOP_DROP | colour;
  if (present & HAS_ROOK) list[n++] = ROOK_DROP | colour;

  // With neither knight nor lance no rank is special, and the whole target is written in one run
  // of squares.
  if (!knights && !lances) return write_drops(out, list, n, target);

  // A knight never drops on the last two ranks, a lance never on the last one.
  const Bitboard rank_last = target & last_rank<Us>();
  const Bitboard rank_next = target & (Us == Black ? RANK2_BB : RANK8_BB);
  // With knight, lance and gold in hand the list is N, L, G and n is 3. The last rank starts at
  // index 2 and gets G, the rank before it starts at index 1 and gets L and G, and all other
  // squares get the three.
  out = write_drops(out, list + knights + lances, n - knights - lances, rank_last);
  out = write_drops(out, list + knights, n - knights, rank_next);
  return write_drops(out, list, n, target.and_not(rank_last).and_not(rank_next));
}

// The template body is visible only in this file, so both colours are instantiated here for the
// callers elsewhere.
template ScoredMove* generate_drops<Black>(const Position&, ScoredMove*, Bitboard);
template ScoredMove* generate_drops<White>(const Position&, ScoredMove*, Bitboard);

// Pawn pushes into the enemy field are absent here: the captures and pawn promotions generator
// writes them, so the two outputs do not overlap.
ScoredMove* generate_quiets(const Position& pos, ScoredMove* out) {
  return dispatch<generate_quiets<Black>, generate_quiets<White>>(pos, out);
}
ScoredMove* generate_quiets_all(const Position& pos, ScoredMove* out) {
  return dispatch<generate_quiets_all<Black>, generate_quiets_all<White>>(pos, out);
}
ScoredMove* generate_captures_pawn_promotions(const Position& pos, ScoredMove* out) {
  return dispatch<generate_captures_pawn_promotions<Black>,
                  generate_captures_pawn_promotions<White>>(pos, out);
}
ScoredMove* generate_captures_pawn_promotions_all(const Position& pos, ScoredMove* out) {
  return dispatch<generate_captures_pawn_promotions_all<Black>,
                  generate_captures_pawn_promotions_all<White>>(pos, out);
}
// Meant for a side in check. With no checker, or with two, the body writes king steps only.
ScoredMove* generate_evasions(const Position& pos, ScoredMove* out) {
  return dispatch<generate_evasions<Black>, generate_evasions<White>>(pos, out);
}
ScoredMove* generate_evasions_all(const Position& pos, ScoredMove* out) {
  return dispatch<generate_evasions_all<Black>, generate_evasions_all<White>>(pos, out);
}
ScoredMove* generate_non_evasions(const Position& pos, ScoredMove* out) {
  return dispatch<generate_non_evasions<Black>, generate_non_evasions<White>>(pos, out);
}

ScoredMove* generate_checks_all(const Position& pos, ScoredMove* out) {
  return checks_in_check_filter<generate_checks_all<Black>, generate_checks_all<White>>(pos, out);
}
ScoredMove* generate_quiet_checks(const Position& pos, ScoredMove* out) {
  return checks_in_check_filter<generate_quiet_checks<Black>, generate_quiet_checks<White>>(pos,
                                                                                            out);
}
ScoredMove* generate_quiet_checks_all(const Position& pos, ScoredMove* out) {
  return checks_in_check_filter<generate_quiet_checks_all<Black>, generate_quiet_checks_all<White>>(
      pos, out);
}

// The generators do not test every king step or pinned piece against enemy effects, so each move
// still passes is_legal_move. The filter may reorder the list.
ScoredMove* generate_legal_body(const Position& pos, ScoredMove* out) {
  ScoredMove* end =
      pos.state()->checkers ? generate_evasions(pos, out) : generate_non_evasions(pos, out);
  return filter(out, end, [&](Move m) { return pos.is_legal_move(m); });
}

ScoredMove* generate_legal_all_body(const Position& pos, ScoredMove* out) {
  ScoredMove* end =
      pos.state()->checkers
          ? generate_evasions_all(pos, out)
          : dispatch<generate_non_evasions_all<Black>, generate_non_evasions_all<White>>(pos, out);
  return filter(out, end, [&](Move m) { return pos.is_legal_move(m); });
}

void write_legal_moves(std::ostream& os, const Position& pos) {
  MoveList list;
  ScoredMove* end = generate_legal_all(pos, list.begin());
  for (const ScoredMove* it = list.begin(); it != end; ++it) os << move_to_usi(it->move) << ' ';
  os << std::endl;
}

// An end pointer still at the start of the list means no legal move. Check is not required, so a
// side that is stuck without being in check also gets "1".
void write_mated(std::ostream& os, const Position& pos) {
  MoveList list;
  os << (generate_legal(pos, list.begin()) == list.begin() ? "1" : "0") << std::endl;
}

}  // namespace MoveGen
