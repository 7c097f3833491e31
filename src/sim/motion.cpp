// Walking, turning and firing from the held keys, with sliding wall collision.
#include "sim/motion.h"

#include "platform/framework.h"
#include "platform/keytable.h"
#include "platform/sound.h"
#include "records/bspnode.h"
#include "records/state.h"
#include "records/view.h"
#include "sim/combat.h"

int32_t collisionHit = 0;

namespace {

constexpr int32_t turnStep = 3;
constexpr int32_t lastHeading = headingCount - 1;   // 360
// A step that still meets a wall after this many pushes is undone.
constexpr int32_t searchesPerStep = 3;

// The shot sound: any free effect channel, on the left.
constexpr int32_t shotPriority = 0;
constexpr int32_t shotRate = 22050;
constexpr int32_t shotVolume = 32;
constexpr int32_t shotPanning = -64;
constexpr int32_t shotPlaySlot = 1;

// Moves the player along the wall's normal to exactly 11.5 in front of its
// line; the part of the position along the wall stays, so the player slides.
void pushOut(const BspNode& node)
{
    collisionHit = 1;
    const double k = (node.lineOffset + collisionDistance) - (node.nx * player.x + node.ny * player.y);
    player.x += k * node.nx;
    player.y += k * node.ny;
}

// After the player has been moved from (oldX, oldY): push out of walls, or
// undo the whole step when three pushes do not free the player.
void resolveStep(double oldX, double oldY)
{
    for (int32_t search = 0; search < searchesPerStep; ++search) {
        collisionHit = 0;
        collideWithWalls(gameState.bspRoot);
        if (collisionHit == 0)
            return;
    }
    player.x = oldX;
    player.y = oldY;
}

void stepForward()
{
    const double oldX = player.x;
    const double oldY = player.y;
    player.x += angleTables.stepX[player.heading];
    player.y += angleTables.stepY[player.heading];
    resolveStep(oldX, oldY);
}

void stepBackward()
{
    const double oldX = player.x;
    const double oldY = player.y;
    player.x -= angleTables.stepX[player.heading];
    player.y -= angleTables.stepY[player.heading];
    resolveStep(oldX, oldY);
}

// The wrap keeps no remainder: past 360 is 0, below 0 is 360.
void turnLeft()
{
    player.heading += turnStep;
    if (player.heading > lastHeading)
        player.heading = 0;
    setViewFromHeading();
}

void turnRight()
{
    player.heading -= turnStep;
    if (player.heading < 0)
        player.heading = lastHeading;
    setViewFromHeading();
}

void fire()
{
    fireShot();
    if (gameState.soundOn != 0)
        sounds.effectPlays[shotPlaySlot] = soundPlaySample(sounds.explosionSample, anyEffectChannel,
                                                           shotPriority, shotRate, shotVolume, shotPanning);
    player.fireDelay = fireDelayAfterShot;
}

}   // namespace

void handleHeldKeys()
{
    if (keyHeld(keyUp) != 0)
        stepForward();
    if (keyHeld(keyDown) != 0)
        stepBackward();
    if (keyHeld(keyLeft) != 0)
        turnLeft();
    if (keyHeld(keyRight) != 0)
        turnRight();
    // The shot and the draw ordering measure "ahead" against this.
    player.forwardOffset =
        angleTables.forwardX[player.heading] * player.x + angleTables.forwardY[player.heading] * player.y;
    if (keyHeld(keySpace) != 0 && player.fireDelay == 0)
        fire();
}

// Visits the near side of each line first and the far side only within
// 11.5 of the line; a node's own wall comes before its subtrees. Follows one
// child in the loop and searches the other by recursion.
void collideWithWalls(BspNode* node)
{
    while (node != nullptr && collisionHit == 0) {
        const double s = node->nx * player.x + node->ny * player.y - node->lineOffset;
        BspNode* next = nullptr;
        if (s > 0) {
            if (s <= collisionHitDistance) {
                // The wall reaches 11.5 beyond each end point along its direction.
                const double along = node->dx * player.x + node->dy * player.y - node->startOffset;
                const double before = -node->dx * player.x - node->dy * player.y - node->negEndOffset;
                if (along > -collisionDistance && before > -collisionDistance &&
                    gameState.wallCollision != 0) {
                    pushOut(*node);
                    return;
                }
            }
            if (s > collisionDistance) {
                next = node->front;
            } else {
                if (node->front != nullptr)
                    collideWithWalls(node->front);
                next = node->back;
            }
        } else {
            // On the line or behind it: walls are solid only from the front.
            if (s < -collisionDistance) {
                next = node->back;
            } else {
                if (node->back != nullptr)
                    collideWithWalls(node->back);
                next = node->front;
            }
        }
        node = next;
    }
}
