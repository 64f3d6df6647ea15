/*
 * Turns moves, scores and search results into protocol text, and move text back into moves. A
 * square is file times 9 plus rank, and a move packs its target square into the low seven bits
 * with the origin, or the dropped piece type, above them; move_text unpacks that layout and
 * parse_move16 builds it. parse_move then holds the result against the position's legal list, and
 * info_text puts its lines together with score_text and move_text.
 */
#include "usi/usi_text.h"

#include <cstdlib>
#include <sstream>

#include "board/movegen.h"
#include "board/position.h"
#include "search/thread.h"

namespace USI {

namespace {

void write_square(std::string& out, Square sq) {
  // Arithmetic rather than the 82-entry tables: any 7-bit field prints safely.
  out += char('1' + sq / 9);
  out += char('a' + sq % 9);
}

// 81 (no square) when either character is out of range.
Move square_of_text(char file, char rank) {
  if (file < '1' || file > '9' || rank < 'a' || rank > 'i') return SQ_NONE;
  return Move((file - '1') * 9 + (rank - 'a'));
}

}  // namespace

std::string move_text(Move m) {
  const Square to = move_to(m);
  // 129 is 128 + 1, so equality means the same square as origin and target with no flag set. No
  // board move has that form, which leaves it to the special moves.
  if (m == Move(to) * 129) {
    switch (m) {
      case move_none:
        return "none";
      case move_null:
        return "null";
      case move_resign:
        return "resign";
      case move_win:
        return "win";
      default:
        return "";
    }
  }
  std::string out;
  if (is_drop(m)) {
    std::ostringstream letter;
    write_piece(letter, move_dropped_type(m));
    out = letter.str() + "*";
    write_square(out, to);
    return out;
  }
  write_square(out, move_from(m));
  write_square(out, to);
  if (is_promotion(m)) out += '+';
  return out;
}

Move16 parse_move16(const std::string& t) {
  if (t.size() < 4) return 0;
  const Move to = square_of_text(t[2], t[3]);
  if (t[1] == '*') {
    static const std::string letters = "PLNSBRG";
    const std::size_t k              = letters.find(t[0]);
    // Piece types count from 1 in the order of the letters, so "P*5e" becomes 40 + 128 * 1 +
    // MOVE_DROP.
    return k == std::string::npos ? 0 : Move16(to + 128 * (k + 1) + MOVE_DROP);
  }
  const bool promote = t.size() == 5 && t[4] == '+';
  // "7g7f" gives 59 + 128 * 60 = 7739.
  return Move16(to + 128 * square_of_text(t[0], t[1]) + (promote ? MOVE_PROMOTE : 0));
}

Move parse_move(const Position& pos, const std::string& t) {
  if (t == "win") return move_win;
  if (t == "0000" || t == "null" || t == "pass") return move_null;
  if (t == "resign") return move_resign;
  const Move16 m16 = parse_move16(t);
  if (!m16) return move_none;
  // Pseudo-legality alone lets through what shogi forbids (promotions outside the zone,
  // dead drops): only a move of the legal list is a move.
  const Move m = pos.move_from_move16(m16);
  MoveList legal;
  legal.last = MoveGen::generate_legal_all(pos, legal.begin());
  return legal.contains(m) ? m : move_none;
}

std::string score_text(Value v) {
  if (v == value_none) return "none";
  if (std::abs(v) < value_mate_bound) return "cp " + std::to_string(v * 100 / 90);
  // The distance is 0 here, and a plain number would lose the minus sign.
  if (v == -value_mate) return "mate -0";
  // value_mate - 3 prints "mate 3", and -value_mate + 4 prints "mate -4".
  return "mate " + std::to_string(v > 0 ? value_mate - v : -value_mate - v);
}

std::string info_text(const std::vector<RootCandidate>& rm, const InfoContext& ctx) {
  const std::size_t count = std::min<uint64_t>(rm.size(), ctx.multi_pv);
  if (count == 0) return "";
  // The added millisecond keeps the divisor above zero.
  const uint64_t nps = ctx.nodes * 1000 / uint64_t(ctx.elapsed_ms + 1);

  std::ostringstream os;
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    // At depth 10 with pv_index 1, candidates 0 and 1 report depth 10, and candidate 2 its
    // previous score at depth 9.
    const bool updated = i <= ctx.pv_index && rm[i].score != -value_infinite;
    if (ctx.depth == 1 && !updated) continue;
    const Value v = updated ? rm[i].score : rm[i].previous_score;
    if (v == -value_infinite) continue;

    // Candidates may be skipped, so i == 0 would not do as the test for the first line.
    if (!first) os << '\n';
    first = false;
    os << "info depth " << (updated ? ctx.depth : ctx.depth - 1) << " seldepth "
       << rm[i].max_ply_reached << " score " << score_text(v);
    if (i == ctx.pv_index)
      os << (v >= ctx.beta ? " lowerbound" : v <= ctx.alpha ? " upperbound" : "");
    if (count != 1) os << " multipv " << i + 1;
    os << " nodes " << ctx.nodes << " nps " << nps;
    if (ctx.elapsed_ms >= 1000 && ctx.hashfull) os << " hashfull " << ctx.hashfull();
    os << " time " << ctx.elapsed_ms + 1 << " pv";
    if (ctx.pv_text)
      os << ctx.pv_text(i);
    else
      for (Move m : rm[i].pv) os << ' ' << move_text(m);
  }
  return os.str();
}

}  // namespace USI
