// The screenshot key: the shown frame as a palette PNG in the user's
// pictures folder, PICTURES/skeleton/skeleton-YYYYMMDD-HHMMSS-N.png.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

struct DrawTarget;

// The environment the pictures folder is read from.
struct PicturesEnvironment {
    std::string home;          // HOME, else the password database's home
    std::string configHome;    // XDG_CONFIG_HOME (used only when absolute)
    std::string picturesDir;   // XDG_PICTURES_DIR from the environment
};

// The value of XDG_PICTURES_DIR in a user-dirs.dirs text, read as the
// shell that xdg-user-dir sources it with would: the last assignment wins,
// "$HOME" (or "${HOME}") at the start stands for home. Empty when the text
// sets no absolute folder.
std::string picturesDirFromUserDirs(const std::string& text, const std::string& home);

// The pictures folder: user-dirs.dirs in the config folder, else
// XDG_PICTURES_DIR from the environment, else ~/Pictures. Empty without a home.
std::string picturesFolder(const PicturesEnvironment& environment);
PicturesEnvironment currentPicturesEnvironment();

// "skeleton-20261231-091500-3.png" for local time and counter 3.
std::string screenshotName(const std::tm& localTime, int32_t counter);

// Writes the frame into folder/skeleton (made, with its parents, when
// missing) under the next free name of the counter, which advances. Returns
// the path, or empty with one line of reason in error.
std::string saveScreenshot(const std::string& folder, const DrawTarget& frame, const uint8_t* palette,
                           int32_t* counter, std::string* error);

// The key's action: the shown frame of the soft kit into the pictures
// folder; the path on standard output, or one line on the error stream,
// and either on the overlay for two seconds.
void takeScreenshot();
