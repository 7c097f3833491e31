// The sine and cosine the tables are built from: correctly rounded, so the
// tables are the same on every machine; checked against 113-bit arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "records/angles.h"
#include "records/trig.h"

#ifdef SKELETON_HAVE_QUAD
#include <quadmath.h>
#endif

namespace {

// Every argument the reset and the robot shape tables pass, then a sweep.
std::vector<double> arguments()
{
    std::vector<double> xs;
    // The bound is inclusive: 361 headings with four angles each give 1444 arguments.
    for (int32_t h = 0; h <= 360; ++h) {
        const double minusA = h * headingFactor * pi;
        const double a = -minusA;
        for (const double x : {minusA, pi / 2 + a, quarterPi + pi / 2 + a, pi / 2 + a - quarterPi})
            xs.push_back(x);
    }
    // The same expressions as in fillShapeTables, so the very same doubles are tested; k = 1 gives
    // 67.5 and 45 degrees.
    for (int32_t k = 0; k < 8; ++k) {
        xs.push_back((22.5 + 45 * k) * pi / 180);
        xs.push_back(45 * k * pi / 180);
    }
    // A fixed seed repeats the sweep, so a failing argument turns up again on the next run.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> wide(-40.0, 40.0);
    for (int32_t i = 0; i < 20000; ++i)
        xs.push_back(wide(random));
    for (const double x : {1e-300, -1e-300, 1e-9, pi / 4, pi / 2, pi, 3 * pi / 2, 2 * pi, 1000.0})
        xs.push_back(x);
    return xs;
}

TEST(Trig, KnownValuesOfTheTables)
{
    EXPECT_EQ(roundedSin(0.0), 0.0);
    EXPECT_EQ(roundedCos(0.0), 1.0);
    // -0.0 compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(roundedSin(-0.0)));
    // Heading 360 is not a whole turn: its sine is about 0.0174, where heading 0 gives 0.
    EXPECT_NEAR(roundedCos(360 * headingFactor * pi), 0.999848538, 1e-9);
    EXPECT_NEAR(roundedSin(360 * headingFactor * pi), 0.0174040667, 1e-10);
    // The double pi / 2 lies slightly below the real quarter turn, which leaves this tiny cosine
    // instead of 0.
    EXPECT_NEAR(roundedCos(pi / 2), 6.123233995736766e-17, 1e-30);
    EXPECT_TRUE(std::isnan(roundedSin(INFINITY)));
    EXPECT_TRUE(std::isnan(roundedCos(NAN)));
}

TEST(Trig, WithinOneUlpOfTheLibrary)
{
    for (const double x : arguments()) {
        // The tolerance is the step from the library's value to the next double towards 2.0, which
        // is above every sine.
        EXPECT_LE(std::fabs(roundedSin(x) - std::sin(x)),
                  std::fabs(std::nextafter(std::sin(x), 2.0) - std::sin(x)))
            << x;
        EXPECT_LE(std::fabs(roundedCos(x) - std::cos(x)),
                  std::fabs(std::nextafter(std::cos(x), 2.0) - std::cos(x)))
            << x;
    }
}

#ifdef SKELETON_HAVE_QUAD
TEST(Trig, CorrectlyRounded)
{
    for (const double x : arguments()) {
        // The quad result is rounded once, to double, and must match exactly; hexfloat prints a
        // failing argument without loss.
        EXPECT_EQ(roundedSin(x), static_cast<double>(sinq(static_cast<__float128>(x)))) << std::hexfloat << x;
        EXPECT_EQ(roundedCos(x), static_cast<double>(cosq(static_cast<__float128>(x)))) << std::hexfloat << x;
    }
}
#endif

}   // namespace
