// Scratch folders for tests.
#include "support/scratch.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace fixture {

ScratchDir::ScratchDir(Enter when)
{
    char pattern[] = "/tmp/skeleton-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (when == Enter::now)
        enter();
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::enter()
{
    if (previous_.empty())
        previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

}   // namespace fixture
