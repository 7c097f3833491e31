// What the platform shows over the picture, besides the game's frame: a
// few lines of its own in a corner, drawn onto the presented picture and
// never into the frame, so that screenshots, traces and frame hashes never
// hold them. The platform itself shows "Paused" and what the screenshot key
// did; these calls tell it the rest.
#pragma once
#include <cstdint>

// Called by the game after a key changed one of its settings, with the
// setting's new state in words ("God mode on", "Detail 4"): shown for two
// seconds, in the place of the one before.
void announceSetting(const char* text);

// Called by a player of recordings once a turn while it plays one: the
// marker of the recording's name (NAME may be empty), the time played and
// the time in all (turns at 60 a second), the speed when it is not the
// game's own ("2x", "1/4x"; empty at 1x) and a bar of the progress. Shown
// until hidePlayback.
void showPlayback(const char* name, int64_t turnsPlayed, int64_t totalTurns, const char* speed = "");
void hidePlayback();
