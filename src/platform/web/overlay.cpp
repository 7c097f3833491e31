// The overlay in the page: one Overlay on the page's clock, the calls of
// platform/overlay.h, and the panel handed to the page (Module.page.putOverlay,
// RGBA bytes and where they go, magnified, in the picture; or none)
// whenever it or the picture's size changes, to be drawn over the canvas's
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
    int32_t pictureWidth = 0;         // and for a picture of this size, in CSS pixels
    int32_t pictureHeight = 0;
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
EM_JS(void, pagePutOverlay, (const uint32_t* rgba, int32_t width, int32_t height, int32_t left, int32_t top,
                             int32_t scale), {
    if (Module.page && Module.page.putOverlay)
        Module.page.putOverlay(width > 0 ? {pixels: new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                                            width, height, left, top, scale} : null);
});
// clang-format on

// The picture's size on the page, in CSS pixels: 640x480 until the page says.
// clang-format off
EM_JS(int32_t, pagePictureSize, (int32_t height), {
    const size = Module.page && Module.page.pictureSize ? Module.page.pictureSize() : null;
    return size ? (height ? size.height : size.width) : (height ? 480 : 640);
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
    const int32_t width = pagePictureSize(0);
    const int32_t height = pagePictureSize(1);
    if (lines == p.lines && width == p.pictureWidth && height == p.pictureHeight)
        return;
    p.lines = std::move(lines);
    p.pictureWidth = width;
    p.pictureHeight = height;
    drawOverlay(p.lines, p.lines.empty() ? nullptr : overlayFont("Cour14.fnt"),
                overlayMaxWidth(width, height), &p.panel);
    p.rgba.resize(p.panel.pixels.size());
    for (size_t i = 0; i < p.panel.pixels.size(); ++i) {   // 0xAARRGGBB to R, G, B, A in memory
        const uint32_t pixel = p.panel.pixels[i];
        p.rgba[i] = (pixel & 0xff00ff00u) | (pixel >> 16 & 0xffu) | (pixel & 0xffu) << 16;
    }
    const OverlaySpot spot = placeOverlay(0, 0, height, p.panel);
    pagePutOverlay(p.rgba.data(), p.panel.width, p.panel.height, spot.left, spot.top, spot.scale);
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
