// The trace record read from the game's own state.
#include "script/gametrace.h"

#include "records/state.h"
#include "shell/framedriver.h"

// Reads the game's globals and hashes the frame's pixels at the moment of the call, so it belongs
// after the turn's drawing and before the next turn changes them.
TraceRecord currentTraceRecord(int32_t turn, const DrawTarget& frame)
{
    TraceRecord r;
    r.turn = turn;
    r.x = player.x;
    r.y = player.y;
    r.heading = player.heading;
    r.life = player.life;
    r.robotsLeft = gameState.robotsLeft;
    r.robotsTotal = gameState.robotsTotal;
    r.detail = gameState.detailLevel;
    r.wallCollision = gameState.wallCollision;
    r.godMode = gameState.godMode;
    r.fps = fpsShown;
    r.frame = hashFrame(frame);
    return r;
}
