// Inputs opened without waiting and read within a bound; outputs that never
// replace an input and are renamed into place only when complete; and the
// removal of temporaries however the program ends.
#include "toolfiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/datafile.h"

namespace {

// --- Removal at the end -------------------------------------------------

// Kept as plain C strings in a fixed table, so that a signal handler can
// walk it while the program is anywhere.
constexpr int maxRemovals = 64;
char* removals[maxRemovals];
volatile std::sig_atomic_t removalCount = 0;
// Every signal that ends a program by default and that a user, a terminal
// or a limit sends: the quit key as well, and the limits of ulimit -f and -t.
constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXFSZ, SIGXCPU};

void removeAll()
{
    // Files first, then folders (which must be empty by then), last first.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = removalCount; i-- > 0;) {
            if (removals[i] == nullptr)
                continue;
            struct stat status {};
            if (lstat(removals[i], &status) != 0)
                continue;
            if (S_ISDIR(status.st_mode) == (pass == 1))
                S_ISDIR(status.st_mode) ? rmdir(removals[i]) : unlink(removals[i]);
        }
}

void removeAtSignal(int signal)
{
    removeAll();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void installRemoval()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(removeAll);
    for (const int signal : endSignals) {
        struct sigaction now {
        }, before{};
        now.sa_handler = removeAtSignal;
        sigemptyset(&now.sa_mask);
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN)   // kept ignored under nohup
            sigaction(signal, &now, nullptr);
    }
}

// --- Inputs -------------------------------------------------------------

std::string reasonOf(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

std::string sizeFault(size_t maxBytes)
{
    return "is larger than " + std::to_string(maxBytes) + " bytes";
}

// --- Which file a name is -----------------------------------------------

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;   // a name not there yet: its own name, in the folder device/inode
};

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Identity identityOf(const std::string& path)
{
    Identity id;
    struct stat status {};
    const bool found = path == "-" ? fstat(STDIN_FILENO, &status) == 0 : stat(path.c_str(), &status) == 0;
    if (found) {
        id.exists = true;
        id.device = status.st_dev;
        id.inode = status.st_ino;
        return id;
    }
    if (stat(folderOf(path).c_str(), &status) != 0) {
        id.name = path;   // in no folder there is: only the same words name it
        return id;
    }
    id.device = status.st_dev;
    id.inode = status.st_ino;
    id.name = baseOf(path);
    return id;
}

bool sameFile(const Identity& a, const Identity& b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.name == b.name;
}

// --- Outputs ------------------------------------------------------------

// A terminal, /dev/null or a FIFO: written as it is, never replaced. A
// FIFO nobody reads is refused rather than waited on.
bool openDirect(Output* out, std::string* error)
{
    const int fd = open(out->path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno == ENXIO ? "is a FIFO that nobody reads" : reasonOf(errno);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out->file = fdopen(fd, "wb");
    if (out->file == nullptr) {
        *error = reasonOf(errno);
        close(fd);
        return false;
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A fresh temporary beside the target, with the mode the file will have.
bool openTemporary(Output* out, mode_t mode, std::string* error)
{
    std::string name = folderOf(out->target) + "/." + baseOf(out->target).substr(0, 100) + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = reasonOf(errno);
        return false;
    }
    fchmod(fd, mode);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    out->temporary = name;
    removeAtEnd(name);
    out->file = fdopen(fd, "wb");
    if (out->file == nullptr) {
        *error = reasonOf(errno);
        close(fd);
        discardOutput(out);
        return false;
    }
    return true;
}

}   // namespace

std::FILE* openInput(const std::string& path, std::string* fault)
{
    if (path == "-")
        return stdin;
    errno = 0;
    std::FILE* file = openDataFile(path.c_str(), "rb", fault);
    if (file == nullptr && fault->empty())
        *fault = reasonOf(errno);
    return file;
}

void closeInput(std::FILE* file)
{
    if (file != nullptr && file != stdin)
        std::fclose(file);
}

InputFault readInput(const std::string& path, size_t maxBytes, std::string* text, std::string* fault)
{
    text->clear();
    std::FILE* file = openInput(path, fault);
    if (file == nullptr)
        return InputFault::unreadable;
    struct stat status {};
    if (file != stdin && fstat(fileno(file), &status) == 0 &&
        static_cast<uint64_t>(status.st_size) > maxBytes) {
        closeInput(file);
        *fault = sizeFault(maxBytes);
        return InputFault::tooLarge;
    }
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        if (text->size() + got > maxBytes) {
            closeInput(file);
            text->clear();
            *fault = sizeFault(maxBytes);
            return InputFault::tooLarge;
        }
        text->append(block, got);
    }
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    closeInput(file);
    if (failed) {
        *fault = reasonOf(error);
        return InputFault::unreadable;
    }
    return InputFault::none;
}

std::string findClash(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs)
{
    std::vector<std::pair<Identity, const NamedFile*>> seen;
    for (const NamedFile& input : inputs)
        if (!input.path.empty()) {
            const Identity id = identityOf(input.path);
            if (id.exists)   // an input that is not there clashes with nothing
                seen.push_back({id, &input});
        }
    for (const NamedFile& output : outputs) {
        if (output.path.empty())
            continue;
        const Identity id = identityOf(output.path);
        for (const auto& [other, file] : seen)
            if (sameFile(id, other))
                return output.path + ": " + output.role + " would overwrite " + file->role;
        seen.push_back({id, &output});
    }
    return "";
}

bool openOutput(const std::string& path, Output* out, std::string* error)
{
    *out = Output{};
    out->path = path;
    out->target = path;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            *error = reasonOf(errno);
            return false;
        }
        return openTemporary(out, newFileMode(), error);
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))
        return openDirect(out, error);
    if (!S_ISREG(status.st_mode)) {
        *error = notRegularFault(status.st_mode);
        return false;
    }
    // A file its owner made read-only stays as it is, as with a shell's >:
    // the rename below would replace it all the same, wherever the folder
    // may be written.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        *error = reasonOf(errno);
        return false;
    }
    // Through a link to the file it names, so that the link stays a link.
    if (char* real = realpath(path.c_str(), nullptr)) {
        out->target = real;
        std::free(real);
    }
    return openTemporary(out, status.st_mode & 07777, error);
}

bool commitOutput(Output* out, std::string* error)
{
    if (out->file == nullptr)
        return false;
    errno = 0;
    const bool written = std::fflush(out->file) == 0 && std::ferror(out->file) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(out->file) == 0;
    const int closeError = errno;
    out->file = nullptr;
    if (!written || !closed) {
        *error = reasonOf(!written ? writeError : closeError);
        discardOutput(out);
        return false;
    }
    if (!out->temporary.empty()) {
        if (std::rename(out->temporary.c_str(), out->target.c_str()) != 0) {
            *error = reasonOf(errno);
            discardOutput(out);
            return false;
        }
        unregisterRemoval(out->temporary);
        out->temporary.clear();
    }
    return true;
}

void discardOutput(Output* out)
{
    if (out->file != nullptr)
        std::fclose(out->file);
    out->file = nullptr;
    if (!out->temporary.empty()) {
        unlink(out->temporary.c_str());
        unregisterRemoval(out->temporary);
        out->temporary.clear();
    }
}

int openLiveOutput(const std::string& path, std::string* error)
{
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && (S_ISDIR(status.st_mode) || S_ISBLK(status.st_mode))) {
        *error = notRegularFault(status.st_mode);
        return -1;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = errno == ENXIO ? "is a FIFO that nobody reads" : reasonOf(errno);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeOutput(const std::string& path, const std::string& bytes, std::string* error)
{
    Output out;
    if (!openOutput(path, &out, error))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file) != bytes.size()) {
        *error = reasonOf(errno);
        discardOutput(&out);
        return false;
    }
    return commitOutput(&out, error);
}

std::string makeScratchFolder(const std::string& prefix, std::string* problem)
{
    std::vector<std::string> roots;
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] != '\0') {
        char here[PATH_MAX];
        if (tmp[0] == '/')
            roots.push_back(tmp);
        else if (getcwd(here, sizeof here) != nullptr)
            roots.push_back(std::string(here) + "/" + tmp);
        while (!roots.empty() && roots[0].size() > 1 && roots[0].back() == '/')
            roots[0].pop_back();
    }
    if (roots.empty() || roots[0] != "/tmp")
        roots.push_back("/tmp");
    std::string tried;
    for (const std::string& root : roots) {
        std::string folder = (root == "/" ? "" : root) + "/" + prefix + "-XXXXXX";
        if (mkdtemp(folder.data()) != nullptr)
            return folder;
        tried += (tried.empty() ? "" : ", nor in ") + root + " (" + reasonOf(errno) + ")";
    }
    *problem = "cannot make a scratch folder in " + tried;
    return "";
}

void removeAtEnd(const std::string& path)
{
    installRemoval();
    for (int i = 0; i < removalCount; ++i)
        if (removals[i] == nullptr) {
            removals[i] = strdup(path.c_str());
            return;
        }
    if (removalCount < maxRemovals) {
        removals[removalCount] = strdup(path.c_str());
        removalCount = removalCount + 1;
    }
}

void unregisterRemoval(const std::string& path)
{
    for (int i = 0; i < removalCount; ++i)
        if (removals[i] != nullptr && path == removals[i]) {
            char* name = removals[i];
            removals[i] = nullptr;
            std::free(name);
        }
}

void removeRegistered()
{
    removeAll();
}
