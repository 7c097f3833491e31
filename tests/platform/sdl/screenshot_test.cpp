// The screenshot key: where the pictures folder is, the names, the PNG, a
// folder that cannot be written, and F12 in the running framework.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/common/softkit.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdlinternal.h"
#include "support/framepng.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder that stands for the user's home.
class TempHome {
public:
    // Creates the missing parent folders first, since an output stream makes the file but not its
    // folders: ".config/user-dirs.dirs" needs ".config" to exist. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk for the next reader when write
    // returns.
    void write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(path + "/" + name).parent_path());
        std::ofstream(path + "/" + name) << text;
    }
    // Must stay declared before path: members are initialised in declaration order, and path is
    // read from this one.
    fixture::ScratchDir folder{fixture::ScratchDir::Enter::later};
    const std::string path = folder.path();
};

struct UserDirsCase {
    const char* text;
    const char* expected;   // with "~" for the home folder, "" for none
};

// The table covers quoting, escapes, comments and repeated assignments. $HOME is expected to
// expand inside single quotes too, and a value that is not absolute after expansion gives an empty
// result.
TEST(PicturesFolder, ReadsUserDirsAsTheShellWould)
{
    const UserDirsCase cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "~/Pictures"},
        {"XDG_PICTURES_DIR=\"${HOME}/Bilder\"\n", "~/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/pictures\"\n", "/srv/pictures"},
        {"  XDG_PICTURES_DIR=/srv/unquoted # a comment\n", "/srv/unquoted"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "~/My \"Shots\""},
        {"XDG_PICTURES_DIR='$HOME/literal'\n", "~/literal"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "~/b"},   // the last wins
        {"# XDG_PICTURES_DIR=\"/commented\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},      // relative
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},   // another variable
        {"XDG_PICTURES_DIR=\"$HOME\"", "~"},
        {"", ""},
    };
    for (const UserDirsCase& c : cases) {
        std::string expected = c.expected;
        // "~/b" becomes "/home/ann/b", and a lone "~" becomes "/home/ann" because substr(1) is
        // then empty.
        if (!expected.empty() && expected[0] == '~')
            expected = "/home/ann" + expected.substr(1);
        EXPECT_EQ(picturesDirFromUserDirs(c.text, "/home/ann"), expected) << c.text;
    }
}

// The steps share one home and one environment, and each adds a source that outranks those before
// it, so their order matters.
TEST(PicturesFolder, UserDirsThenEnvironmentThenPictures)
{
    TempHome home;
    PicturesEnvironment environment{home.path, "", ""};
    EXPECT_EQ(picturesFolder(environment), home.path + "/Pictures");
    environment.picturesDir = "/from/environment";
    EXPECT_EQ(picturesFolder(environment), "/from/environment");
    // picturesDir stays set here, which is what shows that the file wins over the environment.
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n");
    EXPECT_EQ(picturesFolder(environment), home.path + "/Fotos");
    // XDG_CONFIG_HOME moves the file; a relative one is not used.
    home.write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"/moved\"\n");
    environment.configHome = home.path + "/elsewhere";
    EXPECT_EQ(picturesFolder(environment), "/moved");
    // The relative value is ignored rather than ending the search: the answer comes from .config
    // under the home again, not from "/moved".
    environment.configHome = "elsewhere";
    EXPECT_EQ(picturesFolder(environment), home.path + "/Fotos");
    EXPECT_EQ(picturesFolder(PicturesEnvironment{"", "", "/x"}), "");   // no home
}

// A FIFO in the file's place would hold the game's only thread in the open
// (Esc would no longer work): anything but a regular file is passed over at
// once, as a missing one is.
TEST(PicturesFolder, SpecialFilesInPlaceOfUserDirsArePassedOver)
{
    // Each entry pairs a label for the failure message with a function that creates the special
    // file at the given path. The device is reached through a symbolic link, which needs no
    // privilege, so the check has to judge the link's target and not the link.
    const std::vector<std::pair<const char*, void (*)(const std::string&)>> specials = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a directory", [](const std::string& p) { fs::create_directory(p); }},
        {"a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& [what, make] : specials) {
        // A new home for each kind keeps the name user-dirs.dirs free for the next one.
        TempHome home;
        fs::create_directories(home.path + "/.config");
        make(home.path + "/.config/user-dirs.dirs");
        EXPECT_EQ(picturesFolder(PicturesEnvironment{home.path, "", "/from/environment"}),
                  "/from/environment")
            << what;
    }
}

TEST(ScreenshotName, DateTimeAndCounter)
{
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so 126 and 0 stand for January 2026,
    // written as 202601. Date and time parts are zero-padded in the name; the counter is not.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 3;
    EXPECT_EQ(screenshotName(time, 1), "skeleton-20260105-090703-1.png");
    EXPECT_EQ(screenshotName(time, 12), "skeleton-20260105-090703-12.png");
}

// A frame with a pattern and a palette of distinct colours.
struct TestFrame {
    // target.pixels points into the pixels vector, so the resize has to come before data() is
    // taken, and the vector must not be resized afterwards.
    TestFrame()
    {
        pixels.resize(640 * 480);
        // 251 does not divide the row length: 640 % 251 is 138, so row 1 starts with 138 where row
        // 0 starts with 0. Rows that were shifted or swapped in the PNG would therefore show.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i % 251);
        target.pixels = pixels.data();
        target.bytesPerLine = 640;
        target.width = 640;
        target.height = 480;
        // Four bytes per entry, the fourth left at zero. Entry 10 becomes blue 10, green 245, red
        // 5; three different values, so swapped channels cannot pass.
        for (int32_t i = 0; i < 256; ++i) {
            palette[i * 4 + 0] = static_cast<uint8_t>(i);         // blue
            palette[i * 4 + 1] = static_cast<uint8_t>(255 - i);   // green
            palette[i * 4 + 2] = static_cast<uint8_t>(i / 2);     // red
        }
    }
    std::vector<uint8_t> pixels;
    DrawTarget target;
    uint8_t palette[256 * 4] = {};
};

TEST(SaveScreenshot, MakesTheFoldersAndNeverReplacesAPicture)
{
    TempHome home;
    TestFrame frame;
    const std::string folder = home.path + "/deep/Pictures";
    // One counter serves all three saves. It is raised before a name is used, so 0 leads to
    // "-1.png", and a name already taken uses up its number as well.
    int32_t counter = 0;
    std::string error;
    const std::string first = saveScreenshot(folder, frame.target, frame.palette, &counter, &error);
    ASSERT_FALSE(first.empty()) << error;
    EXPECT_EQ(fs::path(first).parent_path(), folder + "/skeleton");
    EXPECT_EQ(fs::path(first).filename().string().substr(0, 9), "skeleton-");
    EXPECT_EQ(first.substr(first.size() - 6), "-1.png");

    const PngImage image = readPng(first);
    ASSERT_TRUE(isFramePng(image));
    EXPECT_EQ(image.pixels, frame.pixels);
    EXPECT_EQ(image.palette[10].red, 5);
    EXPECT_EQ(image.palette[10].green, 245);
    EXPECT_EQ(image.palette[10].blue, 10);

    // A file that already has the next name is skipped. The name carries the
    // second, so the blocking file is laid for this second and the next few:
    // a slow machine may pass into another one between two pictures.
    const std::string second = saveScreenshot(folder, frame.target, frame.palette, &counter, &error);
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_EQ(second.substr(second.size() - 6), "-2.png");
    const std::time_t now = std::time(nullptr);
    // Thirteen names, from two seconds back to ten ahead, all with counter 3, so the third save
    // has to move on to 4.
    for (std::time_t when = now - 2; when <= now + 10; ++when) {
        std::tm localTime{};
        localtime_r(&when, &localTime);
        char name[64];
        std::strftime(name, sizeof name, "skeleton-%Y%m%d-%H%M%S-3.png", &localTime);
        std::ofstream(folder + "/skeleton/" + name) << "kept";
    }
    const std::string third = saveScreenshot(folder, frame.target, frame.palette, &counter, &error);
    ASSERT_FALSE(third.empty()) << error;
    EXPECT_EQ(third.substr(third.size() - 6), "-4.png");
    EXPECT_TRUE(readPng(third).ok);
}

TEST(SaveScreenshot, AFolderThatCannotBeMadeSaysWhy)
{
    TempHome home;
    TestFrame frame;
    // A file where the folder should be stops even root.
    home.write("Pictures/skeleton", "not a folder");
    int32_t counter = 0;
    std::string error;
    EXPECT_EQ(saveScreenshot(home.path + "/Pictures", frame.target, frame.palette, &counter, &error), "");
    EXPECT_NE(error.find(home.path + "/Pictures/skeleton"), std::string::npos) << error;
    // The message must fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(saveScreenshot("", frame.target, frame.palette, &counter, &error), "");
    EXPECT_FALSE(error.empty());
}

// --- F12 in the running framework, on SDL's dummy video driver ---------------

std::vector<int32_t> keysSeen;
// The handlers are plain functions without a context argument, so the test shares its state with
// them through these globals.
int32_t draws = 0;
DrawTarget* const* drawTarget = nullptr;

// Paints 64 by 48 blocks using colours 0 to 3. Adding draws shifts every block by one colour per
// call: pixel (130, 50) is 2 + 1 + 0 = 3 on the first draw and 0 on the second. A screenshot of
// the wrong frame therefore differs in every pixel.
void countDraw()
{
    DrawTarget& frame = **drawTarget;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            frame.pixels[y * frame.bytesPerLine + x] = static_cast<uint8_t>((x / 64 + y / 48 + draws) % 4);
    showFrame(1);
    ++draws;
}
void noUpdate() {}
// The low byte of the message is the key code. 27 is Escape, which ends the loop and lets runLoop
// return to the test.
void seeKey(const InputEvent& event)
{
    keysSeen.push_back(static_cast<int32_t>(event.message & 0xff));
    if ((event.message & 0xff) == 27)
        endLoop();
}

// Needs the window to exist, as the event carries its ID. SDL_PushEvent copies the event into the
// queue, so the local variable may go.
void pushKey(SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(sdlWindow());
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&event);
}

TEST(ScreenshotKey, F12AndPrintScreenTakeTheShownFrameAndReachNoHandler)
{
    TempHome home;
    // SDL reads the driver name when video starts, so this precedes startFramework. With both XDG
    // variables removed, the pictures folder can only be Pictures under the temporary home.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("HOME", home.path.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_PICTURES_DIR");
    drawTarget = startFramework("skeleton");
    ASSERT_NE(drawTarget, nullptr) << errorText(takeLastError());
    setDrawHandler(countDraw);
    setUpdateHandler(noUpdate);
    setKeyDownHandler(seeKey);
    DisplayMode mode;
    ASSERT_EQ(findDisplayMode(&mode, 640, 480, 8), 1);
    ASSERT_EQ(setDisplayMode(mode, 1, 2, 1), 1);
    uint8_t palette[256 * 4] = {};
    // Green runs 0, 60, 120, 180 over the four colours that countDraw uses.
    for (int32_t i = 0; i < 4; ++i)
        palette[i * 4 + 1] = static_cast<uint8_t>(60 * i);
    storePalette(palette, 256, 0);
    applyPalette(256, 0, 1);
    // One frame on the screen; the loop's own draw comes after the keys.
    countDraw();
    // Copied before the loop runs, because its later draws change the pattern.
    std::vector<uint8_t> shown((*drawTarget)->pixels, (*drawTarget)->pixels + 640 * 480);

    testing::internal::CaptureStdout();
    pushKey(SDL_SCANCODE_F12);
    pushKey(SDL_SCANCODE_PRINTSCREEN);
    // Escape is queued last, so both screenshot keys are handled before the loop is told to end.
    pushKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(runLoop(), 0);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(keysSeen, std::vector<int32_t>{27});
    std::vector<std::string> paths;
    // Splits the output at each newline; text after the last newline is dropped. Each saved
    // picture prints its path on a line of its own, so two keys must give exactly two lines.
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        paths.push_back(out.substr(start, end - start));
    ASSERT_EQ(paths.size(), 2u) << out;
    for (const std::string& path : paths) {
        EXPECT_EQ(fs::path(path).parent_path(), home.path + "/Pictures/skeleton");
        const PngImage image = readPng(path);
        ASSERT_TRUE(image.ok) << path;
        // Both pictures must equal the one frame shown before the loop, so neither key may wait
        // for a new draw.
        EXPECT_EQ(image.pixels, shown);
        EXPECT_EQ(image.palette[3].green, 180);
    }
}

}   // namespace
