// The move-ordering tables that every search thread owns: the move orderer reads them,
// the searches teach them, the pool zeroes them between games.
#pragma once
#include <array>
#include <cstdint>

#include "board/types.h"

// [from' * 81 + to][colour]; from' is the origin square, or 128 + the dropped piece type, as
// the move word holds them.
using QuietMoveHistory = std::array<std::array<int16_t, 2>, 136 * 81>;
// [to][piece after the move][captured piece code & 15]
using CaptureMoveHistory = std::array<std::array<std::array<int16_t, 16>, 32>, 81>;
// [piece after the move][to] of a move as the follow-up of one earlier move; piece first, so
// that the moves of one piece, a drop's above all, share cache lines.
using FollowUpHistory = std::array<std::array<int16_t, 81>, 32>;
// [previous move's destination][piece there]: the quiet move that last refuted it
using ReplyMoveTable = std::array<std::array<Move, 32>, 81>;
