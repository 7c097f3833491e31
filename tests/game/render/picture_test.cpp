// A whole frame of a small room with a pillar and two robots, written as PNG pictures.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/softkit.h"
#include "records/state.h"
#include "render/coverage.h"
#include "render/pools.h"
#include "render/wallpiece.h"
#include "render_fixture.h"
#include "sim/patrol.h"
#include "world/bsp.h"
#include "world/robots.h"

namespace {

// Draws whole frames through the full renderer and writes them as PNG pictures to look at, while
// assertions check what must hold in them. The first fixture builds a room by hand, and its
// render() draws it at one detail level and saves the frame and an enlarged middle part. The
// second reads a level and its robots from disk and draws them from three places. The base SetUp
// has to run first, since it creates the frame, texture and pools used afterwards.
class PictureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The room's walls run counter-clockwise (they face inward), the
        // pillar's clockwise (they face outward).
        const std::vector<PlanWall> walls = {
            {140, 140, 140, 180}, {140, 180, 180, 180}, {180, 180, 180, 140}, {180, 140, 140, 140},
            {0, 0, 300, 0},       {300, 0, 300, 300},   {300, 300, 0, 300},   {0, 300, 0, 0},
        };
        root = builder.build(walls);
        placeRobot(&nearRobot, 110, 95);
        // The sight line from (50, 50) to this robot reaches x = 180 at y = 137.9, just short of
        // the pillar's corner at (180, 140). The pillar therefore cuts off part of the robot but
        // not all of it, which the checks on hiddenRobot rely on.
        placeRobot(&hiddenRobot, 195, 148);
        nearRobot.nextRobot = &hiddenRobot;
        hiddenRobot.nextRobot = nullptr;
        gameState.robotList = &nearRobot;
        placePlayer(50, 50, 316);   // looking along the diagonal
    }

    void render(int32_t detail, const std::string& name)
    {
        gameState.detailLevel = detail;
        clearTo(255);
        renderLevel(root);
        const DrawTarget& frame = softKit().target;
        const std::vector<uint8_t> palette = testPalette();
        ASSERT_TRUE(writePalettePng(name, frame.pixels, 640, 480, frame.bytesPerLine, palette.data()));
        // The middle of the view, four times as large, to look at the pillar and the robots.
        constexpr int32_t zoom = 4;
        constexpr int32_t left = 250, top = 210, width = 160, height = 120;
        // This is 160 * 4 by 120 * 4 bytes. Each source pixel fills a 4 x 4 block through the
        // integer divisions below: zoomed column 7 reads frame column 250 + 7 / 4 = 251.
        std::vector<uint8_t> zoomed(width * zoom * height * zoom);
        for (int32_t y = 0; y < height * zoom; ++y)
            for (int32_t x = 0; x < width * zoom; ++x)
                zoomed[y * width * zoom + x] = pixel(left + x / zoom, top + y / zoom);
        const std::string zoomName = name.substr(0, name.size() - 4) + "_zoom.png";
        ASSERT_TRUE(writePalettePng(zoomName, zoomed.data(), width * zoom, height * zoom, width * zoom,
                                    palette.data()));
    }

    TreeBuilder builder;
    BspNode* root = nullptr;
    Robot nearRobot;
    Robot hiddenRobot;
};

TEST_F(PictureTest, TheRoomIsCoveredOnceAndTheRobotsShow)
{
    render(1, "render_room_detail1.png");
    int32_t covered = 0;
    // The pieces handed out for this frame run from the chain's start up to the cursor. Both end
    // columns belong to a piece, hence the + 1: columns 161 to 479 are 319.
    for (WallPiece* p = gameState.wallPieceChain; p != gameState.wallPieceCursor; p = p->poolNext)
        covered += p->lastX - p->firstX + 1;
    EXPECT_EQ(covered, 640);   // every column claimed by exactly one piece
    EXPECT_EQ(screenFull, 1);
    for (int32_t x = 0; x < 640; ++x)
        ASSERT_NE(pixel(x, 240), 255) << x;   // the horizon crosses every wall

    EXPECT_EQ(nearRobot.visible, 1);
    EXPECT_EQ(hiddenRobot.visible, 1);
    EXPECT_EQ(hiddenRobot.predecessorCount, 0);
    EXPECT_NE(hiddenRobot.successors, nullptr);   // painted before the pillar
    // Indices 100 to 187 can only come from robots here, as testTexel gives the walls 1 and 10 to
    // 90.
    int32_t robotPixels = 0;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            robotPixels += pixel(x, y) >= 100 && pixel(x, y) <= 187;
    EXPECT_GT(robotPixels, 500);
}

TEST_F(PictureTest, CoarserDetailsCoverTheSameColumns)
{
    render(1, "render_room_detail1.png");
    std::vector<bool> fine(640 * 480);
    // Index 255 is what clearTo left, so this marks the painted pixels. It is kept apart because
    // the next render() clears the same frame.
    for (int32_t i = 0; i < 640 * 480; ++i)
        fine[i] = softKit().target.pixels[i] != 255;
    for (int32_t detail : {2, 4}) {
        render(detail, "render_room_detail" + std::to_string(detail) + ".png");
        int32_t differentCoverage = 0;
        for (int32_t i = 0; i < 640 * 480; ++i)
            differentCoverage += (softKit().target.pixels[i] != 255) != fine[i];
        // Coarser columns take their rows from the computed column: a few
        // pixels at the wall edges differ, the picture does not open up.
        EXPECT_LT(differentCoverage, 640 * 480 / 50) << detail;
        for (int32_t x = 0; x < 640; ++x)
            ASSERT_NE(pixel(x, 240), 255) << detail << " " << x;
    }
}

}   // namespace

namespace {

// The classic level and robots from a few places, with the test texture.
class ShippedLevelPictureTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        const std::string dir = CLASSIC_LEVEL_DIR;
        std::FILE* level = std::fopen((dir + "/test.bsp").c_str(), "r");
        std::FILE* robots = std::fopen((dir + "/gegner.dat").c_str(), "r");
        std::string error;
        const bool ok = level != nullptr && robots != nullptr &&
                        readBspStream(level, "test.bsp", &root, &error) &&
                        readRobotStream(robots, "gegner.dat", &robotSet, &error);
        // The files are closed before the assertion, because a failing ASSERT_TRUE returns from
        // SetUp at once.
        if (level != nullptr)
            std::fclose(level);
        if (robots != nullptr)
            std::fclose(robots);
        ASSERT_TRUE(ok) << error;
        gameState.robotList = robotSet.list;
        // The base class made room for the links of four robots; the pools are built again for the
        // number read.
        buildFramePools(static_cast<int64_t>(drawLinksPerRobot) * robotSet.count);
    }

    void TearDown() override
    {
        // The list is unhooked before its robots are freed, so gameState keeps no pointer to them.
        gameState.robotList = nullptr;
        freeRobots(robotSet.owned);
        freeBspTree(root);
        RenderTest::TearDown();
    }

    BspNode* root = nullptr;
    RobotSet robotSet;
};

TEST_F(ShippedLevelPictureTest, ViewsOfTheShippedLevel)
{
    struct View {
        double x, y;
        int32_t heading;
        int32_t frames;   // patrol steps before the picture
        const char* name;
    };
    const View views[] = {
        {50, 50, 0, 1, "render_level_start.png"},
        {145, 220, 0, 1, "render_level_corridor.png"},
        {420, 305, 270, 30, "render_level_hall.png"},
    };
    for (const View& view : views) {
        placePlayer(view.x, view.y, view.heading);
        // The robots are not put back between views, so the steps add up: the hall is seen after 1
        // + 1 + 30 = 32 of them.
        for (int32_t i = 0; i < view.frames; ++i)
            moveRobots();
        gameState.detailLevel = 1;
        clearTo(255);
        renderLevel(root);
        EXPECT_EQ(screenFull, 1) << view.name;
        const DrawTarget& frame = softKit().target;
        const std::vector<uint8_t> palette = testPalette();
        ASSERT_TRUE(writePalettePng(view.name, frame.pixels, 640, 480, frame.bytesPerLine, palette.data()));
    }
}

}   // namespace
