// Scratch folders and environment variables for tests.
#include "support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "toolfiles.h"

namespace fixture {

// Gives a test its own folder and restores the working directory and environment variables when
// the objects go out of scope.
ScratchDir::ScratchDir(Enter when)
{
    std::string problem;
    path_ = makeScratchFolder("skeleton-test", &problem);
    if (path_.empty())
        throw std::runtime_error(problem);
    if (when == Enter::now)
        enter();
}

ScratchDir::~ScratchDir()
{
    // Errors are dropped because a destructor must not throw.
    std::error_code ignored;
    // Leave the folder before deleting it.
    if (!previous_.empty())
        std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::enter()
{
    // Only the first call records the folder to return to.
    if (previous_.empty())
        previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name)
{
    // Stays empty if the variable was unset, so the destructor unsets it again.
    if (const char* now = std::getenv(name))
        before_ = now;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
}

ScopedVariable::~ScopedVariable()
{
    before_ ? setenv(name_.c_str(), before_->c_str(), 1) : unsetenv(name_.c_str());
}

}   // namespace fixture
