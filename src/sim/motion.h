// Walking, turning and firing from the held keys, with sliding wall collision.
#pragma once
#include <cstdint>

struct BspNode;

constexpr double collisionDistance = 11.5;
constexpr double collisionHitDistance = 11.49999;
// Frames a shot keeps the fire key from firing again.
constexpr int32_t fireDelayAfterShot = 8;

// Set when the last collision search pushed the player out of a wall.
extern int32_t collisionHit;

// The update handler: once every loop turn.
void handleHeldKeys();
// Pushes the player out of the first wall closer than 11.49999 (in the
// visiting order) and sets collisionHit; a null node finds nothing.
void collideWithWalls(BspNode* node);
