/*
 * Fills a LegalMoves list with the position's legal moves and rewinds it to the first.
 */
#include "book/book_tree_walk.h"

#include "board/movegen.h"

namespace Book {

void LegalMoves::generate(const Position& pos) {
  MoveList legal;
  legal.last = MoveGen::generate_legal_all(pos, legal.begin());
  moves_.clear();
  for (const ScoredMove& sm : legal) moves_.push_back(sm.move);
  next_ = 0;
}

}  // namespace Book
