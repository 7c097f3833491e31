// How much of each per-frame pool the last frame took, counted from the chain to its cursor.
#pragma once
#include <cstdint>

#include "render/coverage.h"
#include "render/drawable.h"
#include "render/draworder.h"
#include "world/state.h"

struct PoolUse {
    int64_t wallPieces = 0;
    int64_t coverageSpans = 0;
    int64_t drawLinks = 0;
};

template <typename Record>
int64_t recordsTaken(const Record* chain, const Record* cursor)
{
    int64_t taken = 0;
    for (const Record* r = chain; r != nullptr && r != cursor; r = r->poolNext)
        ++taken;
    return taken;
}

inline PoolUse poolUse()
{
    return {recordsTaken(gameState.wallPieceChain, gameState.wallPieceCursor),
            recordsTaken(gameState.coverageSpanChain, gameState.coverageSpanCursor),
            recordsTaken(gameState.drawLinkChain, gameState.drawLinkCursor)};
}
