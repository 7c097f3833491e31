// The platform's own overlay, shared by the desktop and the page: what it
// shows ("Paused", notes that run out after two seconds, the marker of a
// recording being played), laid out as lines of the game's font in a small
// panel and drawn into an image that a backend blends, magnified by a whole
// factor, into the bottom-left corner of the picture it presents. Never
// drawn into the game's frame. No SDL, no browser: plain data in and out.
//
// How a backend uses it:
//   1. Keep one Overlay. Tell it what happens with the time of a clock of
//      its own, in milliseconds: overlayNote for the screenshot key and for
//      announceSetting; `paused`; `playback` for showPlayback/hidePlayback.
//   2. At each present, overlayLines(overlay, now). When they differ from
//      the lines last drawn, drawOverlay them (maxWidth from
//      overlayMaxWidth) and upload the image; nothing to show when it is
//      empty.
//   3. Blend the image (0xAARRGGBB, straight alpha) at placeOverlay's spot.
//   4. While nothing else presents (a pause), present again by
//      overlayNextChange, so that a note that runs out goes away.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Font;

// How long a note stays.
constexpr int64_t overlayNoteMs = 2000;

// A note replaces the one of its kind before it.
enum class OverlayNoteKind { screenshot, setting };
constexpr int32_t overlayNoteKinds = 2;

struct OverlayNote {
    std::string text;
    int64_t untilMs = 0;   // shown while now < untilMs
};

struct PlaybackMarker {
    bool shown = false;
    std::string name;
    int64_t turnsPlayed = 0;
    int64_t totalTurns = 0;
    std::string speed;   // empty at the game's own speed
};

struct Overlay {
    bool paused = false;
    PlaybackMarker playback;
    OverlayNote notes[overlayNoteKinds];
};

// Shows text for overlayNoteMs from nowMs.
void overlayNote(Overlay& overlay, OverlayNoteKind kind, const std::string& text, int64_t nowMs);

// One line of the panel; with a progress bar below its text when
// barPermille is 0..1000.
struct OverlayLine {
    std::string text;
    int32_t barPermille = -1;
    bool operator==(const OverlayLine& other) const = default;
};

// What shows at nowMs, top to bottom: "Paused", the playback marker, the
// screenshot note, the setting note.
std::vector<OverlayLine> overlayLines(const Overlay& overlay, int64_t nowMs);

// The first time after nowMs at which the lines change by themselves (a
// note running out), or -1 when none will.
int64_t overlayNextChange(const Overlay& overlay, int64_t nowMs);

// "NAME  1:05 / 12:30" for turns at 60 a second (hours when there are),
// then the speed when there is one: "NAME  1:05 / 12:30  4x".
std::string playbackText(const PlaybackMarker& marker);

// The panel as pixels, 0xAARRGGBB with straight alpha; empty (0 x 0) when
// there are no lines.
struct OverlayImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Lays out and draws the lines with the font: a dark, half-transparent
// panel, white text, bars. A line wider than maxWidth pixels loses
// characters from its middle for "...". Without a font, only the bars show.
void drawOverlay(const std::vector<OverlayLine>& lines, const Font* font, int32_t maxWidth,
                 OverlayImage* image);

// The whole factor the panel is magnified by on a picture this high, and
// the widest panel (before magnification) that fits a picture this wide.
int32_t overlayScale(int32_t pictureHeight);
int32_t overlayMaxWidth(int32_t pictureWidth, int32_t pictureHeight);

// Where the magnified panel goes: the bottom-left corner of the picture
// (given in output pixels), a small margin inside it.
struct OverlaySpot {
    int32_t left = 0;
    int32_t top = 0;
    int32_t scale = 1;
};
OverlaySpot placeOverlay(int32_t pictureLeft, int32_t pictureTop, int32_t pictureHeight,
                         const OverlayImage& image);

// The game's font for the overlay, loaded once; the kit's last error (which
// the game may still read) stays as it was. Null when it cannot be read.
const Font* overlayFont(const char* fileName);
