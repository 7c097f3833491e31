// The platform's overlay: its lines at a time, their layout and their
// pixels.
#include "platform/common/overlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/assets.h"
#include "platform/common/font.h"
#include "platform/common/softkit.h"

namespace {

// Turns the overlay's state at a given time into lines, the lines into a pixel image, and the
// picture's size into a scale and a spot for that image. drawOverlay measures the lines before it
// allocates the panel, then walks them again with the same row heights to draw them. Layout is in
// unmagnified pixels, so overlayMaxWidth divides by the scale that placeOverlay later hands back.
constexpr int32_t turnsPerSecond = 60;
constexpr int32_t padding = 4;     // panel edge to text
constexpr int32_t lineGap = 2;     // between lines
constexpr int32_t barHeight = 6;   // a progress bar, its frame included
constexpr int32_t barMinWidth = 160;
constexpr int32_t margin = 8;                // picture edge to panel, before magnification
constexpr int32_t fallbackLineHeight = 14;   // without a font
constexpr int32_t scaleStep = 720;           // picture rows per step of magnification

constexpr uint32_t panelColour = 0xb0000000u;   // black, about two thirds opaque
constexpr uint32_t textColour = 0xffffffffu;
constexpr uint32_t barTrackColour = 0xff505050u;
constexpr uint32_t barFillColour = 0xffe0e0e0u;
constexpr const char* ellipsis = "...";

int32_t textWidth(const Font* font, const std::string& text)
{
    // With no width to measure, fitText returns the text whole.
    if (font == nullptr)
        return 0;
    int32_t width = 0;
    for (const char c : text)
        width += font->glyphs[static_cast<uint8_t>(c)].advance;
    return width;
}

// The text, its middle given up for "..." until it fits.
std::string fitText(const Font* font, const std::string& text, int32_t width)
{
    if (textWidth(font, text) <= width)
        return text;
    std::string head = text.substr(0, text.size() / 2);
    std::string tail = text.substr(text.size() / 2);
    while (!head.empty() || !tail.empty()) {
        // The longer half loses the character next to the middle, the tail on a tie: "abcdef"
        // becomes "abc...ef", then "ab...ef". The last try is "..." alone, and if even that is too
        // wide the text is empty.
        if (tail.size() >= head.size() && !tail.empty())
            tail.erase(0, 1);
        else
            head.pop_back();
        const std::string shortened = head + ellipsis + tail;
        if (textWidth(font, shortened) <= width)
            return shortened;
    }
    return "";
}

int32_t lineHeight(const Font* font)
{
    return font != nullptr && font->cellHeight > 0 ? font->cellHeight : fallbackLineHeight;
}

int32_t rowsOf(const OverlayLine& line, const Font* font)
{
    // A negative barPermille means no bar. With the fallback height a line with a bar takes 14 + 2
    // + 6 = 22 rows.
    return lineHeight(font) + (line.barPermille >= 0 ? lineGap + barHeight : 0);
}

void fillRect(OverlayImage* image, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour)
{
    // Cut to the image on all four sides, so callers may pass glyph pixels that hang over an edge.
    const int32_t right = std::min(left + width, image->width);
    const int32_t bottom = std::min(top + height, image->height);
    for (int32_t y = std::max(top, 0); y < bottom; ++y)
        for (int32_t x = std::max(left, 0); x < right; ++x)
            image->pixels[static_cast<size_t>(y) * image->width + x] = colour;
}

void drawText(OverlayImage* image, const Font& font, const std::string& text, int32_t left, int32_t top)
{
    int32_t pen = left;
    const int32_t baseline = top + font.ascent;
    for (const char c : text) {
        const Glyph& glyph = font.glyphs[static_cast<uint8_t>(c)];
        for (int32_t row = 0; row < glyph.rows; ++row)
            for (int32_t col = 0; col < glyph.width; ++col)
                if (glyph.pixels[static_cast<size_t>(row * glyph.width + col)] != 0)
                    fillRect(image, pen + glyph.left + col, baseline - glyph.top + row, 1, 1, textColour);
        pen += glyph.advance;
    }
}

void drawBar(OverlayImage* image, int32_t permille, int32_t left, int32_t top, int32_t width)
{
    fillRect(image, left, top, width, barHeight, barTrackColour);
    // One pixel of track stays visible on each side. At width 160 and 500 permille, 79 of the 158
    // inner pixels are filled; a width of 1 gives a negative fill, which draws nothing.
    const int32_t inner = width - 2;
    const int32_t filled =
        static_cast<int32_t>(static_cast<int64_t>(inner) * std::clamp(permille, 0, 1000) / 1000);
    fillRect(image, left + 1, top + 1, filled, barHeight - 2, barFillColour);
}

std::string clockText(int64_t turns)
{
    // Whole seconds, rounded down, with negative counts shown as 0:00. 223500 turns are 3725
    // seconds, shown as 1:02:05.
    const int64_t seconds = std::max<int64_t>(turns, 0) / turnsPerSecond;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

}   // namespace

void overlayNote(Overlay& overlay, OverlayNoteKind kind, const std::string& text, int64_t nowMs)
{
    // One slot per kind: a new note replaces the old one of its kind and starts its time afresh.
    OverlayNote& note = overlay.notes[static_cast<int32_t>(kind)];
    note.text = text;
    note.untilMs = nowMs + overlayNoteMs;
}

std::vector<OverlayLine> overlayLines(const Overlay& overlay, int64_t nowMs)
{
    std::vector<OverlayLine> lines;
    if (overlay.paused)
        lines.push_back({"Paused"});
    const PlaybackMarker& marker = overlay.playback;
    if (marker.shown) {
        // At least 1, so an empty recording does not divide by zero. Played turns are clamped to
        // it, which keeps the bar within 0..1000: 90 of 360 turns give 250.
        const int64_t total = std::max<int64_t>(marker.totalTurns, 1);
        const int64_t played = std::clamp<int64_t>(marker.turnsPlayed, 0, total);
        lines.push_back({playbackText(marker), static_cast<int32_t>(played * 1000 / total)});
    }
    for (const OverlayNote& note : overlay.notes)
        if (nowMs < note.untilMs && !note.text.empty())
            lines.push_back({note.text});
    return lines;
}

int64_t overlayNextChange(const Overlay& overlay, int64_t nowMs)
{
    // Stays -1 when no note is showing. The test matches the one in overlayLines, so the time
    // returned is the first at which that note is gone.
    int64_t next = -1;
    for (const OverlayNote& note : overlay.notes)
        if (nowMs < note.untilMs && !note.text.empty() && (next < 0 || note.untilMs < next))
            next = note.untilMs;
    return next;
}

std::string playbackText(const PlaybackMarker& marker)
{
    std::string text = clockText(marker.turnsPlayed) + " / " + clockText(marker.totalTurns);
    if (!marker.name.empty())
        text = marker.name + "  " + text;
    return marker.speed.empty() ? text : text + "  " + marker.speed;
}

void drawOverlay(const std::vector<OverlayLine>& lines, const Font* font, int32_t maxWidth,
                 OverlayImage* image)
{
    *image = OverlayImage{};
    if (lines.empty())
        return;
    const int32_t widest = std::max(maxWidth - 2 * padding, 1);
    int32_t inner = 0;
    // One gap short, because each line below adds a gap after itself and the last needs none. Two
    // plain lines of 14 rows give 6 + 16 + 16 = 38.
    int32_t height = 2 * padding - lineGap;
    for (const OverlayLine& line : lines) {
        // Capped at the widest allowed, so only a text beyond that cap is shortened when drawn.
        inner = std::max(inner, std::min(textWidth(font, line.text), widest));
        if (line.barPermille >= 0)
            inner = std::max(inner, std::min(barMinWidth, widest));
        height += rowsOf(line, font) + lineGap;
    }
    image->width = inner + 2 * padding;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(image->width) * image->height, panelColour);
    int32_t top = padding;
    for (const OverlayLine& line : lines) {
        // Without a font the text is left out, but its rows stay reserved and the bars keep their
        // places.
        if (font != nullptr)
            drawText(image, *font, fitText(font, line.text, inner), padding, top);
        if (line.barPermille >= 0)
            drawBar(image, line.barPermille, padding, top + lineHeight(font) + lineGap, inner);
        top += rowsOf(line, font) + lineGap;
    }
}

int32_t overlayScale(int32_t pictureHeight)
{
    // Whole steps only: 1440 rows give 2, and anything below 1440 gives 1.
    return std::max(1, pictureHeight / scaleStep);
}

int32_t overlayMaxWidth(int32_t pictureWidth, int32_t pictureHeight)
{
    // The margins come off after the division, as they are magnified too: a 1920x1440 picture
    // leaves 1920 / 2 - 16 = 944.
    return std::max(pictureWidth / overlayScale(pictureHeight) - 2 * margin, 1);
}

OverlaySpot placeOverlay(int32_t pictureLeft, int32_t pictureTop, int32_t pictureHeight,
                         const OverlayImage& image)
{
    OverlaySpot spot;
    spot.scale = overlayScale(pictureHeight);
    spot.left = pictureLeft + margin * spot.scale;
    // Measured up from the picture's bottom: 38 rows at scale 2 in a 1440-row picture start at
    // 1440 - 46 * 2 = 1348 below its top. A panel too tall for the picture starts at its top
    // instead.
    spot.top = std::max(pictureTop, pictureTop + pictureHeight - (margin + image.height) * spot.scale);
    return spot;
}

const Font* overlayFont(const char* fileName)
{
    static bool tried = false;
    static Font* font = nullptr;
    if (tried)
        return font;
    // Set before the load, so a failed load is not tried again; later calls get the first result
    // whatever name they pass.
    tried = true;
    SoftKit& kit = softKit();
    // loadFontFile records its failures as the kit's last error. The old one is put back, so a
    // missing overlay font does not overwrite an error still waiting to be taken.
    const int32_t error = kit.lastError;
    const std::string errorText = kit.lastErrorText;
    font = loadFontFile(fileName);
    kit.lastError = error;
    kit.lastErrorText = errorText;
    return font;
}
