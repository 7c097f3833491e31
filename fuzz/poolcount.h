// How much of each per-frame pool the last frame took, counted from the chain to its cursor.
#pragma once
#include <cstdint>

#include "records/state.h"
#include "render/coverage.h"
#include "render/draworder.h"
#include "render/wallpiece.h"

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

// The frame rewinds the draw-link cursor before it paints, so links are
// counted by what they hold: clear every link's target before the frame,
// count the links that have one after it.
inline void clearDrawLinks()
{
    for (DrawLink* link = gameState.drawLinkChain; link != nullptr; link = link->poolNext)
        link->target = nullptr;
}

inline int64_t drawLinksTaken()
{
    int64_t taken = 0;
    for (const DrawLink* link = gameState.drawLinkChain; link != nullptr && link->target != nullptr;
         link = link->poolNext)
        ++taken;
    return taken;
}

// Wall pieces and spans as the frame left them; draw links as counted above.
inline PoolUse poolUse()
{
    return {recordsTaken(gameState.wallPieceChain, gameState.wallPieceCursor),
            recordsTaken(gameState.coverageSpanChain, gameState.coverageSpanCursor), drawLinksTaken()};
}
