// The depth-first walk that the book commands run over a game tree. Its levels live on the
// heap, one state record and one frame per ply, so a line of any length walks without
// exhausting the stack; the caller's walk decides what a visit does.
#pragma once
#include <deque>
#include <vector>

#include "board/position.h"

namespace Book {

// The legal moves of a visit in generation order, handed out one at a time.
class LegalMoves {
 public:
  void generate(const Position& pos);
  // move_none when every move has been handed out.
  Move next() { return next_ < moves_.size() ? moves_[next_++] : move_none; }

 private:
  std::vector<Move> moves_;
  std::size_t next_ = 0;
};

// Walk supplies:
//   Frame                 the data of one visit, default-constructible
//   bool enter(Position&, Frame&, Frame* parent)  start a visit (parent null at the root);
//                         false when the position is a leaf with nothing to expand
//   Move next_move(Position&, Frame&)   the next move to expand, move_none when done
//   void play_move(Position&, Move, PositionState&)
//   void undo_move(Position&, Move)
//   void leave(Position&, Frame&)       every move of an entered visit is expanded
//   void child_done(Position&, Frame& parent, Move, Frame& child)   the child's move undone
// Returns the root's frame.
template <class Walk>
typename Walk::Frame walk_tree(Position& pos, Walk& walk) {
  struct Level {
    typename Walk::Frame frame;
    PositionState state{};
    Move move = move_none;
  };
  // A deque keeps every level in place while the walk grows and shrinks at its end.
  std::deque<Level> levels(1);
  if (!walk.enter(pos, levels.front().frame, nullptr)) return std::move(levels.front().frame);
  for (;;) {
    Level& top   = levels.back();
    const Move m = walk.next_move(pos, top.frame);
    if (m != move_none) {
      Level& child = levels.emplace_back();
      child.move   = m;
      walk.play_move(pos, m, child.state);
      if (walk.enter(pos, child.frame, &top.frame)) continue;
    } else {
      walk.leave(pos, top.frame);
      if (levels.size() == 1) return std::move(levels.front().frame);
    }
    Level& done   = levels.back();
    Level& parent = levels[levels.size() - 2];
    walk.undo_move(pos, done.move);
    walk.child_done(pos, parent.frame, done.move, done.frame);
    levels.pop_back();
  }
}

}  // namespace Book
