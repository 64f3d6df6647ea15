// Move generators: every kind of generation for both sides and both rule sets, the
// dispatchers on the side to move and the legal-move filters. Moves are written into a
// caller's list through an end pointer; the order of the output is part of the contract.
#pragma once

#include <iosfwd>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"

namespace MoveGen {

// Side-specific instances (normal rules, then all rules).
template <Color Us>
ScoredMove* generate_quiets(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_quiets_all(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_captures_pawn_promotions(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_captures_pawn_promotions_all(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_evasions(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_evasions_all(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_non_evasions(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_non_evasions_all(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_checks_all(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_quiet_checks(const Position& pos, ScoredMove* out);
template <Color Us>
ScoredMove* generate_quiet_checks_all(const Position& pos, ScoredMove* out);

// Drops onto a set of empty squares, in the fixed bands of the drop order.
template <Color Us>
ScoredMove* generate_drops(const Position& pos, ScoredMove* out, Bitboard target);

// One piece standing on `from`: every move to `target`, or only those that check directly.
template <Color Us>
ScoredMove* generate_piece_moves_to(const Position& pos, Piece pc, Square from, Bitboard target,
                                    ScoredMove* out);
template <Color Us>
ScoredMove* generate_piece_moves_to_all(const Position& pos, Piece pc, Square from, Bitboard target,
                                        ScoredMove* out);
template <Color Us>
ScoredMove* generate_piece_direct_checks(const Position& pos, Piece pc, Square from, Square ksq,
                                         Bitboard target, ScoredMove* out);
template <Color Us>
ScoredMove* generate_piece_direct_checks_all(const Position& pos, Piece pc, Square from, Square ksq,
                                             Bitboard target, ScoredMove* out);

// Dispatchers on the side to move.
ScoredMove* generate_quiets(const Position& pos, ScoredMove* out);
ScoredMove* generate_quiets_all(const Position& pos, ScoredMove* out);
ScoredMove* generate_captures_pawn_promotions(const Position& pos, ScoredMove* out);
ScoredMove* generate_captures_pawn_promotions_all(const Position& pos, ScoredMove* out);
ScoredMove* generate_evasions(const Position& pos, ScoredMove* out);
ScoredMove* generate_evasions_all(const Position& pos, ScoredMove* out);
ScoredMove* generate_non_evasions(const Position& pos, ScoredMove* out);
// The check kinds keep, when in check, only the moves that could answer it.
ScoredMove* generate_checks_all(const Position& pos, ScoredMove* out);
ScoredMove* generate_quiet_checks(const Position& pos, ScoredMove* out);
ScoredMove* generate_quiet_checks_all(const Position& pos, ScoredMove* out);

// Legal moves: evasions or non-evasions with the moves that expose the own king removed.
ScoredMove* generate_legal_body(const Position& pos, ScoredMove* out);
ScoredMove* generate_legal_all_body(const Position& pos, ScoredMove* out);
inline ScoredMove* generate_legal(const Position& pos, ScoredMove* out) {
  return generate_legal_body(pos, out);
}
inline ScoredMove* generate_legal_all(const Position& pos, ScoredMove* out) {
  return generate_legal_all_body(pos, out);
}

// The "moves" command: every legal move (all rules) as USI text followed by a blank, then
// a line end.
void write_legal_moves(std::ostream& os, const Position& pos);
// The "mated" command: "1" when the side to move has no legal move, else "0", and a line end.
void write_mated(std::ostream& os, const Position& pos);

}  // namespace MoveGen
