/*
 * Turns colours, pieces, hands, moves and repetition results into text and holds the starting
 * worth of each repetition result; the stream writers return the stream they were given, so calls
 * can be chained.
 */
#include "board/types.h"

#include <ostream>

#include "usi/usi_text.h"

// White's names start at 17, after entries 15 and 16, which are no piece codes of the enum.
const char* const PieceDisplayNames[33] = {
    " 口", " 歩", " 香", " 桂", " 銀", " 角", " 飛", " 金", " 玉", " と", " 杏",
    " 圭", " 全", " 馬", " 龍", " 菌", " 王", "^歩", "^香", "^桂", "^銀", "^角",
    "^飛", "^金", "^玉", "^と", "^杏", "^圭", "^全", "^馬", "^龍", "^菌", "^王"};

// Rows follow the order of RepetitionState, so the two must change together: rep_win is 1 and
// reads 32000.
int32_t drawValueTable[REPETITION_NB][COLOR_NB] = {
    {0, 0}, {value_mate, value_mate},         {-value_mate, -value_mate},
    {0, 0}, {value_superior, value_superior}, {value_inferior, value_inferior}};

std::ostream& operator<<(std::ostream& os, Color c) { return os << (c == Black ? "先手" : "後手"); }

std::ostream& write_piece(std::ostream& os, Piece pc) {
  // The mask keeps the offset inside the table: code 9 reads "+P" at offset 18, code 17 reads "p "
  // at offset 34.
  const char* pair = piece_text_pairs + 2 * (pc & 31);
  os << pair[0];
  if (pair[1] != ' ') os << pair[1];
  return os;
}

std::string piece_display_name(int index) {
  return index >= 0 && index < 33 ? PieceDisplayNames[index] : "";
}

std::ostream& write_hand(std::ostream& os, Hand h) {
  for (PieceType t = PAWN; t <= GOLD; ++t) {
    const int n = hand_count(h, t);
    if (n == 0) continue;
    os << PieceDisplayNames[t];
    if (n >= 2) os << n;
  }
  return os;
}

std::string move_to_usi(Move m) { return USI::move_text(m); }

std::string repetition_state_text(int rs) {
  static const char* const names[REPETITION_NB] = {"rep_none", "rep_win", "rep_lose",
                                                   "rep_draw", "rep_sup", "rep_inf"};
  return rs >= 0 && rs < REPETITION_NB ? names[rs] : "";
}

std::ostream& write_repetition_state(std::ostream& os, int rs) {
  return os << repetition_state_text(rs);
}

std::ostream& operator<<(std::ostream& os, RepetitionState rs) {
  return write_repetition_state(os, rs);
}
