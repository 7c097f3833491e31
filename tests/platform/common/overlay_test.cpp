// The platform's overlay without any screen: what it shows at a time, how
// its notes run out, the playback marker's text and bar, the panel's
// pixels drawn with the HUD font, and where the panel goes on a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/font.h"
#include "platform/common/overlay.h"
#include "platform/common/softkit.h"

namespace {

using Lines = std::vector<OverlayLine>;

constexpr uint32_t white = 0xffffffffu;

TEST(Overlay, NotesShowForTwoSecondsAndReplaceTheirKind)
{
    Overlay overlay;
    EXPECT_EQ(overlayLines(overlay, 0), Lines{});
    overlayNote(overlay, OverlayNoteKind::setting, "God mode on", 1000);
    EXPECT_EQ(overlayLines(overlay, 1000), Lines{{"God mode on"}});
    EXPECT_EQ(overlayLines(overlay, 2999), Lines{{"God mode on"}});
    EXPECT_EQ(overlayLines(overlay, 3000), Lines{});
    EXPECT_EQ(overlayNextChange(overlay, 1500), 3000);
    EXPECT_EQ(overlayNextChange(overlay, 3000), -1);

    overlayNote(overlay, OverlayNoteKind::setting, "Detail 4", 5000);
    overlayNote(overlay, OverlayNoteKind::screenshot, "Screenshot saved: /tmp/a.png", 5500);
    overlayNote(overlay, OverlayNoteKind::setting, "Detail 1", 6000);   // in the place of Detail 4
    EXPECT_EQ(overlayLines(overlay, 6000), (Lines{{"Screenshot saved: /tmp/a.png"}, {"Detail 1"}}));
    EXPECT_EQ(overlayNextChange(overlay, 6000), 7500);
    EXPECT_EQ(overlayLines(overlay, 7500), Lines{{"Detail 1"}});
}

TEST(Overlay, PausedComesFirstThenThePlaybackMarker)
{
    Overlay overlay;
    overlay.paused = true;
    overlay.playback = PlaybackMarker{true, "run.txt", 900, 3600, ""};
    overlayNote(overlay, OverlayNoteKind::setting, "Wall collision off", 0);
    EXPECT_EQ(overlayLines(overlay, 10),
              (Lines{{"Paused"}, {"run.txt  0:15 / 1:00", 250}, {"Wall collision off"}}));
    overlay.paused = false;
    overlay.playback.turnsPlayed = 5000;   // past the end: a full bar
    EXPECT_EQ(overlayLines(overlay, 3000), (Lines{{"run.txt  1:23 / 1:00", 1000}}));
    overlay.playback = PlaybackMarker{};
    EXPECT_EQ(overlayLines(overlay, 3000), Lines{});
}

TEST(Overlay, PlaybackTimesCountSixtyTurnsASecond)
{
    const struct {
        const char* name;
        int64_t played, total;
        const char* speed;
        const char* text;
    } cases[] = {
        {"demo.txt", 0, 125 * 60, "", "demo.txt  0:00 / 2:05"},
        {"", 59, 60, "", "0:00 / 0:01"},
        {"long", 3600 * 60 + 61 * 60, 36000, "", "long  1:01:01 / 10:00"},
        {"x", -5, 0, "", "x  0:00 / 0:00"},
        {"run.skrec", 600, 1200, "1/4x", "run.skrec  0:10 / 0:20  1/4x"},
        {"", 60, 60, "8x", "0:01 / 0:01  8x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playbackText(PlaybackMarker{true, c.name, c.played, c.total, c.speed}), c.text);
}

class OverlayPanel : public testing::Test {
protected:
    void SetUp() override
    {
        font = loadFontFile(SKELETON_DATA_DIR "/Cour14.fnt");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { freeFont(font); }

    int32_t advance(const std::string& text) const
    {
        int32_t width = 0;
        for (const char c : text)
            width += font->glyphs[static_cast<uint8_t>(c)].advance;
        return width;
    }
    int32_t inkOf(const std::string& text) const
    {
        int32_t ink = 0;
        for (const char c : text) {
            const std::vector<uint8_t>& bits = font->glyphs[static_cast<uint8_t>(c)].pixels;
            ink += static_cast<int32_t>(std::count(bits.begin(), bits.end(), 1));
        }
        return ink;
    }
    static int32_t count(const OverlayImage& image, uint32_t colour)
    {
        return static_cast<int32_t>(std::count(image.pixels.begin(), image.pixels.end(), colour));
    }

    Font* font = nullptr;
};

// A dark, half-transparent panel around white text: every set pixel of
// the glyphs, nothing else white.
TEST_F(OverlayPanel, TextIsDrawnInWhiteOnAHalfTransparentPanel)
{
    OverlayImage image;
    drawOverlay({}, font, 600, &image);
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());

    drawOverlay({{"Paused"}}, font, 600, &image);
    EXPECT_EQ(image.width, advance("Paused") + 8);
    EXPECT_EQ(image.height, font->cellHeight + 8);
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width * image.height));
    const uint32_t panel = image.pixels[0];
    EXPECT_GT(panel >> 24, 0x40u);
    EXPECT_LT(panel >> 24, 0xffu);
    EXPECT_EQ(panel & 0xffffffu, 0u);
    EXPECT_EQ(count(image, white), inkOf("Paused"));
    EXPECT_EQ(count(image, white) + count(image, panel), image.width * image.height);
}

// A line with a bar: the track below the text, filled to the share.
TEST_F(OverlayPanel, BarsShowTheShareFilled)
{
    OverlayImage empty, half, full;
    drawOverlay({{"", 0}}, font, 600, &empty);
    drawOverlay({{"", 500}}, font, 600, &half);
    drawOverlay({{"", 1000}}, font, 600, &full);
    EXPECT_EQ(empty.width, half.width);
    EXPECT_GE(half.width, 160);   // a bar is never too short to read
    const auto filled = [](const OverlayImage& image) {
        return static_cast<int32_t>(std::count_if(image.pixels.begin(), image.pixels.end(), [&](uint32_t p) {
            return p >> 24 == 0xff && p != image.pixels[0] && (p & 0xff) > 0x80;
        }));
    };
    EXPECT_EQ(filled(empty), 0);
    EXPECT_GT(filled(full), 0);
    EXPECT_NEAR(filled(half), filled(full) / 2, 8);
}

// A line too long for the picture gives up its middle; the panel fits.
TEST_F(OverlayPanel, LongLinesFitTheirMiddleGivenUp)
{
    const std::string path =
        "Screenshot saved: /home/someone/Pictures/skeleton/skeleton-20261231-235959-12.png";
    OverlayImage image;
    drawOverlay({{path}}, font, 200, &image);
    EXPECT_LE(image.width, 200);
    EXPECT_GT(image.width, 150);
    EXPECT_LT(count(image, white), inkOf(path));
    EXPECT_GE(count(image, white), inkOf("...") + inkOf("Scr") + inkOf("png"));
    drawOverlay({{path}}, font, 2000, &image);
    EXPECT_EQ(count(image, white), inkOf(path));
}

TEST(OverlayPlace, PanelSitsInTheBottomLeftCornerMagnifiedOnLargePictures)
{
    OverlayImage image;
    image.width = 60;
    image.height = 22;
    const OverlaySpot small = placeOverlay(171, 0, 768, image);
    EXPECT_EQ(small.scale, 1);
    EXPECT_EQ(small.left, 171 + 8);
    EXPECT_EQ(small.top, 768 - 8 - 22);
    const OverlaySpot large = placeOverlay(320, 0, 2160, image);
    EXPECT_EQ(large.scale, 3);
    EXPECT_EQ(large.left, 320 + 24);
    EXPECT_EQ(large.top, 2160 - 24 - 66);
    EXPECT_EQ(overlayMaxWidth(1440, 2160), 1440 / 3 - 16);
    EXPECT_EQ(placeOverlay(0, 0, 20, image).top, 0);   // a picture too low for the panel: from its top
}

// Loading the font for the overlay does not disturb the error the game may
// still read.
TEST(OverlayFont, LoadingKeepsTheKitsLastError)
{
    setLastError(42, "the game's own");
    overlayFont("no-such-font.fnt");
    EXPECT_EQ(softKit().lastError, 42);
    EXPECT_EQ(softKit().lastErrorText, "the game's own");
    EXPECT_EQ(overlayFont("no-such-font.fnt"), nullptr);
}

}   // namespace
