// The three per-frame pools: wall pieces, coverage spans and draw links.
#include "render/pools.h"

#include <cstddef>

#include "records/state.h"
#include "render/coverage.h"
#include "render/draworder.h"
#include "render/lastpainter.h"
#include "render/wallpiece.h"

namespace {

// Each pool is one array chained through poolNext in array order.
WallPiece* wallPieceStore = nullptr;
CoverageSpan* coverageSpanStore = nullptr;
DrawLink* drawLinkStore = nullptr;

template <typename Record>
Record* chainRecords(Record* records, int64_t count)
{
    for (int64_t i = 0; i + 1 < count; ++i) {
        records[i].poolNext = &records[i + 1];
    }
    return count > 0 ? &records[0] : nullptr;
}

}   // namespace

void buildFramePools(int64_t drawLinkCount)
{
    releaseFramePools();
    if (drawLinkCount < 0) {
        drawLinkCount = 0;
    }

    wallPieceStore = new WallPiece[wallPiecePoolSize];
    coverageSpanStore = new CoverageSpan[coverageSpanPoolSize];
    drawLinkStore = drawLinkCount > 0 ? new DrawLink[static_cast<std::size_t>(drawLinkCount)] : nullptr;

    gameState.wallPieceChain = chainRecords(wallPieceStore, wallPiecePoolSize);
    gameState.coverageSpanChain = chainRecords(coverageSpanStore, coverageSpanPoolSize);
    gameState.drawLinkChain = chainRecords(drawLinkStore, drawLinkCount);
    gameState.wallPieceCursor = gameState.wallPieceChain;
    gameState.coverageSpanCursor = gameState.coverageSpanChain;
    gameState.drawLinkCursor = gameState.drawLinkChain;
    // Every robot gets the same number of links: so many robots at most.
    sizePaintSequence(wallPiecePoolSize + drawLinkCount / drawLinksPerRobot);
}

void releaseFramePools()
{
    delete[] wallPieceStore;
    delete[] coverageSpanStore;
    delete[] drawLinkStore;
    sizePaintSequence(0);
    wallPieceStore = nullptr;
    coverageSpanStore = nullptr;
    drawLinkStore = nullptr;

    gameState.wallPieceChain = nullptr;
    gameState.wallPieceCursor = nullptr;
    gameState.coverageSpanChain = nullptr;
    gameState.coverageSpanCursor = nullptr;
    gameState.drawLinkChain = nullptr;
    gameState.drawLinkCursor = nullptr;

    // Nothing of the last frame may point into the released records.
    rangeTreeRoot = nullptr;
    coverageHead = nullptr;
    drawQueueHead = nullptr;
    drawQueueTail = nullptr;
}
