// The SDL platform's overlay: its state on SDL's clock and its panel,
// drawn anew only when what it shows changes.
#include "platform/sdl/overlayview.h"

#include <SDL_timer.h>

#include <utility>
#include <vector>

#include "platform/overlay.h"

namespace {

struct OverlayView {
    Overlay overlay;
    std::vector<OverlayLine> lines;   // what the panel shows
    int32_t maxWidth = 0;             // and the width it was laid out for
    OverlayImage panel;
    uint64_t revision = 0;
};

OverlayView& view()
{
    static OverlayView v;
    return v;
}

}   // namespace

Overlay& sdlOverlay()
{
    return view().overlay;
}

int64_t overlayClockMs()
{
    return static_cast<int64_t>(SDL_GetTicks64());
}

void noteOnOverlay(OverlayNoteKind kind, const std::string& text)
{
    overlayNote(view().overlay, kind, text, overlayClockMs());
}

const OverlayImage& overlayPanel(int32_t pictureWidth, int32_t pictureHeight, uint64_t* revision)
{
    OverlayView& v = view();
    std::vector<OverlayLine> lines = overlayLines(v.overlay, overlayClockMs());
    const int32_t maxWidth = overlayMaxWidth(pictureWidth, pictureHeight);
    if (lines != v.lines || maxWidth != v.maxWidth) {
        v.lines = std::move(lines);
        v.maxWidth = maxWidth;
        drawOverlay(v.lines, v.lines.empty() ? nullptr : overlayFont("Cour14.fnt"), maxWidth, &v.panel);
        ++v.revision;
    }
    *revision = v.revision;
    return v.panel;
}

int64_t overlayNextChangeMs()
{
    return overlayNextChange(view().overlay, overlayClockMs());
}

// --- What the game and the players of recordings tell -------------------------------

void announceSetting(const char* text)
{
    noteOnOverlay(OverlayNoteKind::setting, text != nullptr ? text : "");
}

void showPlayback(const char* name, int64_t turnsPlayed, int64_t totalTurns, const char* speed)
{
    PlaybackMarker& marker = view().overlay.playback;
    marker.shown = true;
    marker.name = name != nullptr ? name : "";
    marker.turnsPlayed = turnsPlayed;
    marker.totalTurns = totalTurns;
    marker.speed = speed != nullptr ? speed : "";
}

void hidePlayback()
{
    view().overlay.playback = PlaybackMarker{};
}
