// The fuzz targets' seeds and every input a fuzzer once failed on, run
// through the targets' own code: a reader refuses or accepts, an accepted
// level plays, and nothing crashes, leaks or leaves a pool's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "playinput.h"
#include "targets.h"

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

constexpr Target targets[] = {
    {"level", fuzzLevel},   {"robots", fuzzRobots}, {"font", fuzzFont},
    {"bitmap", fuzzBitmap}, {"play", fuzzPlay},     {"script", fuzzScript},
};

struct Case {
    std::string name;   // target_file, for the listing
    std::string path;
    int (*run)(const uint8_t*, size_t);
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.path;
}

// Seeds from fuzz/corpus/<target>/ and regressions from cases/<target>/.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    const std::string folders[] = {SKELETON_FUZZ_CORPUS, SKELETON_FUZZ_CASES};
    for (const Target& target : targets) {
        for (const std::string& folder : folders) {
            const std::filesystem::path dir = std::filesystem::path(folder) / target.name;
            if (!std::filesystem::is_directory(dir))
                continue;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                std::string name = std::string(target.name) + "_" + entry.path().filename().string();
                std::replace_if(
                    name.begin(), name.end(),
                    [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                cases.push_back({name, entry.path().string(), target.run});
            }
        }
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

class FuzzCase : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzCase, RunsCleanly)
{
    std::ifstream in(GetParam().path, std::ios::binary);
    ASSERT_TRUE(in) << GetParam().path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzCase, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return info.param.name; });

// The deepest tree the reader takes, every wall facing the player: the
// traversal, the collision search and the sight walk all go down its whole
// depth, with a robot ahead and the player walking, turning and firing.
TEST(DeepestLevel, PlaysWithoutRunningOutOfStack)
{
    std::string input;
    const int32_t depth = 10000;   // maxBspDepth
    for (int32_t i = 0; i < depth; ++i)
        input += std::to_string(-100 - i) + " " + std::to_string(100 + i) + " " + std::to_string(200 + i) +
                 " " + std::to_string(100 + i) + " 0 -1 0 100\n";
    for (int32_t i = 0; i <= depth; ++i)
        input += "N\n";
    input += "\n%%\n1\n2\n50 80 100 160 0 0\n50 90 100 180 0 0\n\n%%\n";
    const uint8_t controls[] = {0,    12,   0x11, 0x11, 0x15, 0x15, 0x19,
                                0x19, 0x01, 0x01, 0x10, 0x10, 0x04, 0x04};
    input.append(reinterpret_cast<const char*>(controls), sizeof controls);
    EXPECT_TRUE(playInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

// The most robots the reader takes, all standing ahead of the player in a
// closed room: every one is projected and linked against the walls, and the
// 640 links per robot are enough.
TEST(MostRobots, AllInViewFitTheDrawLinkPool)
{
    std::string input =
        "0 0 100 0 0 1 0 100\n0 100 0 0 1 0 0 100\n100 0 100 100 -1 0 0 100\n100 100 0 100 0 -1 0 100\n"
        "N\nN\nN\nN\nN\n\n%%\n4096\n";
    for (int32_t i = 0; i < 4096; ++i) {
        const int32_t x = 10 + i % 80;
        const int32_t y = 60 + (i / 80) % 40;
        input += "1 " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(2 * x) + " " +
                 std::to_string(2 * y) + " 0 0\n";
    }
    input += "\n%%\n";
    const uint8_t controls[] = {0, 2, 0x04, 0x01, 0x10};
    input.append(reinterpret_cast<const char*>(controls), sizeof controls);
    EXPECT_TRUE(playInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()));
}

}   // namespace
