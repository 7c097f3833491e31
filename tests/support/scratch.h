// Scratch folders for tests: fresh, private, and removed with everything in
// them when the test is done; and the environment a test changes, put back.
#pragma once
#include <optional>
#include <string>

namespace fixture {

class ScratchDir {
public:
    enum class Enter { now, later };

    // Makes a fresh folder in TMPDIR (else /tmp, as the tools do); with
    // Enter::now changes into it at once. Throws when no folder can be made.
    explicit ScratchDir(Enter when = Enter::now);
    // Goes back to the folder it was entered from, then removes the folder.
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Changes into the folder (the first time remembers where from).
    void enter();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;   // empty while never entered
};

// An environment variable set (or, given null, unset) for as long as the
// object lives; the value it had before comes back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

}   // namespace fixture
