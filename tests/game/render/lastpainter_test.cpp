// Painting by the last painter against every drawable's draw in turn: the
// same frame, byte for byte, on crowded random scenes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/softkit.h"
#include "records/robot.h"
#include "records/state.h"
#include "render/lastpainter.h"
#include "render/pools.h"
#include "render_fixture.h"

namespace {

constexpr int32_t robotCount = 90;

class LastPainterTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        buildFramePools(int64_t{robotCount} * drawLinksPerRobot);
        // A room 400 across round the origin, its walls facing inwards, with
        // three pillars facing outwards that hide robots wholly or in part.
        root = tree.build({
            {-200, -200, 200, -200},
            {200, -200, 200, 200},
            {200, 200, -200, 200},
            {-200, 200, -200, -200},
            {40, 60, 40, 80},
            {40, 80, 60, 80},
            {60, 80, 60, 60},
            {60, 60, 40, 60},
            {-90, 20, -90, 40},
            {-90, 40, -70, 40},
            {-70, 40, -70, 20},
            {-70, 20, -90, 20},
            {10, -120, 10, -100},
            {10, -100, 30, -100},
            {30, -100, 30, -120},
            {30, -120, 10, -120},
        });
    }
    void TearDown() override
    {
        lastPainterPainting = true;
        RenderTest::TearDown();
    }

    // Robots in a random crowd; some are lifted or sunk, so that in a column
    // their rows do not meet the others' and the painter has to keep rows
    // apart, and some stand on top of each other.
    void placeCrowd(std::mt19937& random)
    {
        std::uniform_real_distribution<double> place(-190, 190);
        std::uniform_int_distribution<int32_t> kind(0, 9);
        std::uniform_real_distribution<double> lift(-60, 40);
        gameState.robotList = nullptr;
        for (int32_t i = 0; i < robotCount; ++i) {
            Robot& robot = robots[i];
            for (int32_t c = 0; c < 8; ++c) {
                robot.modelVertices[c].z = -2;
                robot.modelVertices[c + 8].z = 8;
            }
            const int32_t k = kind(random);
            if (k < 3) {
                const double z = lift(random);
                for (int32_t c = 0; c < 8; ++c) {
                    robot.modelVertices[c].z = z;
                    robot.modelVertices[c + 8].z = z + 3;
                }
            }
            if (k == 3 && i > 0) {
                placeRobot(&robot, robots[i - 1].x + 1, robots[i - 1].y);
            } else {
                placeRobot(&robot, place(random), place(random));
            }
            robot.nextRobot = gameState.robotList;
            gameState.robotList = &robot;
        }
    }

    std::vector<uint8_t> frameOf(bool byLastPainter)
    {
        lastPainterPainting = byLastPainter;
        clearTo(255);
        renderLevel(root);
        const DrawTarget& frame = softKit().target;
        return std::vector<uint8_t>(frame.pixels,
                                    frame.pixels + static_cast<size_t>(frame.bytesPerLine) * frame.height);
    }

    TreeBuilder tree;
    BspNode* root = nullptr;
    Robot robots[robotCount];
};

TEST_F(LastPainterTest, PaintsTheFrameEveryDrawTurnByTurnPaints)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> place(-150, 150);
    std::uniform_int_distribution<int32_t> heading(0, 360);
    const LastPainterCounts before = lastPainterCounts;
    for (int32_t scene = 0; scene < 80; ++scene) {
        placeCrowd(random);
        placePlayer(place(random), place(random), heading(random));
        gameState.detailLevel = scene % 3 == 0 ? 1 : scene % 3 == 1 ? 2 : 4;
        const std::vector<uint8_t> eachInTurn = frameOf(false);
        const std::vector<uint8_t> lastPainter = frameOf(true);
        ASSERT_EQ(lastPainter, eachInTurn) << "scene " << scene;
    }
    // The scenes reached the painter's every way of handling a robot.
    EXPECT_GT(lastPainterCounts.robotsPainted, before.robotsPainted);
    EXPECT_GT(lastPainterCounts.robotsSkipped, before.robotsSkipped);
    EXPECT_GT(lastPainterCounts.splitColumns, before.splitColumns);
}

// A field of our own: 600 robots on a grid spaced a little wider than a
// robot, round a clear square where the player turns, listed row by row one
// time and the other way round the next, so that near robots are painted
// over far ones and then far ones over near ones; most of them are hidden
// behind others, the walls behind them nearly everywhere.
TEST_F(LastPainterTest, ADenseFieldPaintsAsEveryDrawInTurn)
{
    constexpr int32_t fieldCount = 600;
    buildFramePools(int64_t{fieldCount} * drawLinksPerRobot);
    std::vector<std::unique_ptr<Robot>> field;
    for (int32_t j = -13; j <= 13 && static_cast<int32_t>(field.size()) < fieldCount; ++j)
        for (int32_t i = -13; i <= 13 && static_cast<int32_t>(field.size()) < fieldCount; ++i) {
            if (std::abs(i) < 3 && std::abs(j) < 3)
                continue;
            field.push_back(std::make_unique<Robot>());
            placeRobot(field.back().get(), i * 11.5, j * 11.5);
        }
    for (int32_t scene = 0; scene < 24; ++scene) {
        gameState.robotList = nullptr;
        for (size_t k = 0; k < field.size(); ++k) {
            Robot* robot = field[scene % 2 == 0 ? k : field.size() - 1 - k].get();
            robot->nextRobot = gameState.robotList;
            gameState.robotList = robot;
        }
        placePlayer(0.5 * scene, -0.25 * scene, scene * 15);
        gameState.detailLevel = scene % 3 == 0 ? 1 : scene % 3 == 1 ? 2 : 4;
        const std::vector<uint8_t> eachInTurn = frameOf(false);
        const std::vector<uint8_t> lastPainter = frameOf(true);
        ASSERT_EQ(lastPainter, eachInTurn) << "scene " << scene;
    }
    gameState.robotList = nullptr;
}

TEST_F(LastPainterTest, AFrameWithoutRobotsIsTheWallsAlone)
{
    gameState.robotList = nullptr;
    placePlayer(0, 0, 90);
    EXPECT_EQ(frameOf(true), frameOf(false));
}

}   // namespace
