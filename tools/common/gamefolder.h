// The folder a tool runs the game in: the game reads its six files from
// its working directory, so a level that keeps only its own two files (a
// shipped level, a level of one's own) plays in a scratch folder of links
// to them and to the shared files of another folder.
#pragma once
#include <string>
#include <vector>

// The game's six files: the level's own two, and the four every level
// shares (the texture, the font and the samples).
inline constexpr const char* levelFiles[] = {"test.bsp", "gegner.dat"};
inline constexpr const char* sharedFiles[] = {"wall.bmp", "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"};

// Where each of the game's six files comes from: test.bsp and gegner.dat
// from `level`, the texture, font and samples from `level` where it has
// them, else from `shared`. False with *problem naming a file the game
// could not read.
bool findGameFiles(const std::string& level, const std::string& shared, std::vector<std::string>* sources,
                   std::string* problem);

// Makes a scratch folder of links to the files (named `prefix`-XXXXXX in
// TMPDIR, or in /tmp when TMPDIR cannot take it) and enters it. It is removed however the program ends:
// at its exit or an ending signal, through removeRegistered at the game's
// own end, and by a watcher process once the program is gone, even
// killed. False with *problem saying what failed.
bool enterGameFolder(const std::vector<std::string>& sources, const std::string& prefix,
                     std::string* problem);

// The absolute form of a path named from the current folder.
std::string absolutePath(const std::string& path);
