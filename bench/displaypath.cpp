// The real display path's processor time per frame, from the program of its
// own beside this one (skeleton-bench-display) or a script in the sources.
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include "sections.h"

namespace fs = std::filesystem;

// Its lines are shown as they are.
void displaySection(const Options& options)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path() / "skeleton-bench-display";
    const fs::path script = fs::path(options.sourceDir) / "bench" / "display-cpu";
    std::string command;
    if (access(program.c_str(), X_OK) == 0)
        command = std::string("'").append(program.string()).append("'");
    else if (access(script.c_str(), X_OK) == 0)
        command = std::string("'").append(script.string()).append("'");
    std::printf("\nDisplay path, CPU per frame of the real game\n");
    if (command.empty()) {
        std::printf("  unavailable: neither %s nor %s is there\n", program.c_str(), script.c_str());
        return;
    }
    std::fflush(stdout);
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        std::printf("  unavailable: %s did not start\n", command.c_str());
        return;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        std::printf("  %s", line);
    const int status = pclose(pipe);
    if (status != 0)
        std::printf("  (it ended with status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}
