// The robot reader: rings, list order, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/casename.h"
#include "world/robots.h"

namespace {

using fixture::operator<<;   // cases print as their names

// Feeds robot files given as text to readRobotStream and checks the rings, the list order and the
// error messages that come out. readText() puts the text into a temporary file and fills a
// ReadResult, which frees the robots when it leaves scope, even if an ASSERT ends the test early.
// The numbers are read as one stream of tokens: the robot count, then for each robot a waypoint
// count and six numbers per waypoint.
struct ReadResult {
    bool ok = false;
    RobotSet robots;
    std::string error;
    ~ReadResult() { freeRobots(robots.owned); }
};

void readText(const std::string& text, ReadResult* result)
{
    std::FILE* file = std::tmpfile();
    std::fputs(text.c_str(), file);
    // Writing left the position at the end, where the reader would find nothing. The name passed
    // below is only a label for messages.
    std::rewind(file);
    result->ok = readRobotStream(file, "gegner.dat", &result->robots, &result->error);
    std::fclose(file);
}

TEST(RobotReader, TwoWaypointRingMovesBackAndForth)
{
    ReadResult r;
    readText("1\n2\n0 100 100 200 0 0\n100 100 100 200 0 0\n", &r);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.robots.count, 1);
    const Robot& robot = *r.robots.list;
    EXPECT_EQ(robot.nextRobot, nullptr);
    EXPECT_EQ(robot.x, 0);
    EXPECT_EQ(robot.y, 50);
    EXPECT_EQ(robot.radius, 4.0);
    EXPECT_EQ(robot.vertexCount, 16);
    EXPECT_EQ(robot.waypoint, robot.ring);
    const Waypoint& first = robot.ring[0];
    const Waypoint& second = robot.ring[1];
    // A step is (third number - 2 * first) / 50 in x and (fourth - 2 * second) / 50 in y. The
    // first waypoint gives (100 - 0) / 50 = 2 and (200 - 200) / 50 = 0, the second (100 - 200) /
    // 50 = -2, so one leg undoes the other.
    EXPECT_EQ(first.moveX, 2);
    EXPECT_EQ(first.moveY, 0);
    EXPECT_EQ(second.moveX, -2);
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.next, &first);
    // This is 4 * cos(45 degrees) cut to three decimals; the exact comparison would fail for a
    // value computed in full.
    EXPECT_EQ(robot.modelVertices[1].x, 2.828);
    EXPECT_EQ(robot.modelVertices[1].z, -2);
    EXPECT_EQ(robot.modelVertices[9].z, 8);
}

TEST(RobotReader, ListIsInReverseFileOrderAndNumbersMaySpreadOverLines)
{
    ReadResult r;
    // The first numbers 10, 11 and 12 mark the robots in file order, so the list must start with
    // 12.
    readText("3 1 10 20 30 40 0 0\n1\n11 0 0 0 0 0 1 12 0\n0 0 0 0 0\n", &r);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.robots.count, 3);
    const Robot* third = r.robots.list;
    EXPECT_EQ(third->ring->x, 12);
    EXPECT_EQ(third->x, -42);
    EXPECT_EQ(third->nextRobot->ring->x, 11);
    const Robot* first = third->nextRobot->nextRobot;
    EXPECT_EQ(first->ring->x, 10);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->nextRobot, nullptr);
    // 10 20 30 40: only x moves, by (30 - 20) / 50 per frame.
    EXPECT_DOUBLE_EQ(first->ring->moveX, 0.2);
    EXPECT_EQ(first->ring->moveY, 0);
    EXPECT_EQ(first->ring->next, first->ring);
}

TEST(RobotReader, CountZeroMakesNoRobotEvenWithARingAfterIt)
{
    // Text after a zero count makes no robots and is no error either.
    for (const char* text : {"0\n", "0\n1\n5 5 10 10 0 0\n"}) {
        ReadResult r;
        readText(text, &r);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.robots.count, 0);
        EXPECT_EQ(r.robots.list, nullptr);
    }
}

TEST(RobotReader, ExtremeLegValuesDoNotOverflow)
{
    ReadResult r;
    readText("1 1 2147483647 0 -2147483648 0 0 0\n", &r);
    ASSERT_TRUE(r.ok) << r.error;
    // The difference is -6442450942, beyond 32 bits, so it has to be formed in floating point.
    EXPECT_EQ(r.robots.list->ring->moveX, (-2147483648.0 - 2 * 2147483647.0) * 0.02);
}

struct Refusal {
    const char* name;
    const char* text;
    std::string message;
};

class RobotRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(RobotRefusal, NamesFileLineAndFault)
{
    ReadResult r;
    readText(GetParam().text, &r);
    EXPECT_FALSE(r.ok);
    // A refusal hands out no partly read list, even when earlier robots were complete, as in the
    // Truncated case.
    EXPECT_EQ(r.robots.list, nullptr);
    EXPECT_EQ(r.error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RobotRefusal,
    testing::Values(
        Refusal{"Empty", "", "gegner.dat:1: file ends where the robot count should be\n"},
        Refusal{"NegativeCount", "-1\n", "gegner.dat:1: robot count -1 is not in 0..4096\n"},
        Refusal{"HugeCount", "5000\n", "gegner.dat:1: robot count 5000 is not in 0..4096\n"},
        Refusal{"NoWaypoints", "1\n0\n", "gegner.dat:2: waypoint count 0 is not in 1..65536\n"},
        Refusal{"HugeRing", "1\n\n70000\n", "gegner.dat:3: waypoint count 70000 is not in 1..65536\n"},
        Refusal{"Truncated", "2\n1\n1 2 3 4 5 6\n1\n1 2 3\n",
                "gegner.dat:5: file ends where the waypoint's six numbers should be\n"},
        Refusal{"NotANumber", "1\n1\n1 2 x 4 5 6\n",
                "gegner.dat:3: not a number where the waypoint's six numbers should be\n"},
        Refusal{
            "OutOfRange", "1\n1\n1 2 3 4 5 99999999999\n",
            "gegner.dat:3: number outside the 32-bit range where the waypoint's six numbers should be\n"}),
    fixture::CaseName());

}   // namespace
