// Painting the frame's drawables so that each pixel is written once, by the
// drawable that paints it last in the draw order.
#pragma once
#include <cstdint>

struct Drawable;

// Paints the drawables chained through drawNext from first, in that order
// as far as the picture goes: the frame ends up byte for byte as if each
// one's draw had run in turn. Wall pieces are painted as they are; robots
// are painted back to front of the order, each pixel only when nothing
// later in the order paints it, and robots that later drawables hide wholly
// are not painted at all.
void paintByLastPainter(Drawable* first);

// Makes room for a frame of this many drawables (wall pieces and robots);
// the frame pools call it. Longer frames are painted draw by draw.
void sizePaintSequence(int64_t drawables);

// Whether drawInOrder paints through paintByLastPainter (the default) or
// calls every drawable's draw in turn; the tests compare the two.
extern bool lastPainterPainting;

// Counts since the program started, for the tests and the benchmark.
struct LastPainterCounts {
    int64_t robotsPainted = 0;   // robots whose faces were looked at
    int64_t robotsSkipped = 0;   // robots wholly hidden by later drawables
    int64_t splitColumns = 0;    // columns whose taken rows fell apart
};
extern LastPainterCounts lastPainterCounts;
