// What the SDL framework asks of its sound layer besides the game's calls:
// every channel held while the game is paused, and let go on again.
#pragma once

// Pauses (true) or resumes every channel where it stands; nothing without
// an open device.
void pauseAllSound(bool paused);
