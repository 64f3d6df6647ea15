// The staged move orderer: hands a search node its moves one at a time, best candidates
// first, generating each kind of move only when it is needed. Three forms: for the
// alpha-beta searches, for the quiescence searches and for probcut.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "search/history.h"
#include "search/tt.h"

// ---- history learning

// Bonus for a cutoff at depth d; deep cutoffs teach nothing more.
constexpr int history_bonus(Depth d) { return d > 17 ? 0 : 32 * d * d + 64 * d - 64; }

// x += b - x * |b| / D keeps an entry inside (-D, D) whatever the bonuses.
template <int D>
inline void saturating_add(int16_t& x, int bonus) {
  x = int16_t(x + bonus - x * (bonus < 0 ? -bonus : bonus) / D);
}
inline void update_history(int16_t& x, int bonus) { saturating_add<10368>(x, bonus); }
inline void update_follow_up(int16_t& x, int bonus) { saturating_add<29952>(x, bonus); }

// The quiet history row of a move: from' * 81 + to, from' = 128 + the type for a drop, which
// is the origin field together with the drop flag above it.
inline int quiet_index(Move m) {
  static_assert(MOVE_DROP >> 7 == 128, "the drop flag sits just above the origin field");
  return int((m >> 7) & 0xFF) * 81 + move_to(m);
}
// The entry of a move in each table; const for a const table.
template <class QuietTable>
auto& quiet_entry(QuietTable& h, Color c, Move m) {
  return h[quiet_index(m)][c];
}
template <class CaptureTable>
auto& capture_entry(CaptureTable& h, Move m, Piece captured) {
  return h[move_to(m)][moved_piece_after(m)][captured & 15];
}
template <class FollowUpTable>
auto& follow_up_entry(FollowUpTable& h, Move m) {
  return h[moved_piece_after(m)][move_to(m)];
}

// ---- move orderer

// Order of capturers for check evasions, by piece type.
constexpr int32_t AttackerRank[16] = {0, 1, 2, 3, 4, 7, 8, 6, 10000, 5, 5, 5, 5, 9, 10, 11};

// A pawn move that promotes: counted with the captures everywhere.
constexpr bool is_pawn_promotion(Move m) { return (m & 0x78000) == 0x18000; }
// A capture or a pawn promotion: the moves the capture stages produce.
inline bool is_capture(const Position& pos, Move m) {
  return !is_drop(m) && pos.piece_on(move_to(m)) != NO_PIECE;
}
inline bool is_capture_or_pawn_promotion(const Position& pos, Move m) {
  return is_pawn_promotion(m) || is_capture(pos, m);
}
// Puts the first entry and every entry whose value is at least limit first, in descending
// order (equal values keep their order); the others follow, as an insertion sort that
// moves each such entry in from its place leaves them. Values lie in [-2^17, 2^17), the range
// of four 16-bit history entries summed.
void partial_insertion_sort(ScoredMove* begin, ScoredMove* end, int limit);
// Could the generators of the current rule set have produced m? Safe on any word.
bool is_pseudo_legal(const Position& pos, Move m);

// The table move given to each form is pseudo-legal or move_none: the searches check it once
// when they read it from the table.
class MoveOrderer {
 public:
  // Alpha-beta form: evasions in check, else the main pipeline.
  MoveOrderer(const Position& pos, Move tt_move, Depth depth, const QuietMoveHistory* quiet,
              const CaptureMoveHistory* capture, const FollowUpHistory** followups, Move reply,
              const Move* killers);
  // Quiescence form: evasions in check, else captures (recaptures only from depth -5 on) and,
  // at depth 0, quiet checks.
  MoveOrderer(const Position& pos, Move tt_move, Depth depth, const QuietMoveHistory* quiet,
              const CaptureMoveHistory* capture, Square recapture);
  // Probcut form: captures that keep at least threshold; never in check.
  MoveOrderer(const Position& pos, Move tt_move, Value threshold,
              const CaptureMoveHistory* capture);
  MoveOrderer(const MoveOrderer&)            = delete;
  MoveOrderer& operator=(const MoveOrderer&) = delete;

  // The next move, or move_none when the node has no more. Most calls come while the quiets
  // are handed out: those are answered here, without a trip through the stage machine.
  Move next(bool skip_quiets) {
    if (stage == stage_quiets && !skip_quiets) {
      const Move m = next_quiet();
      if (m != move_none) return m;
    }
    return next_by_stage(skip_quiets);
  }

 private:
  enum Stage : int32_t {
    stage_table_move,
    stage_generate_captures,
    stage_winning_captures,
    stage_killers_and_reply,
    stage_generate_quiets,
    stage_quiets,
    stage_losing_captures,

    stage_evasion_table_move,
    stage_generate_evasions,
    stage_evasions,

    stage_threshold_table_move,
    stage_generate_threshold_captures,
    stage_threshold_captures,

    stage_quiescence_table_move,
    stage_generate_quiescence_captures,
    stage_quiescence_captures,
    stage_generate_quiet_checks,
    stage_quiet_checks,
  };

  Move next_by_stage(bool skip_quiets);
  // The next quiet that is none of the moves tried before the quiets, or move_none.
  Move next_quiet() {
    while (cur < end) {
      const Move m = (cur++)->move;
      if (m != tt_move && m != refutations[0].move && m != refutations[1].move &&
          m != refutations[2].move)
        return m;
    }
    return move_none;
  }
  // Generates the captures and pawn promotions and scores them by victim and history.
  void generate_captures();
  // Scores the quiets and orders them as partial_insertion_sort does with -4000 * depth; the
  // stage hands out only their moves, so the values are not kept.
  void score_and_sort_quiets();
  void score_evasions();
  Move take_best();

  const Position* pos;
  const QuietMoveHistory* quiet;
  const CaptureMoveHistory* capture;
  const FollowUpHistory** followups;
  Move tt_move;
  ScoredMove refutations[3];
  ScoredMove* cur;
  ScoredMove* end;
  ScoredMove* end_bad_captures;
  int32_t stage;
  Square recapture;
  Value threshold;
  Depth depth;
  ScoredMove moves[MAX_MOVES];
};
