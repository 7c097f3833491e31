// Scratch folders for tests: fresh, private, and removed with everything in
// them when the test is done.
#pragma once
#include <string>

namespace fixture {

class ScratchDir {
public:
    enum class Enter { now, later };

    // Makes a fresh folder under /tmp; with Enter::now changes into it at
    // once. Throws when no folder can be made.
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

}   // namespace fixture
