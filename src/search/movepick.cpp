#include "search/movepick.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "board/evaluate.h"
#include "board/movegen.h"
#include "search/limits.h"
#include "search/see.h"

namespace {

bool all_rules() { return Search::Limits.generate_all_legal_moves; }

// Insertion sort would shift entries for each one placed, which costs most with the long
// quiet lists of shogi: the placed entries are collected as keys instead and sorted at once.
// The entry that each placed one displaces moves into its slot, so the entries left behind
// keep insertion sort's order. A key holds the value, biased to be non-negative, above the
// entry's rank (the earlier entry ranks higher): 29 bits, so 32-bit compares order them.
constexpr int RankBits     = 11;
constexpr int32_t MaxRank  = (1 << RankBits) - 1;
constexpr int32_t KeyFloor = -(1 << 17);
static_assert(MAX_MOVES <= MaxRank, "the entry's rank must fit into its bits");

int32_t sort_key(int32_t value, int index) {
  return (value - KeyFloor) << RankBits | (MaxRank - index);
}
int32_t value_of_key(int32_t key) { return (key >> RankBits) + KeyFloor; }
int index_of_key(int32_t key) { return MaxRank - (key & MaxRank); }

// Short lists are ranked by counting the keys above each: quadratic, but no compare decides
// a branch and the compiler does a block of them at once. Longer ones go to std::sort.
constexpr int KeyBlock       = 8;
constexpr int MaxCountedKeys = 64;

template <bool KeepValues>
void place(ScoredMove& slot, int32_t key, const Move* moves) {
  slot.move = moves[index_of_key(key)];
  if constexpr (KeepValues) slot.value = value_of_key(key);
}

template <bool KeepValues>
void place_by_count(ScoredMove* begin, int32_t* keys, const Move* moves, int count) {
  const int padded = (count + KeyBlock - 1) / KeyBlock * KeyBlock;
  std::fill(keys + count, keys + count + KeyBlock, -1);  // below every key
  for (int i = 0; i < count; ++i) {
    const int32_t key = keys[i];
    int above         = 0;
    for (int j = 0; j < padded; j += KeyBlock)
      for (int l = 0; l < KeyBlock; ++l) above += keys[j + l] > key;
    place<KeepValues>(begin[above], key, moves);
  }
}

template <bool KeepValues>
void place_by_sort(ScoredMove* begin, int32_t* keys, const Move* moves, int count) {
  std::sort(keys, keys + count, std::greater<int32_t>());
  for (int i = 0; i < count; ++i) place<KeepValues>(begin[i], keys[i], moves);
}

// value_of gives each entry its value as the pass reaches it, so that scoring a list costs
// no pass of its own; the pass takes no branch on the value, so the loads behind the values
// of many entries can be in flight at once. Without KeepValues the entries keep only their
// moves in that order.
template <bool KeepValues, class ValueOf>
void sort_placing_at_least(ScoredMove* begin, ScoredMove* end, int limit, ValueOf value_of) {
  if (begin == end) return;
  int32_t keys[MAX_MOVES + KeyBlock];
  Move moves[MAX_MOVES];
  keys[0]   = sort_key(value_of(*begin), 0);
  moves[0]  = begin->move;
  int count = 1;
  for (ScoredMove *sorted_end = begin, *p = begin + 1; p < end; ++p) {
    const int32_t value = value_of(*p);
    keys[count]         = sort_key(value, count);
    moves[count]        = p->move;
    if constexpr (KeepValues) p->value = value;
    const bool placed = value >= limit;
    // The entry in p itself when not placed: a store either way, so that no branch decides.
    const ptrdiff_t from = (sorted_end + 1 - p) & -ptrdiff_t(placed);
    *p                   = p[from];
    sorted_end += placed;
    count += placed;
  }
  if (count <= MaxCountedKeys)
    place_by_count<KeepValues>(begin, keys, moves, count);
  else
    place_by_sort<KeepValues>(begin, keys, moves, count);
}

}  // namespace

void partial_insertion_sort(ScoredMove* begin, ScoredMove* end, int limit) {
  sort_placing_at_least<true>(begin, end, limit, [](const ScoredMove& sm) { return sm.value; });
}

// Follows the same switch as the generators, so that a remembered move is accepted from the same
// set of moves that they produce.
bool is_pseudo_legal(const Position& pos, Move m) {
  return all_rules() ? pos.is_pseudo_legal_move_all(m) : pos.is_pseudo_legal_move(m);
}

MoveOrderer::MoveOrderer(const Position& p, Move ttm, Depth d, const QuietMoveHistory* qh,
                         const CaptureMoveHistory* ch, const FollowUpHistory** fu, Move reply,
                         const Move* killers)
    : pos(&p), quiet(qh), capture(ch), followups(fu), depth(d) {
  refutations[0] = {killers[0], 0};
  refutations[1] = {killers[1], 0};
  refutations[2] = {reply, 0};
  stage          = p.in_check() ? stage_evasion_table_move : stage_table_move;
  tt_move        = ttm;
  stage += tt_move == move_none;
}

MoveOrderer::MoveOrderer(const Position& p, Move ttm, Depth d, const QuietMoveHistory* qh,
                         const CaptureMoveHistory* ch, Square rsq)
    : pos(&p), quiet(qh), capture(ch), followups(nullptr), recapture(rsq), depth(d) {
  stage   = p.in_check() ? stage_evasion_table_move : stage_quiescence_table_move;
  tt_move = ttm && (d > -5 || move_to(ttm) == rsq) ? ttm : move_none;
  stage += tt_move == move_none;
}

MoveOrderer::MoveOrderer(const Position& p, Move ttm, Value th, const CaptureMoveHistory* ch)
    : pos(&p), quiet(nullptr), capture(ch), followups(nullptr), threshold(th), depth(0) {
  stage   = stage_threshold_table_move;
  tt_move = ttm && is_capture(p, ttm) && see_at_least(p, ttm, th) ? ttm : move_none;
  stage += tt_move == move_none;
}

void MoveOrderer::generate_captures() {
  cur = end_bad_captures = moves;
  end                    = all_rules() ? MoveGen::generate_captures_pawn_promotions_all(*pos, moves)
                                       : MoveGen::generate_captures_pawn_promotions(*pos, moves);
  for (ScoredMove* sm = cur; sm < end; ++sm) {
    const Piece victim = pos->piece_on(move_to(sm->move));
    sm->value = Eval::CapturePieceValue[victim] + capture_entry(*capture, sm->move, victim) / 16;
  }
}

void MoveOrderer::score_and_sort_quiets() {
  const Color us = pos->side_to_move();
  sort_placing_at_least<false>(cur, end, -4000 * depth, [&](const ScoredMove& sm) {
    const Move m = sm.move;
    return quiet_entry(*quiet, us, m) + follow_up_entry(*followups[0], m) +
           follow_up_entry(*followups[1], m) + follow_up_entry(*followups[3], m);
  });
}

void MoveOrderer::score_evasions() {
  const Color us = pos->side_to_move();
  for (ScoredMove* sm = cur; sm < end; ++sm) {
    const Move m = sm->move;
    // Taking the most valuable piece with the lowest-ranked attacker comes first. A drop cannot
    // capture, so move_from is a board square in this branch.
    if (is_capture(*pos, m))
      sm->value = Eval::CapturePieceValue[pos->piece_on(move_to(m))] -
                  AttackerRank[type_of(pos->piece_on(move_from(m)))];
    else
      sm->value = quiet_entry(*quiet, us, m) - (1 << 28);  // every capture goes first
  }
}

// Best-first selection: the first entry with the greatest value is swapped to cur and taken.
Move MoveOrderer::take_best() {
  // Needs cur < end. The taken entry stays at cur - 1, where next() still reads its value.
  ScoredMove* best = cur;
  for (ScoredMove* p = cur + 1; p < end; ++p)
    if (p->value > best->value) best = p;
  std::swap(*cur, *best);
  return (cur++)->move;
}

Move MoveOrderer::next_by_stage(bool skip_quiets) {
  const bool all = all_rules();
  Move m;
  switch (stage) {
    case stage_table_move:
    case stage_evasion_table_move:
    case stage_threshold_table_move:
    case stage_quiescence_table_move:
      ++stage;
      return tt_move;

    case stage_generate_captures:
      generate_captures();
      ++stage;
      [[fallthrough]];

    case stage_winning_captures:
      while (cur < end) {
        m = take_best();
        if (m == tt_move) continue;
        if (see_at_least(*pos, m, (cur - 1)->value * -55 / 1024)) return m;
        *end_bad_captures++ = *(cur - 1);
      }
      cur = refutations;
      end = refutations + 3 -
            (refutations[2].move == refutations[0].move ||
             refutations[2].move == refutations[1].move);
      ++stage;
      [[fallthrough]];

    case stage_killers_and_reply:
      while (cur < end) {
        m = (cur++)->move;
        if (m != move_none && m != tt_move && !is_pawn_promotion(m) && !is_capture(*pos, m) &&
            is_pseudo_legal(*pos, m))
          return m;
      }
      ++stage;
      [[fallthrough]];

    case stage_generate_quiets:
      cur = end = end_bad_captures;
      if (!skip_quiets) {
        end = all ? MoveGen::generate_quiets_all(*pos, cur) : MoveGen::generate_quiets(*pos, cur);
        score_and_sort_quiets();
      }
      ++stage;
      [[fallthrough]];

    case stage_quiets:
      if (!skip_quiets && (m = next_quiet()) != move_none) return m;
      cur = moves;
      end = end_bad_captures;
      ++stage;
      [[fallthrough]];

    case stage_losing_captures:
      while (cur < end) {
        m = (cur++)->move;
        if (m != tt_move) return m;
      }
      return move_none;

    case stage_generate_evasions:
      cur = moves;
      end = all ? MoveGen::generate_evasions_all(*pos, moves)
                : MoveGen::generate_evasions(*pos, moves);
      score_evasions();
      ++stage;
      [[fallthrough]];

    case stage_evasions:
      while (cur < end) {
        m = take_best();
        if (m != tt_move) return m;
      }
      return move_none;

    case stage_generate_threshold_captures:
      generate_captures();
      ++stage;
      [[fallthrough]];

    case stage_threshold_captures:
      while (cur < end) {
        m = take_best();
        if (m != tt_move && see_at_least(*pos, m, threshold)) return m;
      }
      return move_none;

    case stage_generate_quiescence_captures:
      generate_captures();
      ++stage;
      [[fallthrough]];

    case stage_quiescence_captures:
      while (cur < end) {
        m = take_best();
        if (m != tt_move && (depth > -5 || move_to(m) == recapture)) return m;
      }
      if (depth != 0) return move_none;
      ++stage;
      [[fallthrough]];

    case stage_generate_quiet_checks:
      cur = moves;
      end = all ? MoveGen::generate_quiet_checks_all(*pos, moves)
                : MoveGen::generate_quiet_checks(*pos, moves);
      ++stage;
      [[fallthrough]];

    case stage_quiet_checks:
      while (cur < end) {
        m = (cur++)->move;
        if (m != tt_move && !is_pawn_promotion(m)) return m;
      }
      return move_none;

    default:
      return move_none;
  }
}
