// Scratch game folders of links, and the watcher that removes one after
// the program that made it, whichever way that program ended.
#include "gamefolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "toolfiles.h"

namespace {

namespace fs = std::filesystem;

// Empty when the game can read the file; else why not.
std::string readable(const std::string& path)
{
    std::string fault;
    std::FILE* file = openInput(path, &fault);
    closeInput(file);
    return file != nullptr ? "" : path + ": " + fault;
}

// A child that waits for the end of the pipe its parent holds, then
// removes the folder's links and the folder. It holds nothing else open
// and ignores the signals that end its parent's group, so it outlives the
// parent by the moment the removal takes.
void watchFolder(const std::string& folder, const std::vector<std::string>& links)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child != 0) {
        close(ends[0]);
        if (child < 0)
            close(ends[1]);   // no watcher: the exit handlers remain
        return;               // ends[1] stays open, and closes with the program
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_IGN);
    const int devNull = open("/dev/null", O_RDWR);
    for (const int fd : {0, 1, 2})
        dup2(devNull, fd);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != ends[0])
            close(fd);
    char byte;
    ssize_t got = 0;
    do
        got = read(ends[0], &byte, 1);
    while (got > 0 || (got < 0 && errno == EINTR));
    for (const std::string& link : links)
        unlink(link.c_str());
    rmdir(folder.c_str());
    _exit(0);
}

}   // namespace

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    std::error_code error;
    return (fs::current_path(error) / path).string();
}

bool findGameFiles(const std::string& level, const std::string& shared, std::vector<std::string>* sources,
                   std::string* problem)
{
    const fs::path levelFolder = fs::path(absolutePath(level)).lexically_normal();
    const fs::path sharedFolder = fs::path(absolutePath(shared)).lexically_normal();
    for (const char* name : levelFiles) {
        sources->push_back((levelFolder / name).string());
        if (*problem = readable(sources->back()); !problem->empty())
            return false;
    }
    for (const char* name : sharedFiles) {
        const std::string own = (levelFolder / name).string(), other = (sharedFolder / name).string();
        sources->push_back(readable(own).empty() ? own : other);
        if (*problem = readable(sources->back()); !problem->empty())
            return false;
    }
    return true;
}

bool enterGameFolder(const std::vector<std::string>& sources, const std::string& prefix, std::string* problem)
{
    const std::string folder = makeScratchFolder(prefix, problem);
    if (folder.empty())
        return false;
    removeAtEnd(folder);
    std::vector<std::string> links;
    for (const std::string& source : sources) {
        links.push_back(folder + "/" + fs::path(source).filename().string());
        removeAtEnd(links.back());
    }
    watchFolder(folder, links);
    for (size_t i = 0; i < sources.size(); ++i)
        if (symlink(sources[i].c_str(), links[i].c_str()) != 0)
            return *problem = links[i] + ": " + std::strerror(errno), false;
    if (chdir(folder.c_str()) != 0)
        return *problem = folder + ": " + std::strerror(errno), false;
    return true;
}
