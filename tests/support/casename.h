// Names the cases of table-driven tests by their `name` field: in the test's
// own name, and where gtest prints the parameter. ctest takes that print
// into the test's name too, so a case printed as its bytes (addresses among
// them) would rename the test with every build and defeat `ctest -R` and
// `ctest --rerun-failed`.
#pragma once
#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace fixture {

// A case name fit for a test name: letters and digits stay, the rest is '_'.
inline std::string testNameOf(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return testNameOf(info.param.name);
    }
};

// Prints a case as its name. gtest finds it when the namespace of the case
// type says `using fixture::operator<<;`.
template <typename Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(out << c.name)
{
    return out << c.name;
}

}   // namespace fixture
