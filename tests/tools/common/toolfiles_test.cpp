// The tools' file discipline itself: which names are the same file, what an
// input may be, and how an output reaches its name.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/scratch.h"
#include "toolfiles.h"

namespace fs = std::filesystem;

namespace {

void write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FindClash, SameFileUnderAnyNameAndOutputsAmongThemselves)
{
    fixture::ScratchDir scratch;
    write("in.txt", "x");
    fs::create_directory("sub");
    fs::create_symlink("in.txt", "link.txt");
    fs::create_hard_link("in.txt", "hard.txt");
    struct Case {
        const char* input;
        const char* first;
        const char* second;
        const char* clash;   // "" for none
    };
    const Case cases[] = {
        {"in.txt", "in.txt", "", "in.txt: the output would overwrite the input"},
        {"in.txt", "./in.txt", "", "./in.txt: the output would overwrite the input"},
        {"in.txt", "sub/../in.txt", "", "sub/../in.txt: the output would overwrite the input"},
        {"in.txt", "link.txt", "", "link.txt: the output would overwrite the input"},
        {"link.txt", "hard.txt", "", "hard.txt: the output would overwrite the input"},
        {"in.txt", "new.txt", "./new.txt", "./new.txt: the second would overwrite the output"},
        {"in.txt", "new.txt", "sub/new.txt", ""},
        {"in.txt", "a/new.txt", "b/new.txt", ""},   // in folders not there yet
        {"missing.txt", "missing.txt", "", ""},     // an input that is not there clashes with nothing
        {"in.txt", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findClash({{c.input, "the input"}}, {{c.first, "the output"}, {c.second, "the second"}}),
                  c.clash)
            << c.input << " " << c.first << " " << c.second;
}

TEST(FindClash, StandardInputIsWhatItReads)
{
    fixture::ScratchDir scratch;
    write("in.txt", "x");
    const int saved = dup(STDIN_FILENO);
    const int file = open("in.txt", O_RDONLY);
    dup2(file, STDIN_FILENO);
    EXPECT_EQ(findClash({{"-", "the script"}}, {{"in.txt", "the trace"}}),
              "in.txt: the trace would overwrite the script");
    dup2(saved, STDIN_FILENO);
    close(file);
    close(saved);
}

TEST(ReadInput, OnlyRegularFilesOrStandardInputWithinTheBound)
{
    fixture::ScratchDir scratch;
    write("small", "12345");
    mkfifo("fifo", 0600);
    fs::create_directory("folder");
    struct Case {
        const char* path;
        size_t bound;
        InputFault fault;
        const char* says;
    };
    const Case cases[] = {
        {"small", 5, InputFault::none, ""},
        {"small", 4, InputFault::tooLarge, "is larger than 4 bytes"},
        {"fifo", 100, InputFault::unreadable, "is a FIFO, not a regular file"},
        {"folder", 100, InputFault::unreadable, "is a directory, not a regular file"},
        {"/dev/zero", 100, InputFault::unreadable, "is a character device, not a regular file"},
        {"missing", 100, InputFault::unreadable, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string text, fault;
        EXPECT_EQ(readInput(c.path, c.bound, &text, &fault), c.fault) << c.path;
        EXPECT_EQ(fault, c.says) << c.path;
        EXPECT_EQ(text, c.fault == InputFault::none ? "12345" : "") << c.path;
    }
}

// An output reaches its name whole, with the mode the old file had, and a
// link stays a link; nothing of a given-up output is left.
TEST(Output, ReplacesWholeOrNotAtAll)
{
    fixture::ScratchDir scratch;
    write("old.txt", "old");
    chmod("old.txt", 0640);
    fs::create_symlink("old.txt", "link.txt");
    Output out;
    std::string error;
    ASSERT_TRUE(openOutput("old.txt", &out, &error)) << error;
    std::fputs("half", out.file);
    std::fflush(out.file);
    EXPECT_EQ(read("old.txt"), "old");   // the old file until the new one is whole
    discardOutput(&out);
    EXPECT_EQ(read("old.txt"), "old");
    ASSERT_TRUE(writeOutput("link.txt", "new", &error)) << error;
    EXPECT_EQ(read("old.txt"), "new");
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    struct stat status {};
    stat("old.txt", &status);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("."))
        ++entries;
    EXPECT_EQ(entries, 2u) << "a temporary was left";
}

TEST(Output, SpecialFilesAreWrittenAsTheyAreOrRefused)
{
    fixture::ScratchDir scratch;
    mkfifo("fifo", 0600);
    fs::create_directory("folder");
    std::string error;
    EXPECT_TRUE(writeOutput("/dev/null", "anything", &error)) << error;   // never replaced by a file
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(writeOutput("fifo", "x", &error));
    EXPECT_EQ(error, "is a FIFO that nobody reads");
    EXPECT_FALSE(writeOutput("folder", "x", &error));
    EXPECT_EQ(error, "is a directory, not a regular file");
    EXPECT_FALSE(writeOutput("no/such/folder/x", "x", &error));
    EXPECT_LT(openLiveOutput("fifo", &error), 0);
    EXPECT_EQ(error, "is a FIFO that nobody reads");
}

// What is registered goes however the program ends: here, by a signal.
TEST(RemoveAtEnd, TemporariesGoWithATerminatingSignal)
{
    // A kill, Ctrl+C and the quit key, a closed terminal, a file grown past its
    // limit (ulimit -f), a process's time used up (ulimit -t).
    for (const int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGXFSZ, SIGXCPU}) {
        fixture::ScratchDir scratch;
        const std::string path = scratch.path() + "/partial";
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            Output out;
            std::string error;
            if (!openOutput(path, &out, &error))
                _exit(2);
            std::fputs("half", out.file);
            std::fflush(out.file);
            write(path + ".temporary", out.temporary);
            raise(signal);
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal);
        EXPECT_EQ(WTERMSIG(status), signal);
        const std::string temporary = read(path + ".temporary");
        EXPECT_FALSE(temporary.empty()) << strsignal(signal);
        EXPECT_FALSE(fs::exists(temporary)) << strsignal(signal);
        EXPECT_FALSE(fs::exists(path)) << strsignal(signal);
    }
}

// A scratch folder goes to TMPDIR where one can be made there, else to /tmp:
// TMPDIR unset, empty, relative (from the current folder), missing, a file,
// or a folder no one may make anything in.
TEST(ScratchFolder, InTmpdirWhereItCanBeMadeElseInTmp)
{
    const fixture::ScratchDir scratch;
    const std::string here = scratch.path();
    fs::create_directory("usable");
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    write("file", "");
    const std::string lockedParent = geteuid() == 0 ? here + "/locked" : "/tmp";   // root writes anywhere
    const struct {
        std::optional<std::string> tmpdir;
        std::string parent;
    } cases[] = {
        {std::nullopt, "/tmp"},
        {"", "/tmp"},
        {here + "/usable", here + "/usable"},
        {here + "/usable//", here + "/usable"},
        {"usable", here + "/usable"},
        {"missing", "/tmp"},
        {here + "/missing", "/tmp"},
        {here + "/file", "/tmp"},
        {here + "/locked", lockedParent},
        {"/proc", "/tmp"},
    };
    for (const auto& c : cases) {
        const std::string label = c.tmpdir ? "TMPDIR=" + *c.tmpdir : "TMPDIR unset";
        const fixture::ScopedVariable tmpdir("TMPDIR", c.tmpdir ? c.tmpdir->c_str() : nullptr);
        std::string problem;
        const std::string folder = makeScratchFolder("skeleton-check", &problem);
        ASSERT_FALSE(folder.empty()) << label << ": " << problem;
        EXPECT_EQ(fs::path(folder).parent_path().string(), c.parent) << label;
        EXPECT_EQ(fs::path(folder).filename().string().rfind("skeleton-check-", 0), 0u) << label;
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << label;
        EXPECT_EQ(rmdir(folder.c_str()), 0) << label;
    }
    fs::permissions("locked", fs::perms::owner_all);
}

}   // namespace
