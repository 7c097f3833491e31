// Shipped levels found from where the program lives, and the folder a
// recording plays in.
#include "levels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "gamefolder.h"
#include "toolfiles.h"

namespace {

namespace fs = std::filesystem;

// PREFIX/games/PROGRAM -> PREFIX/share/games/skeleton/levels. In the build
// tree, build/tools/NAME/PROGRAM finds build/tools/share/games/skeleton,
// a link the build makes to the clone's data folder.
constexpr const char* levelsBesideProgram = "../share/games/skeleton/levels";
constexpr const char* installedLevels = SKELETON_INSTALLED_LEVELS;

bool digestOf(const fs::path& file, std::string* hex)
{
    std::string fault;
    std::FILE* in = openInput(file.string(), &fault);
    if (in == nullptr)
        return false;
    const bool read = digestFile(in, hex);
    closeInput(in);
    return read;
}

bool readable(const fs::path& file)
{
    std::string fault;
    std::FILE* in = openInput(file.string(), &fault);
    closeInput(in);
    return in != nullptr;
}

// A data folder as the messages name it: where it is, also when it is the
// current folder (the launcher starts the player in the level's folder).
std::string absoluteFolder(const std::string& folder)
{
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return folder == "." && !error ? here.string() : folder;
}

std::string folderName(const std::string& folder)
{
    return folder == "." ? "the current folder " + absoluteFolder(folder) : folder;
}

// The installed default level's folder, which holds the files every level
// shares: the one above the shipped levels. Empty when there is none.
std::string defaultLevelFolder()
{
    const std::string levels = shippedLevelsFolder();
    return levels.empty() ? "" : fs::path(levels).parent_path().string();
}

// A level folder of the level's own two files and none of the shared ones,
// as the level tools make it. A data folder that lacks only some of them
// is a broken one, and the game says what it lacks.
bool onlyLevelFiles(const std::string& folder)
{
    const auto has = [&](const char* name) { return readable(fs::path(folder) / name); };
    return std::all_of(std::begin(levelFiles), std::end(levelFiles), has) &&
           std::none_of(std::begin(sharedFiles), std::end(sharedFiles), has);
}

}   // namespace

std::string shippedLevelsFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Without /proc (a chroot, a bare container) the program cannot tell
    // where it lives; the prefix it was built for is the best guess.
    const fs::path levels =
        error ? fs::path(installedLevels) : (program.parent_path() / levelsBesideProgram).lexically_normal();
    return fs::is_directory(levels, error) ? levels.string() : "";
}

std::string shippedLevelFolder(const std::string& name)
{
    const std::string levels = shippedLevelsFolder();
    if (levels.empty() || !validLevelName(name))
        return "";
    std::error_code error;
    const fs::path folder = fs::path(levels) / name;
    return fs::is_regular_file(folder / "test.bsp", error) ? folder.string() : "";
}

bool digestLevelFolder(const std::string& folder, LevelDigests* digests)
{
    return digestOf(fs::path(folder) / "test.bsp", &digests->bsp) &&
           digestOf(fs::path(folder) / "gegner.dat", &digests->robots);
}

std::string shippedLevelWith(const LevelDigests& digests)
{
    const std::string levels = shippedLevelsFolder();
    std::error_code error;
    if (levels.empty() || !digests.known())
        return "";
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(levels, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());   // the same answer whatever the folder's order
    for (const std::string& name : names) {
        LevelDigests shipped;
        if (validLevelName(name) && digestLevelFolder(levels + "/" + name, &shipped) && shipped == digests)
            return name;
    }
    return "";
}

RecordingHeader headerForLevel(const std::string& program, const std::string& folder)
{
    RecordingHeader header;
    header.program = program;
    if (digestLevelFolder(folder, &header.digests))
        header.level = shippedLevelWith(header.digests);
    else
        header.digests = LevelDigests{};
    return header;
}

bool chooseRecordingLevel(const std::string& name, const RecordingHeader& header, const std::string& data,
                          bool force, RecordingLevel* level, std::string* said)
{
    *level = RecordingLevel{};
    said->clear();
    std::string shipped = data.empty() ? shippedLevelFolder(header.level) : "";
    if (data.empty() && shipped.empty() && header.digests.known()) {
        const std::string same = shippedLevelWith(header.digests);
        shipped = same.empty() ? "" : shippedLevelFolder(same);
    }
    level->folder = !data.empty() ? data : !shipped.empty() ? shipped : ".";
    level->shipped = !shipped.empty();
    if (level->shipped)
        level->shared = fs::path(shipped).parent_path().parent_path().string();
    LevelDigests actual;
    if (!digestLevelFolder(level->folder, &actual)) {
        if (!data.empty() || level->shipped || !header.digests.known())
            return true;   // the game says what is missing, in its own words
        *said = name + " was recorded on " +
                describeLevel(header.level.empty() ? "a level" : header.level, header.digests) +
                ", which is not a shipped level, and " + folderName(level->folder) +
                " holds no level; give --data with the level it was made on";
        return false;
    }
    if (matchLevel(header, actual) != LevelMatch::differs)
        return true;
    const std::string there = shippedLevelWith(actual);
    const std::string where =
        there.empty() ? folderName(level->folder) : there + " in " + absoluteFolder(level->folder);
    *said = levelMismatch(name, header, where, actual) +
            (force ? "; playing it there anyway (--force)"
                   : "; give --data with the level it was made on, or --force to play it anyway");
    return force;
}

bool recordingGameFiles(RecordingLevel* level, std::vector<std::string>* files, std::string* said)
{
    if (!level->shipped && onlyLevelFiles(level->folder))
        level->shared = defaultLevelFolder();
    level->linked = level->shipped || !level->shared.empty();
    if (level->linked)
        return findGameFiles(level->folder, level->shared, files, said);
    // A whole folder, or one the game will say what it lacks of.
    for (const char* name : levelFiles)
        files->push_back(level->folder + "/" + name);
    for (const char* name : sharedFiles)
        files->push_back(level->folder + "/" + name);
    return true;
}

int enterRecordingLevel(const std::string& program, const RecordingLevel& level,
                        const std::vector<std::string>& files, std::string* said)
{
    if (level.linked && !enterGameFolder(files, program, said))
        return exitCantCreate;
    if (!level.linked && level.folder != "." && chdir(level.folder.c_str()) != 0) {
        *said = level.folder + ": cannot enter the data folder";
        return exitNoInput;
    }
    return 0;
}
