// Held keys from somewhere other than the keyboard: a demo being played
// back holds the keys of its script. Not a game header: the game asks
// keyHeld as always; both platforms answer from the source while one is set.
#pragma once
#include <cstdint>

using HeldKeySource = int32_t (*)(int32_t scanCode);

// Null gives the keyboard back.
void setHeldKeySource(HeldKeySource source);
HeldKeySource heldKeySource();
