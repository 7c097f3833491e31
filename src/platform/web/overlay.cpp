// The overlay in the page: one Overlay on the page's clock, the calls of
// platform/overlay.h, and the panel handed to the page (Module.page.putOverlay,
// RGBA bytes, or none) whenever it changes, to be drawn over the canvas's
// picture, never into the frame.
#include <emscripten.h>

#include <utility>
#include <vector>

#include "platform/common/overlay.h"
#include "platform/overlay.h"
#include "platform/web/webinternal.h"

namespace {

struct PageOverlay {
    Overlay overlay;
    std::vector<OverlayLine> lines;   // what the page was given last
    OverlayImage panel;
    std::vector<uint32_t> rgba;
};

PageOverlay& pageOverlay()
{
    static PageOverlay p;
    return p;
}

int64_t nowMs()
{
    return static_cast<int64_t>(emscripten_get_now());
}

// clang-format off
EM_JS(void, pagePutOverlay, (const uint32_t* rgba, int32_t width, int32_t height), {
    if (Module.page && Module.page.putOverlay)
        Module.page.putOverlay(width > 0 ? new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4) : null,
                               width, height);
});
// clang-format on

}   // namespace

namespace webplatform {

Overlay& overlay()
{
    return pageOverlay().overlay;
}

void presentOverlay()
{
    PageOverlay& p = pageOverlay();
    std::vector<OverlayLine> lines = overlayLines(p.overlay, nowMs());
    if (lines == p.lines)
        return;
    p.lines = std::move(lines);
    drawOverlay(p.lines, p.lines.empty() ? nullptr : overlayFont("Cour14.fnt"),
                overlayMaxWidth(frameWidth, frameHeight), &p.panel);
    p.rgba.resize(p.panel.pixels.size());
    for (size_t i = 0; i < p.panel.pixels.size(); ++i) {   // 0xAARRGGBB to R, G, B, A in memory
        const uint32_t pixel = p.panel.pixels[i];
        p.rgba[i] = (pixel & 0xff00ff00u) | (pixel >> 16 & 0xffu) | (pixel & 0xffu) << 16;
    }
    pagePutOverlay(p.rgba.data(), p.panel.width, p.panel.height);
}

}   // namespace webplatform

void announceSetting(const char* text)
{
    overlayNote(webplatform::overlay(), OverlayNoteKind::setting, text != nullptr ? text : "", nowMs());
}

void showPlayback(const char* name, int64_t turnsPlayed, int64_t totalTurns, const char* speed)
{
    webplatform::overlay().playback = PlaybackMarker{true, name != nullptr ? name : "", turnsPlayed,
                                                     totalTurns, speed != nullptr ? speed : ""};
}

void hidePlayback()
{
    webplatform::overlay().playback = PlaybackMarker{};
}
