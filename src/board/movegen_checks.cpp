// Check generators: discovered-check candidates move off their line, direct candidates
// write only their checking moves, then checking drops go onto the state's check squares.
#include <cassert>

#include "board/movegen.h"
#include "board/movegen_emit.h"

namespace MoveGen {
namespace {

using namespace detail;

// Writes every move of one piece into `target`, checking or not. The effect sets of the sliders
// include the first occupied square, whoever owns it, so `target` must leave out own pieces.
template <Color Us, bool All>
ScoredMove* piece_moves_to(const Position& pos, Piece pc, Square from, Bitboard target,
                           ScoredMove* out) {
  const Bitboard occ = pos.pieces();
  switch (type_of(pc)) {
    case PAWN:
      for_each_square(PawnEffectBB[from][Us] & target,
                      [&](Square to) { out = write_pawn_move<Us, All>(out, from, to); });
      return out;
    case LANCE:
      return write_lance_moves<Us, All>(out, from, lance_effect(Us, from, occ) & target);
    case KNIGHT:
      // Knight and silver writers take no `All` argument: their moves are the same under both rule
      // sets.
      return write_knight_moves<Us>(out, from, KnightEffectBB[from][Us] & target);
    case SILVER:
      return write_silver_moves<Us>(out, from, SilverEffectBB[from][Us] & target);
    case BISHOP:
    case ROOK:
      return write_bishop_rook_moves<Us, All>(out, pc, from,
                                              bishop_rook_effect(pc, from, occ) & target);
    // Golds, promoted minor pieces, horse, dragon and king have no promotion to offer, so one
    // plain move per square is enough.
    default:
      return write_moves(out, board_move_base(from, pc),
                         stepper_effect<Us>(pc, from, occ) & target);
  }
}

// `ksq` is the enemy king: the state's checking squares are those of the side to move.
// Forced inline: most pieces are turned away by the first test, which costs less than a call.
template <Color Us, bool All>
[[gnu::always_inline]] inline ScoredMove* piece_direct_checks(const Position& pos, Piece pc,
                                                              Square from, Square ksq,
                                                              Bitboard target, ScoredMove* out) {
  // The check squares below belong to the side to move and its enemy king. Another colour or king
  // square would mix data of two different kings.
  assert(pos.side_to_move() == Us && ksq == pos.king_square(~Us));
  const Bitboard occ          = pos.pieces();
  const Bitboard* check_sqs   = pos.state()->checking_squares;
  // Destinations where promotion is allowed: all of them when the piece starts in the enemy field,
  // otherwise only those inside it. A silver leaving the field may still promote.
  const Bitboard zone         = in_zone<Us>(from) ? ALL_BB : EnemyField[Us];
  // Promoted pawn, lance, knight and silver all move like a gold, so their promoting moves check
  // from the gold squares.
  const Bitboard& gold_checks = check_sqs[GOLD];
  // Worked out only by the pieces that pass their first test.
  const auto promo = [&] { return promote_move_base(from, pc); };
  const auto plain = [&] { return board_move_base(from, pc); };
  switch (type_of(pc)) {
    case PAWN: {
      const Bitboard step = PawnEffectBB[from][Us] & target;
      out                 = write_moves(out, promo(), step & gold_checks & zone);
      // Under all rules a plain push is barred only from the last rank, under normal rules from
      // the whole enemy field. Take a Black pawn stepping from rank 4 to rank 3 with the king on
      // rank 2 of that file: both forms check, so all rules write the promotion and then the plain
      // move, while normal rules write the promotion alone.
      const Bitboard plain_ok =
          All ? ALL_BB.and_not(last_rank<Us>()) : ALL_BB.and_not(EnemyField[Us]);
      return write_moves(out, plain(), step & check_sqs[PAWN] & plain_ok);
    }
    case LANCE: {
      out = write_moves(out, promo(), lance_effect(Us, from, occ) & gold_checks & target & zone);
      // Only the files are compared, not which side of the king the lance stands on, so the caller
      // must pass lances that face the king.
      if (file_of[from] != file_of[ksq]) return out;
      // The only plain lance check takes the lone enemy piece shielding the king.
      const Bitboard between = BetweenBB[BetweenIndex[from][ksq]] & occ;
      // With two pieces in between, taking the nearer one leaves the other as a shield. A single
      // own piece is removed by the enemy colour mask in the return.
      if (between.more_than_one()) return out;
      return write_moves(out, plain(),
                         between & pos.by_color(~Us) & target & lance_plain_ranks<Us, All>());
    }
    case KNIGHT: {
      const Bitboard step = KnightEffectBB[from][Us] & target;
      out                 = write_moves(out, promo(), step & gold_checks & zone);
      // A plain knight must keep a further move, so it may not land on the last two ranks, even
      // where it would check.
      return write_moves(out, plain(), step & check_sqs[KNIGHT] & knight_plain_ranks<Us>());
    }
    case SILVER: {
      const Bitboard step = SilverEffectBB[from][Us] & target;
      out                 = write_moves(out, promo(), step & gold_checks & zone);
      // A silver may always stay unpromoted, so a square that checks both ways yields two moves,
      // the promotion first.
      return write_moves(out, plain(), step & check_sqs[SILVER]);
    }
    case BISHOP:
    case ROOK: {
      const bool bishop = type_of(pc) == BISHOP;
      // The promoted piece checks from the lines through the king or a king step away.
      const Bitboard promoted_checks = check_sqs[bishop ? HORSE : DRAGON] & target;
      // Reach on an empty board is the widest possible, so a miss here rules the piece out before
      // the slider lookup. Testing the promoted squares is enough for the plain moves too, because
      // a horse or dragon checks from every square a bishop or rook does.
      const Bitboard empty_board     = bishop ? BishopStepEffectBB[from] : RookStepEffectBB[from];
      if (!(empty_board & promoted_checks)) return out;
      const Bitboard reach  = bishop ? bishop_effect(from, occ) : rook_effect(from, occ);
      out                   = write_moves(out, promo(), reach & promoted_checks & zone);
      Bitboard plain_checks = reach & check_sqs[bishop ? BISHOP : ROOK] & target;
      // Normal rules leave out a plain bishop or rook move wherever promotion is possible: all of
      // them when starting in the enemy field, otherwise those that enter it.
      if (!All) plain_checks = in_zone<Us>(from) ? ZERO_BB : plain_checks.and_not(EnemyField[Us]);
      return write_moves(out, plain(), plain_checks);
    }
    case HORSE:
      return write_moves(out, plain(), horse_effect(from, occ) & check_sqs[HORSE] & target);
    case DRAGON:
      return write_moves(out, plain(), dragon_effect(from, occ) & check_sqs[DRAGON] & target);
    // A king must not reach this branch, as it would be treated as a gold. `checks` keeps kings
    // out of its direct set.
    default:  // gold and the promoted minor pieces
      return write_moves(out, plain(), GoldEffectBB[from][Us] & gold_checks & target);
  }
}

// Checking drops, in the order pawn, lance, knight, silver, gold, bishop, rook.
template <Color Us>
ScoredMove* checking_drops(const Position& pos, ScoredMove* out) {
  // Unlike the general drop generator, this needs no dead-rank tests: a pawn, lance or knight on a
  // square that attacks the king has a move by definition. The output is grouped by kind, not by
  // square.
  constexpr uint32_t colour = Us == White ? WHITE_DROP : 0;
  const Hand hand           = pos.hand(Us);
  if (hand == 0) return out;
  const Bitboard empty      = ALL_BB.and_not(pos.pieces());
  const Bitboard* check_sqs = pos.state()->checking_squares;
  const uint32_t present    = hand + HAND_PRESENCE_ADD;
  if (present & HAS_PAWN) {
    const Bitboard sq_bb = check_sqs[PAWN] & empty;
    if (sq_bb) {
      // At most one square lets a pawn check the king, so the lowest bit is the whole set. The
      // cheap test for a second pawn on the file comes before the mate test.
      const Square sq = sq_bb.lsb();
      if (!(pos.pieces(Us, PAWN) & FILE_BB[file_of[sq]]) && pos.pawn_drop_not_mate(sq))
        (out++)->move = Move(PAWN_DROP + colour + sq);
    }
  }
  // Written out kind by kind: a loop over a table of kinds paid loads and a compare per kind.
  const auto drops = [&](uint32_t guard, PieceType type, uint32_t move) {
    if (present & guard) out = write_moves(out, move + colour, check_sqs[type] & empty);
  };
  drops(HAS_LANCE, LANCE, LANCE_DROP);
  drops(HAS_KNIGHT, KNIGHT, KNIGHT_DROP);
  drops(HAS_SILVER, SILVER, SILVER_DROP);
  drops(HAS_GOLD, GOLD, GOLD_DROP);
  drops(HAS_BISHOP, BISHOP, BISHOP_DROP);
  drops(HAS_ROOK, ROOK, ROOK_DROP);
  return out;
}

// Flattened, like the board-move generator: its slider lookups would otherwise be calls.
template <Color Us, bool All, bool Quiet>
[[gnu::flatten]] ScoredMove* checks(const Position& pos, ScoredMove* out) {
  // Writes discovering pieces first, then the remaining direct checkers, then drops. Moves that
  // expose the own king are not removed here.
  constexpr Color Them  = ~Us;
  const Square ksq      = pos.king_square(Them);
  const Bitboard ours   = pos.by_color(Us);
  const Bitboard target = Quiet ? ALL_BB.and_not(pos.pieces()) : ALL_BB.and_not(ours);
  const auto& cc        = CheckCandidateBB[ksq];

  // The tables, indexed by the enemy king's square, only narrow the candidates;
  // piece_direct_checks makes the exact test. Rooks and dragons are taken from anywhere. A king is
  // never a direct checker, though it can still discover a check.
  const Bitboard direct =
      ours &
      ((pos.by_type(PAWN) & cc[CC_PAWN][Us]) | (pos.by_type(LANCE) & cc[CC_LANCE][Us]) |
       (pos.by_type(KNIGHT) & cc[CC_KNIGHT][Us]) | (pos.by_type(SILVER) & cc[CC_SILVER][Us]) |
       (pos.by_type(BISHOP) & cc[CC_BISHOP][Us]) | (pos.by_type(HORSE) & cc[CC_HORSE][Us]) |
       (pos.by_type(GOLDS) & cc[CC_GOLD][Us]) | pos.by_type(ROOK) | pos.by_type(DRAGON));
  // The blockers of the enemy king's lines may belong to either side, and only our own can move
  // away to open one.
  const Bitboard discovered = pos.state()->king_line_blockers[Them] & ours;

  for_each_square(discovered, [&](Square from) {
    const Piece pc      = pos.piece_on(from);
    // A blocker shares a line with the king, so its direction mask is not zero, which the bit scan
    // requires.
    const int dir_bit   = __builtin_ctz(Effect8::direc_table[ksq][from]);
    const Bitboard line = LineBB[ksq][direction_line_index[dir_bit]];
    // Leaving the line uncovers the slider behind, so any such move checks. A move along the line
    // keeps it shut and counts only if the piece itself checks. With king, silver and rook on one
    // file, the silver's sideways steps are all written here, its straight step only through the
    // direct test. The two targets are disjoint, so no move appears twice.
    out                 = piece_moves_to<Us, All>(pos, pc, from, target.and_not(line), out);
    if (direct & SquareBB[from])
      out = piece_direct_checks<Us, All>(pos, pc, from, ksq, target & line, out);
  });
  // Blockers were fully handled above, and taking them again would duplicate their direct checks.
  for_each_square(direct.and_not(discovered), [&](Square from) {
    out = piece_direct_checks<Us, All>(pos, pos.piece_on(from), from, ksq, target, out);
  });
  // Drops land on empty squares, so they belong to the quiet kinds as well as to the full one.
  return checking_drops<Us>(pos, out);
}

}  // namespace

// The shared body is local to this file, so each public name is instantiated here for both
// colours.
#define MOVEGEN_CHECKS_INSTANCE(name, all, quiet)                 \
  template <Color Us>                                             \
  ScoredMove* name(const Position& pos, ScoredMove* out) {        \
    return checks<Us, all, quiet>(pos, out);                      \
  }                                                               \
  template ScoredMove* name<Black>(const Position&, ScoredMove*); \
  template ScoredMove* name<White>(const Position&, ScoredMove*);

// The flags are the rule set, then quiet. The first kind includes captures, while the other two go
// to empty squares only, which still allows promotions.
MOVEGEN_CHECKS_INSTANCE(generate_checks_all, true, false)
MOVEGEN_CHECKS_INSTANCE(generate_quiet_checks, false, true)
MOVEGEN_CHECKS_INSTANCE(generate_quiet_checks_all, true, true)

#undef MOVEGEN_CHECKS_INSTANCE

#define MOVEGEN_PIECE_INSTANCE(name, all)                                                          \
  template <Color Us>                                                                              \
  ScoredMove* name(const Position& pos, Piece pc, Square from, Bitboard target, ScoredMove* out) { \
    return piece_moves_to<Us, all>(pos, pc, from, target, out);                                    \
  }                                                                                                \
  template ScoredMove* name<Black>(const Position&, Piece, Square, Bitboard, ScoredMove*);         \
  template ScoredMove* name<White>(const Position&, Piece, Square, Bitboard, ScoredMove*);

MOVEGEN_PIECE_INSTANCE(generate_piece_moves_to, false)
MOVEGEN_PIECE_INSTANCE(generate_piece_moves_to_all, true)

#undef MOVEGEN_PIECE_INSTANCE

#define MOVEGEN_DIRECT_INSTANCE(name, all)                                                         \
  template <Color Us>                                                                              \
  ScoredMove* name(const Position& pos, Piece pc, Square from, Square ksq, Bitboard target,        \
                   ScoredMove* out) {                                                              \
    return piece_direct_checks<Us, all>(pos, pc, from, ksq, target, out);                          \
  }                                                                                                \
  template ScoredMove* name<Black>(const Position&, Piece, Square, Square, Bitboard, ScoredMove*); \
  template ScoredMove* name<White>(const Position&, Piece, Square, Square, Bitboard, ScoredMove*);

MOVEGEN_DIRECT_INSTANCE(generate_piece_direct_checks, false)
MOVEGEN_DIRECT_INSTANCE(generate_piece_direct_checks_all, true)

#undef MOVEGEN_DIRECT_INSTANCE

}  // namespace MoveGen
