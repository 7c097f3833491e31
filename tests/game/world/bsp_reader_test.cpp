// The level reader: the tree it builds, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/casename.h"
#include "world/bsp.h"

namespace {

using fixture::operator<<;   // cases print as their names

// Runs level text through readBspStream and checks both outcomes: for accepted text the links of
// the tree and the values derived for its walls, for refused text a null root and the exact
// message. Tests get all three results of one read from readText and then own the tree, which a
// TreeGuard frees. Deep trees come from chainOfDepth, which writes text on either side of the
// depth limit.
struct ReadResult {
    bool ok = false;
    BspNode* root = nullptr;
    std::string error;
};

ReadResult readText(const std::string& text)
{
    ReadResult result;
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // fmemopen may refuse a size of zero, so empty text is read from an empty temporary file.
    if (text.empty())
        file = std::tmpfile();
    result.ok = readBspStream(file, "test.bsp", &result.root, &result.error);
    std::fclose(file);
    return result;
}

// Frees the tree when the scope ends, also when a failed ASSERT returns early, so tests declare it
// before their first ASSERT.
struct TreeGuard {
    BspNode* root;
    ~TreeGuard() { freeBspTree(root); }
};

TEST(BspReader, OneWallFileGivesALeafWithDerivedPlanes)
{
    const ReadResult r = readText("0 0 100 0 0 3 0 250.5\nN\nN\n");
    TreeGuard guard{r.root};
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_NE(r.root, nullptr);
    const BspNode& n = *r.root;
    EXPECT_EQ(n.front, nullptr);
    EXPECT_EQ(n.back, nullptr);
    EXPECT_EQ(n.x1, 0);
    EXPECT_EQ(n.x2, 100);
    // The normal in the text is (0, 3); divided by its length 3 it becomes (0, 1).
    EXPECT_EQ(n.nx, 0);
    EXPECT_EQ(n.ny, 1);
    EXPECT_EQ(n.dx, 1);
    EXPECT_EQ(n.dy, 0);
    // The offsets are the end points measured along the unit direction (1, 0): P1 gives 0, and P2
    // gives 100, kept negated.
    EXPECT_EQ(n.startOffset, 0);
    EXPECT_EQ(n.negEndOffset, -100);
    EXPECT_EQ(n.u2, 250.5);
    // A point at x = 50 lies 50 beyond P1 and 50 short of P2.
    EXPECT_EQ(n.dx * 50 + n.dy * 7 - n.startOffset, 50);
    // -50 - 0 + 100 = 50. With P2's signs turned, both distances are positive for a point between
    // the ends.
    EXPECT_EQ(-n.dx * 50 - n.dy * 7 - n.negEndOffset, 50);
}

// The normal (-4, 3) has length 5, which gives (-0.8, 0.6). The line offset uses this unit normal:
// -8 + 12 = 4 at P1, and P2 (13, 24) gives the same, -10.4 + 14.4.
TEST(BspReader, NormalIsNormalisedAndTheLineOffsetFollows)
{
    const ReadResult r = readText("10 20 13 24 -4 3 0 0\nN\nN\n");
    TreeGuard guard{r.root};
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_DOUBLE_EQ(r.root->nx, -0.8);
    EXPECT_DOUBLE_EQ(r.root->ny, 0.6);
    EXPECT_DOUBLE_EQ(r.root->lineOffset, 10 * -0.8 + 20 * 0.6);
}

// Each wall here starts at a different x1, which tells the subtrees apart. The two N lines after
// the second wall close the front subtree, so the next wall becomes the back one. Its own N lines
// complete the tree and reading stops there.
TEST(BspReader, ReadsPreorderFrontBeforeBack)
{
    const ReadResult r = readText("0 0 10 0 0 1 0 1\n"
                                  "1 1 2 1 0 1 0 1\nN\nN\n"
                                  "3 -3 4 -3 0 1 0 1\nN\nN\n"
                                  "trailing lines are never read\n");
    TreeGuard guard{r.root};
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_NE(r.root->front, nullptr);
    ASSERT_NE(r.root->back, nullptr);
    EXPECT_EQ(r.root->front->x1, 1);
    EXPECT_EQ(r.root->back->x1, 3);
}

TEST(BspReader, EmptyTreeAndNLinesWithText)
{
    const ReadResult empty = readText("N\n");
    // An empty tree is a success with a null root, so only ok tells it from a refusal.
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.root, nullptr);
    const ReadResult withText = readText("0 0 1 0 0 1 0 1\nNothing here\nN whatever\n");
    TreeGuard guard{withText.root};
    EXPECT_TRUE(withText.ok) << withText.error;
}

struct Refusal {
    const char* name;
    std::string text;
    std::string message;
};

class BspRefusal : public testing::TestWithParam<Refusal> {};

// A refusal leaves no tree behind, so no guard is needed here.
TEST_P(BspRefusal, NamesFileLineAndFault)
{
    const ReadResult r = readText(GetParam().text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.root, nullptr);
    EXPECT_EQ(r.error, GetParam().message);
}

// Each wall is the front child of the one before. The deepest wall needs two N lines and the
// others one each for their back, so two walls take three N lines.
std::string chainOfDepth(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "0 " + std::to_string(i) + " 10 " + std::to_string(i) + " 0 1 0 1\n";
    for (int i = 0; i <= depth; ++i)
        text += "N\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BspRefusal,
    testing::Values(Refusal{"Empty", "", "Error reading file\n"},
                    Refusal{"EndsAfterFrontSubtree", "0 0 1 0 0 1 0 1\nN\n", "Error reading file\n"},
                    Refusal{"FewerThanEightNumbers", "0 0 1 0 0 1 0\nN\nN\n",
                            "test.bsp:1: fewer than eight numbers (x1 y1 x2 y2 nx ny u1 u2)\n"},
                    Refusal{"GarbageInANumber", "0 0 1 0 0 1x 0 1\nN\nN\n", "test.bsp:1: not a number\n"},
                    Refusal{"RealWhereAnIntegerBelongs", "0 0 1.5 0 0 1 0 1\nN\nN\n",
                            "test.bsp:1: not a number\n"},
                    Refusal{"LowerCaseN", "n\n", "test.bsp:1: not a number\n"},
                    Refusal{"BlankBeforeN", " N\n", "test.bsp:1: not a number\n"},
                    Refusal{"IntegerOutOfRange", "0 0 2147483648 0 0 1 0 1\nN\nN\n",
                            "test.bsp:1: integer outside the 32-bit range\n"},
                    Refusal{"NotANumberTexture", "0 0 1 0 0 1 nan 1\nN\nN\n",
                            "test.bsp:1: texture coordinate is not a finite number\n"},
                    Refusal{"InfiniteTexture", "0 0 1 0 0 1 0 -inf\nN\nN\n",
                            "test.bsp:1: texture coordinate is not a finite number\n"},
                    Refusal{"ZeroNormal", "0 0 1 0 0 0 0 1\nN\nN\n", "test.bsp:1: normal is (0, 0)\n"},
                    Refusal{"EqualEndPointsInBackSubtree", "0 0 1 0 0 1 0 1\nN\n5 5 5 5 0 1 0 1\nN\nN\n",
                            "test.bsp:3: the wall's two end points are equal\n"},
                    Refusal{"TooDeep", chainOfDepth(maxBspDepth + 1),
                            "test.bsp:" + std::to_string(maxBspDepth + 1) + ": tree deeper than " +
                                std::to_string(maxBspDepth) + " levels\n"},
                    // A line is read in pieces of 1023 characters: the rest of a longer
                    // line is read as the next line.
                    Refusal{"LongLineReadInPieces", "0 0 1 0 0 1 0 1" + std::string(1100, ' ') + "\nN\nN\n",
                            "test.bsp:1: fewer than eight numbers (x1 y1 x2 y2 nx ny u1 u2)\n"}),
    fixture::CaseName());

// The limit is inclusive: this depth is accepted, and one wall more is the TooDeep case above.
TEST(BspReader, DeepestAllowedTreeReadsWithoutRecursion)
{
    const ReadResult r = readText(chainOfDepth(maxBspDepth));
    TreeGuard guard{r.root};
    EXPECT_TRUE(r.ok) << r.error;
}

}   // namespace
