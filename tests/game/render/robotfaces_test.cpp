// Robot projection and the shaded faces in painter's order.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/softkit.h"
#include "records/state.h"
#include "render/robotfaces.h"
#include "render_fixture.h"
#include "world/robots.h"

namespace {

// Checks how a robot's corners land on the screen and how its side faces fill the frame's columns.
// A typical test places the robot, calls projectRobot to fill its view and screen corners, and
// paints through draw, drawRobotFaces or fillFaceColumns before it reads bytes back. Corners 0 to
// 7 are the top ring and k + 8 lies under k, so face i spans corners i and (i + 1) % 8. Several
// tests overwrite the screen corners after projecting, since projecting again would replace them.
// Index 255 marks an unpainted pixel throughout.
class RobotFacesTest : public RenderTest {
protected:
    static std::vector<uint8_t> frameCopy()
    {
        // Copies one unbroken run of 640 * 480 bytes, which is right for rows without padding
        // between them. The tests that install a GuardedFrame look at that frame's own bytes
        // instead.
        const DrawTarget& frame = softKit().target;
        return std::vector<uint8_t>(frame.pixels, frame.pixels + 640 * 480);
    }

    // Paints the faces the way drawRobotFaces would, in the given order.
    static void paintInOrder(Robot* robot, const std::vector<int32_t>& faces)
    {
        for (int32_t i : faces) {
            // The modulo closes the ring: face 7 joins corner 7 to corner 0. The corner with the
            // smaller column goes first, because the fill walks from its first corner rightwards;
            // on a tie corner i leads.
            const int32_t j = (i + 1) % 8;
            if (robot->screenVertices[i].x <= robot->screenVertices[j].x)
                fillFaceColumns(robot, i, j);
            else
                fillFaceColumns(robot, j, i);
        }
    }

    // gtest builds a new fixture for each test, so corners one test overwrites do not reach the
    // next.
    Robot robot;
};

TEST_F(RobotFacesTest, ARobotSixtyAheadProjectsAsWorkedOut)
{
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    EXPECT_EQ(robot.viewVertices[0].x, 4.0);
    EXPECT_EQ(robot.viewVertices[0].y, 60.0);
    // 4 / 60 * 320 = 21.33, truncated to 21 and added to the centre column 320. Corner 4 is the
    // mirror image, 320 - 21 = 299.
    EXPECT_EQ(robot.screenVertices[0].x, 341);
    EXPECT_EQ(robot.screenVertices[0].y, 230);   // 240 + trunc(-10.67)
    EXPECT_EQ(robot.screenVertices[8].x, 341);
    EXPECT_EQ(robot.screenVertices[8].y, 282);   // 240 + trunc(42.67)
    EXPECT_EQ(robot.screenVertices[4].x, 299);
    // The column range runs from the leftmost to the rightmost corner, both included.
    EXPECT_EQ(robot.firstX, 299);
    EXPECT_EQ(robot.lastX, 341);
}

TEST_F(RobotFacesTest, TheFrontFacesShowWithTheirCornerShades)
{
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    robot.draw();
    for (int32_t x = 299; x <= 341; ++x)
        EXPECT_NE(pixel(x, 250), 255) << x;
    EXPECT_EQ(pixel(298, 250), 255);
    EXPECT_EQ(pixel(342, 250), 255);
    // Face 4 is painted last and starts exactly at corner 4.
    EXPECT_EQ(pixel(299, 230), 101);
    // The bottom row belongs to the face: 282 is painted and 283 is not.
    EXPECT_EQ(pixel(299, 282), 101);
    EXPECT_EQ(pixel(299, 229), 255);
    EXPECT_EQ(pixel(299, 283), 255);
    // Across face 7 the shade climbs stepwise from corner 7's to corner 0's.
    EXPECT_EQ(pixel(335, 250), 173);
    EXPECT_GE(pixel(341, 250), 185);
    for (int32_t x = 335; x < 341; ++x)
        EXPECT_LE(pixel(x, 250), pixel(x + 1, 250));
}

TEST_F(RobotFacesTest, FacesArePaintedBackFirstThenFrontInDescendingOrder)
{
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    // Spread the corners so that every face covers columns 300 to 340 with
    // its own rows: then every face painted leaves its mark and the order shows.
    for (int32_t k = 0; k < 8; ++k) {
        // Neighbouring corners differ in parity, so each face runs between columns 300 and 340.
        // The tops step by 12 rows and the bottoms by 22, so no two faces cover the same area.
        robot.screenVertices[k] = {k % 2 == 0 ? 300 : 340, 100 + 12 * k};
        robot.screenVertices[k + 8] = {k % 2 == 0 ? 300 : 340, 260 + 22 * k};
    }
    robot.draw();
    // Kept as a copy because clearTo wipes the frame before each trial order.
    const std::vector<uint8_t> drawn = frameCopy();

    const std::vector<std::vector<int32_t>> orders = {
        {0, 3, 7, 6, 5, 4},         // the painter's order
        {0, 3, 4, 5, 6, 7},         // front faces ascending
        {7, 6, 5, 4, 0, 3},         // back faces last
        {0, 1, 2, 3, 7, 6, 5, 4},   // with the faces turned away from the view
    };
    std::vector<bool> same;
    for (const std::vector<int32_t>& order : orders) {
        clearTo(255);
        paintInOrder(&robot, order);
        same.push_back(frameCopy() == drawn);
    }
    // The three mismatches matter as much as the match: they show that this picture can tell the
    // orders apart. The last one also shows that faces 1 and 2 are left out, though their spread
    // corners cover the same columns.
    EXPECT_EQ(same, (std::vector<bool>{true, false, false, false}));
}

TEST_F(RobotFacesTest, FromFace8NothingIsPainted)
{
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    // Faces are numbered 0 to 7, so 8 is the empty case and the whole frame must keep its 255.
    drawRobotFaces(&robot, 8);
    EXPECT_EQ(frameCopy(), std::vector<uint8_t>(640 * 480, 255));
}

TEST_F(RobotFacesTest, AFaceCutAtColumnZeroContinuesTheUnclippedFace)
{
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    // The face is 200 columns wide with 60 of them left of the screen. Column 0 is therefore 0.3
    // of the way along, where the top is 100 + 40 * 0.3 = 112 and the bottom 300 + 80 * 0.3 = 324.
    robot.screenVertices[0] = {-60, 100};
    robot.screenVertices[8] = {-60, 300};
    robot.screenVertices[1] = {140, 140};
    robot.screenVertices[9] = {140, 380};
    fillFaceColumns(&robot, 0, 1);
    for (int32_t x = 0; x <= 140; ++x) {
        const double along = (x + 60) / 200.0;
        const double top = 100 + 40 * along;
        const double bottom = 300 + 80 * along;
        const double shade = cornerShade[0] + (cornerShade[1] - cornerShade[0]) * along;
        // Scans inwards from both ends of the column for the first painted row; the bounds end the
        // scan if the column is empty.
        int32_t first = 0;
        while (first < 480 && pixel(x, first) == 255)
            ++first;
        int32_t last = 479;
        while (last >= 0 && pixel(x, last) == 255)
            --last;
        // One row of tolerance covers the truncation to whole rows.
        EXPECT_NEAR(first, top, 1.0) << x;
        EXPECT_NEAR(last, bottom, 1.0) << x;
        // Row 200 is inside the face at every visible column, as the top is at most 140 and the
        // bottom at least 324.
        EXPECT_NEAR(pixel(x, 200), shade, 1.0) << x;
    }
    EXPECT_EQ(pixel(141, 200), 255);
}

TEST_F(RobotFacesTest, AOneColumnFaceTakesCornerAsValues)
{
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    // Both corners share column 400, so the width is 0 and no slope exists. Corner 3's rows, 10 to
    // 470, reach far beyond corner 2's 120 to 130, so using them would show at rows 119 and 131.
    robot.screenVertices[2] = {400, 120};
    robot.screenVertices[10] = {400, 130};
    robot.screenVertices[3] = {400, 10};
    robot.screenVertices[11] = {400, 470};
    fillFaceColumns(&robot, 2, 3);
    EXPECT_EQ(pixel(400, 120), static_cast<uint8_t>(cornerShade[2]));
    EXPECT_EQ(pixel(400, 130), static_cast<uint8_t>(cornerShade[2]));
    EXPECT_EQ(pixel(400, 119), 255);
    EXPECT_EQ(pixel(400, 131), 255);
    EXPECT_EQ(pixel(399, 125), 255);
    EXPECT_EQ(pixel(401, 125), 255);
}

TEST_F(RobotFacesTest, FacesStayInsideTheFrame)
{
    GuardedFrame frame;
    frame.install();
    placeRobot(&robot, 0, 60);
    projectRobot(&robot);
    // Past every edge of the screen, and wholly off it.
    robot.screenVertices[0] = {-500, -900};
    robot.screenVertices[8] = {-500, 2000};
    robot.screenVertices[1] = {1200, -40};
    robot.screenVertices[9] = {1200, 900};
    robot.screenVertices[2] = {-3000, 10};
    robot.screenVertices[10] = {-2000, 20};
    robot.screenVertices[3] = {700, 10};
    robot.screenVertices[11] = {900, 20};
    // Crosses the whole screen, with tops above row 0 and bottoms below row 479 in every visible
    // column. The next two faces lie wholly left of column 0 and wholly right of column 639.
    fillFaceColumns(&robot, 0, 1);
    fillFaceColumns(&robot, 2, 0);
    fillFaceColumns(&robot, 3, 1);
    EXPECT_TRUE(frame.guardsIntact());
    EXPECT_NE(frame.at(0, 0), 255);
    EXPECT_NE(frame.at(639, 479), 255);   // robot runs include their bottom row
}

TEST_F(RobotFacesTest, FarOffToTheSideTheColumnsAreHeld)
{
    GuardedFrame frame;
    frame.install();
    placeRobot(&robot, 1e12, 10);
    projectRobot(&robot);
    EXPECT_GT(robot.firstX, 640);
    // Unheld, the column would be near 1e12 / 10 * 320, far more than an int32_t can take. The
    // offset is held at 200000000 before the centre column 320 is added.
    EXPECT_LE(robot.lastX, 200000000 + 320);
    robot.draw();
    EXPECT_TRUE(frame.guardsIntact());
}

}   // namespace

namespace {

// The face fill as a plain walk, column by column, one byte a row.
void referenceFill(const Robot* robot, int32_t a, int32_t b, uint8_t* pixels, int32_t pitch)
{
    const ScreenPoint* screen = robot->screenVertices;
    int32_t xL = screen[a].x;
    int32_t xR = screen[b].x;
    // Taken as a double, and before any clipping, so that the slopes stay those of the whole face.
    const double width = static_cast<double>(xR) - xL;
    double shade = cornerShade[a];
    double top = screen[a].y;
    double bottom = screen[a + 8].y;
    double shadeStep = 0, topStep = 0, bottomStep = 0;
    // With zero width the steps stay 0 and the single column takes corner a's values.
    if (width != 0) {
        shadeStep = (cornerShade[b] - cornerShade[a]) / width;
        topStep = (static_cast<double>(screen[b].y) - screen[a].y) / width;
        bottomStep = (static_cast<double>(screen[b + 8].y) - screen[a + 8].y) / width;
    }
    // Cutting on the right just drops columns; the start values and steps are unaffected.
    if (xR >= 640)
        xR = 639;
    // xL is negative here, so subtracting moves the values forward to column 0: with xL = -60 and
    // a step of 0.2, a top of 100 becomes 112. xL must be reset last, as all three lines use it.
    if (xL < 0) {
        shade = shade - xL * shadeStep;
        top = top - xL * topStep;
        bottom = bottom - xL * bottomStep;
        xL = 0;
    }
    for (int32_t x = xL; x <= xR; ++x) {
        const auto colour = static_cast<uint8_t>(std::trunc(shade));
        // Truncation goes towards zero, so a bottom of -0.5 becomes row 0 and still paints that
        // row, while -1 or less paints nothing.
        int32_t rB = static_cast<int32_t>(std::trunc(bottom));
        int32_t rT = static_cast<int32_t>(std::trunc(top));
        rB = rB >= 480 ? 479 : rB;
        rT = rT < 0 ? 0 : rT;
        for (int32_t y = rT; y <= rB; ++y)
            pixels[y * pitch + x] = colour;
        // Running sums rather than a fresh product for each column: rounding builds up along the
        // face, and a byte-for-byte comparison can turn on it.
        shade += shadeStep;
        top += topStep;
        bottom += bottomStep;
    }
}

TEST_F(RobotFacesTest, EveryFaceMatchesAPlainColumnWalk)
{
    // Robots near and far, left and right, at many headings: the faces'
    // rectangles painted row by row give the bytes of the plain walk.
    uint32_t seed = 12345;
    // The seed wraps modulo 2^32 and its upper 24 bits are divided by 2^24, giving values from 0
    // to just under 1. The fixed start makes each run repeat the same rounds.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    GuardedFrame frame;
    frame.install();
    std::vector<uint8_t> expected;
    for (int32_t round = 0; round < 400; ++round) {
        const int32_t heading = static_cast<int32_t>(next() * 361) % 361;
        placePlayer(0, 0, heading);
        // The product of two draws leans towards 0, so near robots, with their large faces, come
        // up more often.
        const double distance = 6.5 + next() * next() * 300;
        const double angle = next() * 6.283185307179586;
        placeRobot(&robot, distance * std::cos(angle), distance * std::sin(angle));
        // Depth along the heading; robots behind the player or no more than 6 ahead are passed
        // over.
        if (angleTables.forwardX[heading] * robot.x + angleTables.forwardY[heading] * robot.y -
                player.forwardOffset <=
            6)
            continue;
        projectRobot(&robot);
        for (int32_t i = 0; i < 8; ++i) {
            // The frame is reset for every face, so a mismatch belongs to the one face named in
            // the message.
            std::fill(frame.bytes.begin(), frame.bytes.end(), GuardedFrame::guard);
            for (int32_t y = 0; y < 480; ++y)
                std::memset(frame.target.pixels + y * GuardedFrame::pitch, 255, 640);
            expected = frame.bytes;
            const int32_t j = (i + 1) % 8;
            const int32_t a = robot.screenVertices[i].x <= robot.screenVertices[j].x ? i : j;
            const int32_t b = a == i ? j : i;
            fillFaceColumns(&robot, a, b);
            // The inside of the frame starts at the same offset in the copy. Since whole buffers
            // are compared, a stray write into the guard bytes fails too.
            referenceFill(&robot, a, b, expected.data() + (frame.target.pixels - frame.bytes.data()),
                          GuardedFrame::pitch);
            ASSERT_EQ(frame.bytes, expected) << "round " << round << " face " << i;
        }
    }
}

// The corners two at a time give what the corners one by one give: the
// view transform, the columns (held far off to the side), the rows and the
// column range, near and far, ahead and to the side.
TEST_F(RobotFacesTest, PairedCornersProjectAsOneByOne)
{
    std::mt19937 random(515);
    std::uniform_int_distribution<int32_t> heading(0, 360);
    std::uniform_real_distribution<double> angle(0, 6.283185307179586);
    // Drawing the exponent spreads distances evenly by magnitude, from about 6.3 to 10 million.
    std::uniform_real_distribution<double> exponent(0.8, 7);
    Robot reference;
    for (int32_t round = 0; round < 3000; ++round) {
        placePlayer(std::uniform_real_distribution<double>(-500, 500)(random), 37.25, heading(random));
        const double distance = std::pow(10.0, exponent(random));
        const double a = angle(random);
        placeRobot(&robot, player.x + distance * std::cos(a), player.y + distance * std::sin(a));
        if (round < 8) {
            // Abeam at heading 0, some corners at depth 0 (columns held at
            // both ends), or standing on the player (0 / 0).
            placePlayer(10, 20, 0);
            const double side[] = {1000, -1000, 3, -3, 250000, -250000, 0, 0};
            placeRobot(&robot, 10 + side[round], 20 + (round == 7 ? 4 : 0));
        }
        // Placed from robot's final position, so that the special rounds above reach both robots.
        placeRobot(&reference, robot.x, robot.y);
        // This switch outlives the call, so it is put back before the second projection; otherwise
        // both robots would go through the same path and the comparison would prove nothing.
        projectRobotOneByOne = true;
        projectRobot(&reference);
        projectRobotOneByOne = false;
        projectRobot(&robot);
        for (int32_t i = 0; i < robotCorners; ++i) {
            ASSERT_EQ(robot.viewVertices[i].x, reference.viewVertices[i].x) << round << " " << i;
            ASSERT_EQ(robot.viewVertices[i].y, reference.viewVertices[i].y) << round << " " << i;
            ASSERT_EQ(robot.screenVertices[i].x, reference.screenVertices[i].x) << round << " " << i;
            ASSERT_EQ(robot.screenVertices[i].y, reference.screenVertices[i].y) << round << " " << i;
        }
        ASSERT_EQ(robot.firstX, reference.firstX);
        ASSERT_EQ(robot.lastX, reference.lastX);
    }
}

// A robot found certainly off the screen projects wholly to one side of it,
// by a margin; and the test finds most robots that lie a little way out.
TEST_F(RobotFacesTest, ARobotCertainlyOffTheScreenProjectsBesideIt)
{
    std::mt19937 random(77);
    std::uniform_int_distribution<int32_t> heading(0, 360);
    std::uniform_real_distribution<double> place(-400, 400);
    int32_t found = 0, beside = 0;
    for (int32_t round = 0; round < 20000; ++round) {
        placePlayer(0, 0, heading(random));
        placeRobot(&robot, place(random), place(random));
        // Passes over robots whose nearest parts may be at or behind the player, where projected
        // columns no longer tell the side.
        if (angleTables.forwardX[player.heading] * robot.x + angleTables.forwardY[player.heading] * robot.y -
                player.forwardOffset <=
            robot.radius + 2)
            continue;
        // Asked before projectRobot, so the answer cannot come from this round's columns.
        const bool off = robotCertainlyOffScreen(&robot);
        projectRobot(&robot);
        const bool left = robot.lastX < 0;
        const bool right = robot.firstX > 639;
        // A strict rule in one direction: a single robot called off screen that touches columns 0
        // to 639 fails the test. Missing one that is off screen is allowed here and merely
        // counted.
        if (off) {
            ASSERT_TRUE(left || right)
                << "round " << round << ": columns " << robot.firstX << " to " << robot.lastX;
            ++found;
        }
        // Counts robots more than five columns outside either edge, 644 being 639 + 5.
        beside += robot.lastX < -5 || robot.firstX > 644 ? 1 : 0;
    }
    // Guards against a check that passes by hardly ever saying yes. found may also include robots
    // within those five columns, which beside leaves out.
    EXPECT_GT(found, beside * 9 / 10) << found << " of " << beside;
}

}   // namespace
