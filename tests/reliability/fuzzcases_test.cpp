// The fuzz targets' seeds and every input a fuzzer once failed on, run
// through the targets' own code: a reader refuses or accepts, an accepted
// level plays, and nothing crashes, leaks or leaves a pool's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets.h"

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

constexpr Target targets[] = {
    {"level", fuzzLevel}, {"robots", fuzzRobots}, {"font", fuzzFont}, {"bitmap", fuzzBitmap}, {"play", fuzzPlay},
#ifdef SKELETON_FUZZ_SCRIPT
    {"script", fuzzScript},
#endif
};

struct Case {
    std::string name;   // target_file, for the listing
    std::string path;
    int (*run)(const uint8_t*, size_t);
};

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
                std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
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

}  // namespace
