// Control of the web platform by the page's program: the clock and pace of
// a script of turns in place of the keyboard (the page's replay and
// timedemo modes) or of one that sees the keyboard's turns (recording and
// watching), and the frame.
#pragma once
#include <cstdint>

struct DrawTarget;

namespace web {

// A feeder of platform/input.h replaces the keyboard: the page's script.
// The clock then reads 0 during start-up and turn x msPerTurn during a
// turn, as in skeleton-replay.
void setMsPerTurn(int32_t msPerTurn);
// With a feeder: run the turns as fast as they go on the real clock, in
// slices that keep the page alive, and report the time in them to the page.
void setTimedemo(bool timedemo);
// A live feeder sees the keyboard's input of every turn, at the game's own
// pace (setTurnPace) on the real clock, instead of replacing the keyboard:
// the page recording a game, or the viewer's keys of a recording watched.
void setLiveFeeder(bool live);

// The frame as the game drew it, and the palette in effect on the shown frame.
const DrawTarget& frame();
const uint8_t* displayPalette();   // 256 x (blue, green, red, reserved)

}   // namespace web
