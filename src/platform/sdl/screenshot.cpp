// Screenshots: where the pictures folder is, the file's name, and writing it
// without ever replacing an earlier picture.
#include "platform/sdl/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/palettepng.h"
#include "platform/common/softkit.h"
#include "platform/datafile.h"
#include "platform/sdl/overlayview.h"

namespace {

// Bounds the loop in saveScreenshot. Each taken name uses up one try and one counter value, so a
// later call goes on from where the last one stopped.
constexpr int32_t maxNameTries = 1000;   // names of one second already taken, at most

// An unset variable and an empty one both come back as an empty string, which the callers take as
// not given.
std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// One shell word of an assignment's right side: double quotes with their
// backslash escapes, single quotes literally, else up to a blank.
std::string shellWord(const std::string& text, size_t start)
{
    // Quoted and bare pieces that touch join into one word: "a"b'c' gives abc. A quote left open
    // runs to the end of the text; the ++i after it then passes the end, which the i < text.size()
    // tests allow for.
    std::string word;
    size_t i = start;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '#' && text[i] != ';') {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // Inside double quotes a backslash is dropped only before a double quote, a
                // backslash, a dollar or a backtick; before any other character it stays in the
                // word.
                if (text[i] == '\\' && i + 1 < text.size() && std::strchr("\"\\$`", text[i + 1]) != nullptr)
                    ++i;
                word += text[i];
            }
            ++i;
        } else if (c == '\'') {
            for (++i; i < text.size() && text[i] != '\''; ++i)
                word += text[i];
            ++i;
        } else {
            if (c == '\\' && i + 1 < text.size())
                ++i;
            word += text[i++];
        }
    }
    return word;
}

// Expands only at the start and only as a whole path part: with home /home/u, $HOME/Pics becomes
// /home/u/Pics, while $HOMEX/Pics comes back unchanged and later fails the isAbsolute test.
std::string expandHome(const std::string& value, const std::string& home)
{
    for (const char* prefix : {"$HOME", "${HOME}"}) {
        const size_t length = std::strlen(prefix);
        if (value.compare(0, length, prefix) == 0 && (value.size() == length || value[length] == '/'))
            return home + value.substr(length);
    }
    return value;
}

// mkdir -p: every missing folder of the path, made in order.
bool makeFolders(const std::string& path)
{
    // The search starts at 1 to pass over the root's slash. For /a/b the rounds make /a and then,
    // with slash at npos, the whole path. EEXIST is no failure, as most parts usually exist
    // already.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // mkdir gives EEXIST for a plain file too, so the end of the path must still prove to be a
    // folder. errno is set by hand because saveScreenshot builds its message from it.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}   // namespace

std::string picturesDirFromUserDirs(const std::string& text, const std::string& home)
{
    const std::string key = "XDG_PICTURES_DIR=";
    // Overwritten by each matching line, so the last assignment wins, as it would in a shell.
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        // The key must be the first thing after the blanks, which also passes over lines commented
        // out with #.
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0)
            continue;
        found = expandHome(shellWord(line, first + key.size()), home);
    }
    // A missing or relative value gives an empty string, which sends picturesFolder on to its next
    // choice.
    return isAbsolute(found) ? found : "";
}

std::string picturesFolder(const PicturesEnvironment& environment)
{
    // Without an absolute home there is no folder at all, even if picturesDir is set;
    // saveScreenshot turns the empty string into its error.
    if (!isAbsolute(environment.home))
        return "";
    const std::string config =
        isAbsolute(environment.configHome) ? environment.configHome : environment.home + "/.config";
    // Opened as a data file is: a FIFO or a device there would otherwise
    // hold the game's only thread in the open or the read.
    std::string fault;
    if (std::FILE* file = openDataFile((config + "/user-dirs.dirs").c_str(), "r", &fault)) {
        std::string text;
        char buffer[4096];
        size_t got = 0;
        // The size test stops the reading at about 64 KiB, so a huge file cannot fill memory; an
        // assignment beyond that goes unseen.
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 65536)
            text.append(buffer, got);
        std::fclose(file);
        const std::string folder = picturesDirFromUserDirs(text, environment.home);
        if (!folder.empty())
            return folder;
    }
    if (isAbsolute(environment.picturesDir))
        return environment.picturesDir;
    return environment.home + "/Pictures";
}

PicturesEnvironment currentPicturesEnvironment()
{
    PicturesEnvironment environment;
    environment.home = environmentValue("HOME");
    // The user database is asked only when HOME is unset or empty.
    if (environment.home.empty())
        if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
            environment.home = user->pw_dir;
    environment.configHome = environmentValue("XDG_CONFIG_HOME");
    environment.picturesDir = environmentValue("XDG_PICTURES_DIR");
    return environment;
}

std::string screenshotName(const std::tm& localTime, int32_t counter)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    return "skeleton-" + std::string(stamp) + "-" + std::to_string(counter) + ".png";
}

// Returns the path of the picture written, or an empty string with *error filled in; on success
// *error is left alone.
std::string saveScreenshot(const std::string& folder, const DrawTarget& frame, const uint8_t* palette,
                           int32_t* counter, std::string* error)
{
    if (folder.empty()) {
        *error = "no home folder to put the pictures in";
        return "";
    }
    const std::string target = folder + "/skeleton";
    if (!makeFolders(target)) {
        *error = target + ": " + std::strerror(errno);
        return "";
    }
    // Taken once before the loop, so the names tried differ only in the counter.
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    for (int32_t tries = 0; tries < maxNameTries; ++tries) {
        const std::string path = target + "/" + screenshotName(localTime, ++*counter);
        // "x": a picture already there keeps its name; the counter moves on.
        std::FILE* file = std::fopen(path.c_str(), "wbx");
        if (file == nullptr && errno == EEXIST)
            continue;
        if (file == nullptr) {
            *error = path + ": " + std::strerror(errno);
            return "";
        }
        // Cleared so that an old error is not reported for this picture, and saved right after the
        // writing because fclose and remove may change it.
        errno = 0;
        const bool written = writePalettePng(file, frame, palette);
        const int savedErrno = errno;
        // fclose comes first in the test so that the file is closed even when the writing failed;
        // it can also fail itself, when the last buffered bytes do not reach the disk.
        if (std::fclose(file) != 0 || !written) {
            // The "x" mode made this file new, so removing the broken picture cannot take an
            // earlier one.
            std::remove(path.c_str());
            *error = path + ": " + (savedErrno != 0 ? std::strerror(savedErrno) : "cannot write the PNG");
            return "";
        }
        return path;
    }
    *error = target + ": no free name for this second";
    return "";
}

void takeScreenshot()
{
    // Lives as long as the process, so the first name tried in a run ends in -1.
    static int32_t counter = 0;
    std::string error;
    const SoftKit& kit = softKit();
    const std::string path = saveScreenshot(picturesFolder(currentPicturesEnvironment()), kit.target,
                                            kit.displayPalette, &counter, &error);
    if (path.empty()) {
        std::fprintf(stderr, "skeleton: screenshot not saved: %s\n", error.c_str());
        std::fflush(stderr);
        noteOnOverlay(OverlayNoteKind::screenshot, "Screenshot not saved: " + error);
        return;
    }
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    noteOnOverlay(OverlayNoteKind::screenshot, "Screenshot saved: " + path);
}
