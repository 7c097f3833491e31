// Game folders of the benchmark's own: the classic level's files with robot
// files written for a measurement, and an open hall of few walls.
#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

// The classic level's texture, font and samples into dir, with its level
// and robots when withLevel.
void copyAssets(const std::string& data, const std::filesystem::path& dir, bool withLevel);

// A ring: back and forth over 20 units, closing smoothly.
void writeRing(std::ostream& out, double x, double y);
// A robot standing on one waypoint.
void writeStanding(std::ostream& out, int32_t x, int32_t y);

// N robots spread over lanes inside the classic level, along the walk.
void writeSpreadRobots(const std::filesystem::path& path, int32_t count);
// N robots standing in the classic start room's northern part, all of them
// in view of the player who sways left and right on the spot.
void writeStandingField(const std::filesystem::path& path, int32_t count);
// In god mode, swaying 24 headings either way on the spot, ten times.
std::string swayScript();

// The open field: a hall of four walls far round the start, robots in a
// square round the player with room left to turn, so that walls cost little
// and the robots stand dense, most of them behind others, whichever way
// the player looks.
enum class FieldKind { grid, scattered, patrol };
const char* fieldKindName(FieldKind kind);

// Writes the hall's plan and compiles it into dir/test.bsp with bspc, the
// assets beside it; false when the compiler failed.
bool makeHall(const std::string& data, const std::string& bspc, const std::filesystem::path& dir);
// N robots on the field: standing on a square grid row by row, standing at
// random places in a random order (the same on every run), or on the grid
// each pacing back and forth.
void writeField(const std::filesystem::path& path, FieldKind kind, int32_t count);
// In god mode, two full turns on the spot.
std::string turnScript();
