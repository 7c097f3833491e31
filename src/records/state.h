// The shared records of one game: the player, the rest of the world state,
// and the per-heading tables. Each is a single global instance.
#pragma once
#include <cstdint>

#include "platform/sound.h"
#include "records/angles.h"

struct BspNode;
struct Robot;
struct Font;
struct Bitmap;
struct DrawTarget;
struct WallPiece;
struct CoverageSpan;
struct DrawLink;

// The wall texture is addressed as this many columns and rows, wrapping;
// the reset refuses a smaller one.
constexpr int32_t textureWidth = 800;
constexpr int32_t textureHeight = 500;

struct Player {
    double x = 0, y = 0;
    int32_t heading = 0;
    double r00 = 1, r01 = 0;    // view rotation: lateral = (P - pos) . (r00, r01)
    double r10 = 0, r11 = 1;    //                depth   = (P - pos) . (r10, r11)
    double forwardOffset = 0;   // forward(heading) . position, kept by the held-key handler
    int32_t life = 0;
    int32_t fireDelay = 0;   // frames before the fire key may fire again
};

struct GameState {
    Robot* robotList = nullptr;
    int32_t robotsTotal = 0;
    int32_t robotsLeft = 0;
    int32_t wallCollision = 1;
    int32_t godMode = 0;
    int32_t detailLevel = 2;   // kept across resets
    int32_t soundOn = 0;       // kept across resets
    BspNode* bspRoot = nullptr;
    Font* hudFont = nullptr;
    Bitmap* wallTexture = nullptr;
    int32_t screenPitch = 0;
    int32_t screenBytesPerPixel = 0;
    int32_t fpsTime = 0;
    WallPiece* wallPieceChain = nullptr;
    WallPiece* wallPieceCursor = nullptr;
    CoverageSpan* coverageSpanChain = nullptr;
    CoverageSpan* coverageSpanCursor = nullptr;
    DrawLink* drawLinkChain = nullptr;
    DrawLink* drawLinkCursor = nullptr;
    // Ours, beyond the game's own fields:
    DrawTarget* const* drawTargetRef = nullptr;   // the frame being drawn, from startFramework
    Robot* robotStore = nullptr;                  // all robots of this world, through nextOwned
};

struct AngleTables {
    double rotCos[headingCount];
    double rotSin[headingCount];
    double stepX[headingCount];   // one walking step (length 3) along the view
    double stepY[headingCount];
    double forwardX[headingCount];   // unit view direction
    double forwardY[headingCount];
    double leftEdgeX[headingCount];   // left edge of the 90-degree view cone, length 3
    double leftEdgeY[headingCount];
    double rightEdgeX[headingCount];   // right edge
    double rightEdgeY[headingCount];
};

extern Player player;
extern GameState gameState;
extern AngleTables angleTables;

// The sound handles of the game, set by the sound start-up.
struct SoundState {
    SoundHandle explosionSample = 0;
    SoundHandle laughSample = 0;
    SoundHandle laughPlay = 0;
    SoundHandle effectPlays[16] = {};
};
extern SoundState sounds;

// The frame being drawn now.
inline DrawTarget* currentDrawTarget()
{
    return gameState.drawTargetRef != nullptr ? *gameState.drawTargetRef : nullptr;
}
