// Keyboard translation for the SDL platform: SDL scancodes to PC set-1 scan
// codes (held keys) and key symbols to character codes (key presses).
#pragma once
#include <SDL_keyboard.h>
#include <cstdint>
#include <vector>

// The PC set-1 scan code of an SDL scancode; 0 for keys without one.
int32_t set1ScanCode(SDL_Scancode scancode);

// The set-1 codes of the keys held in SDL's keyboard state, each once (both
// arrows and keypad digits give the arrow codes), into *held, emptied first.
void heldScanCodes(const uint8_t* keyboardState, int32_t keyboardKeys, std::vector<int32_t>* held);

// The character code of a key press: Enter 13, Esc 27, letters as typed
// (capital with Shift or Caps Lock, not both), other printable keys as their
// unshifted symbol; 0 for keys that make no character.
int32_t characterCode(SDL_Keycode key, uint16_t modifiers);
