// The three per-frame pools, built at every world reset and rewound every frame.
#pragma once
#include <cstdint>

constexpr int32_t coverageSpanPoolSize = 642;
constexpr int32_t drawLinksPerRobot = 640;

// Builds the wall-piece, span and draw-link pools into gameState (releasing
// any previous ones). drawLinkCount may be 0.
void buildFramePools(int64_t drawLinkCount);
void releaseFramePools();
