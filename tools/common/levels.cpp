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

// How the messages name a data folder.
std::string folderName(const std::string& folder)
{
    return folder == "." ? "the current folder" : folder;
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

bool chooseRecordingLevel(const std::string& program, const std::string& name, const RecordingHeader& header,
                          const std::string& data, bool force, RecordingLevel* level)
{
    *level = RecordingLevel{};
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
    if (!digestLevelFolder(level->folder, &actual) || matchLevel(header, actual) != LevelMatch::differs)
        return true;
    const std::string there = shippedLevelWith(actual);
    const std::string where = there.empty() ? folderName(level->folder) : there + " in " + level->folder;
    const std::string mismatch = levelMismatch(name, header, where, actual);
    if (force) {
        std::fprintf(stderr, "%s: %s; playing it there anyway (--force)\n", program.c_str(),
                     mismatch.c_str());
        return true;
    }
    std::fprintf(stderr, "%s: %s; give --data with the level it was made on, or --force to play it anyway\n",
                 program.c_str(), mismatch.c_str());
    return false;
}

bool recordingGameFiles(const std::string& program, const RecordingLevel& level,
                        std::vector<std::string>* files)
{
    if (level.shipped) {
        std::string problem;
        if (findGameFiles(level.folder, level.shared, files, &problem))
            return true;
        std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
        return false;
    }
    for (const char* name :
         {"test.bsp", "gegner.dat", "wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"})
        files->push_back(level.folder + "/" + name);
    return true;
}

int enterRecordingLevel(const std::string& program, const RecordingLevel& level,
                        const std::vector<std::string>& files)
{
    std::string problem;
    if (level.shipped && !enterGameFolder(files, program, &problem)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
        return exitCantCreate;
    }
    if (!level.shipped && level.folder != "." && chdir(level.folder.c_str()) != 0) {
        std::fprintf(stderr, "%s: %s: cannot enter the data folder\n", program.c_str(), level.folder.c_str());
        return exitNoInput;
    }
    return 0;
}
