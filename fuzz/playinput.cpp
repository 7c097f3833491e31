// Plays a fuzzer's input: a level and a robot file that the readers accept,
// then a few dozen frames from the start and from fuzzed positions and headings.
#include "playinput.h"
#include "platform/keytable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "memstream.h"
#include "platform/assets.h"
#include "platform/common/softkit.h"
#include "platform/framework.h"
#include "platform/headless/headless.h"
#include "poolcount.h"
#include "records/screen.h"
#include "records/state.h"
#include "records/view.h"
#include "render/pools.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "world/bsp.h"
#include "world/reset.h"
#include "world/robots.h"

namespace {

constexpr std::string_view separator = "\n%%\n";
// A wall piece shows at least one column no nearer wall covers.
constexpr int64_t maxWallPiecesUsed = 640;
constexpr int32_t maxStartFrames = 32;
constexpr int32_t maxPlacementFrames = 8;
constexpr int32_t maxPlacements = 4;

// Takes bytes from the control part; zeros once it is used up.
struct Controls {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty() const { return at >= size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t int32()
    {
        uint32_t value = 0;
        for (int32_t i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return static_cast<int32_t>(value);
    }
};

struct Parts {
    std::string_view level, robots;
    const uint8_t* controls = nullptr;
    size_t controlSize = 0;
};

Parts splitInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    Parts parts;
    const size_t first = all.find(separator);
    parts.level = all.substr(0, first);
    if (first == std::string_view::npos) {
        parts.robots = "0\n";
        return parts;
    }
    const std::string_view rest = all.substr(first + separator.size());
    const size_t second = rest.find(separator);
    parts.robots = rest.substr(0, second);
    if (second != std::string_view::npos) {
        parts.controls = reinterpret_cast<const uint8_t*>(rest.data() + second + separator.size());
        parts.controlSize = rest.size() - second - separator.size();
    }
    return parts;
}

// The wall texture as resetWorld would load it, made once in memory.
Bitmap* memoryTexture()
{
    static std::vector<uint8_t> pixels;
    static Bitmap texture;
    if (pixels.empty()) {
        pixels.resize(static_cast<size_t>(textureWidth) * textureHeight);
        for (int32_t v = 0; v < textureHeight; ++v)
            for (int32_t u = 0; u < textureWidth; ++u)
                pixels[static_cast<size_t>(v) * textureWidth + u] = static_cast<uint8_t>((u ^ v) & 0xff);
        texture.width = textureWidth;
        texture.height = textureHeight;
        texture.bitsPerPixel = 8;
        texture.bytesPerLine = textureWidth;
        texture.pixels = pixels.data();
        texture.hasPalette = 1;
    }
    return &texture;
}

// The frame and the per-heading tables, once per process.
void prepareProcess()
{
    static DrawTarget* target = nullptr;
    if (target != nullptr)
        return;
    headless::reset();
    createSoftFrame(screenWidth, screenHeight);
    target = &softKit().target;
    gameState.drawTargetRef = &target;
    fillAngleTables();
    fillShapeTables();
}

void setHeading(int32_t heading)
{
    player.heading = heading;
    setViewFromHeading();
}

// What resetWorld builds, from the two accepted files and without the font.
void buildWorld(BspNode* root, const RobotSet& robots, Controls* controls)
{
    gameState.robotList = robots.list;
    gameState.robotStore = robots.owned;
    gameState.robotsTotal = robots.count;
    gameState.robotsLeft = robots.count;
    gameState.bspRoot = root;
    gameState.hudFont = nullptr;
    gameState.wallTexture = memoryTexture();
    gameState.screenPitch = screenWidth;
    gameState.screenBytesPerPixel = 1;
    gameState.fpsTime = 0;
    buildFramePools(static_cast<int64_t>(drawLinksPerRobot) * robots.count);
    const uint8_t flags = controls->byte();
    static constexpr int32_t details[] = {2, 4, 1};
    gameState.detailLevel = details[(flags & 3) % 3];
    gameState.wallCollision = (flags & 4) != 0 ? 0 : 1;
    gameState.godMode = (flags & 8) != 0 ? 1 : 0;
    player.x = 50.0;
    player.y = 50.0;
    setHeading(0);
    player.life = 100;
    player.fireDelay = 0;
}

// The texture lives here, not on the heap: the world lets go of it before
// the reset's own release frees the rest.
void releaseBuiltWorld()
{
    gameState.wallTexture = nullptr;
    releaseWorld();
}

// Draw links need no check here: a frame that wants more than the pool
// holds ends the process, which the fuzzer reports.
void checkPools()
{
    if (recordsTaken(gameState.wallPieceChain, gameState.wallPieceCursor) > maxWallPiecesUsed ||
        recordsTaken(gameState.coverageSpanChain, gameState.coverageSpanCursor) > coverageSpanPoolSize)
        std::abort();
}

// One loop turn: key presses c, g, t (never Enter or Esc: this world has no
// files to reload and no loop to leave), held keys, update, draw.
void playTurn(uint8_t keys)
{
    static constexpr int32_t heldCodes[] = {keyUp, keyDown, keyLeft, keyRight, keySpace};
    static constexpr int32_t pressCodes[] = {keyC, keyG, keyT};
    std::vector<int32_t> held;
    for (int32_t bit = 0; bit < 5; ++bit)
        if ((keys & (1 << bit)) != 0)
            held.push_back(heldCodes[bit]);
    const int32_t press = keys >> 5;   // 0..7: none most of the time
    if (press >= 1 && press <= 3)
        onKeyDown(InputEvent{static_cast<uint32_t>(pressCodes[press - 1])});
    headless::setHeldKeys(held);
    handleHeldKeys();
    drawFrame();
    checkPools();
}

void playFrames(Controls* controls, int32_t frames)
{
    // Without control bytes: walk ahead firing and turning.
    for (int32_t i = 0; i < frames; ++i)
        playTurn(controls->empty() ? static_cast<uint8_t>(0x11 | ((i & 4) != 0 ? 0x04 : 0))
                                   : controls->byte());
}

const BspNode* nodeAt(const BspNode* root, int32_t index)
{
    std::vector<const BspNode*> pending{root};
    const BspNode* found = root;
    for (int32_t seen = 0; !pending.empty() && seen <= index; ++seen) {
        found = pending.back();
        pending.pop_back();
        if (found->back != nullptr)
            pending.push_back(found->back);
        if (found->front != nullptr)
            pending.push_back(found->front);
    }
    return found;
}

// Puts the player somewhere the fuzzer chose: anywhere, on a wall, on a
// robot, or at a wall's end point.
void placePlayer(Controls* controls)
{
    const uint8_t kind = controls->byte();
    const uint8_t pick = controls->byte();
    const double fraction = controls->byte() / 256.0;
    const int32_t rawX = controls->int32();
    const int32_t rawY = controls->int32();
    const BspNode* node = gameState.bspRoot != nullptr ? nodeAt(gameState.bspRoot, pick) : nullptr;
    const Robot* robot = gameState.robotList;
    for (int32_t i = 0; robot != nullptr && robot->nextRobot != nullptr && i < pick; ++i)
        robot = robot->nextRobot;
    switch (kind % 5) {
    case 0:
        player.x = rawX + fraction;
        player.y = rawY + fraction;
        break;
    case 1:
        if (node != nullptr) {
            player.x =
                node->x1 + (node->x2 - node->x1) * fraction + node->nx * (static_cast<int8_t>(rawX) / 16.0);
            player.y =
                node->y1 + (node->y2 - node->y1) * fraction + node->ny * (static_cast<int8_t>(rawX) / 16.0);
        }
        break;
    case 2:
        if (robot != nullptr) {
            player.x = robot->x + static_cast<int8_t>(rawX) / 64.0;
            player.y = robot->y + static_cast<int8_t>(rawY) / 64.0;
        }
        break;
    case 3:
        if (node != nullptr) {
            player.x = (fraction < 0.5 ? node->x1 : node->x2);
            player.y = (fraction < 0.5 ? node->y1 : node->y2);
        }
        break;
    default:
        player.x = static_cast<int8_t>(rawX) / 8.0;
        player.y = static_cast<int8_t>(rawY) / 8.0;
        break;
    }
    setHeading(static_cast<int32_t>(static_cast<uint32_t>(controls->int32()) % headingCount));
    // Life back, so that each placement plays rather than shows the banner.
    player.life = 100;
}

}   // namespace

bool playInput(const uint8_t* data, size_t size)
{
    prepareProcess();
    const Parts parts = splitInput(data, size);
    std::string error;
    BspNode* root = nullptr;
    std::FILE* level =
        openInputStream(reinterpret_cast<const uint8_t*>(parts.level.data()), parts.level.size());
    const bool levelOk = readBspStream(level, "test.bsp", &root, &error);
    std::fclose(level);
    if (!levelOk)
        return false;
    RobotSet robots;
    std::FILE* robotFile =
        openInputStream(reinterpret_cast<const uint8_t*>(parts.robots.data()), parts.robots.size());
    const bool robotsOk = readRobotStream(robotFile, "gegner.dat", &robots, &error);
    std::fclose(robotFile);
    if (!robotsOk) {
        freeBspTree(root);
        return false;
    }
    Controls controls{parts.controls, parts.controlSize};
    buildWorld(root, robots, &controls);
    playFrames(&controls, controls.empty() ? 24 : 1 + controls.byte() % maxStartFrames);
    for (int32_t i = 0; i < maxPlacements && !controls.empty(); ++i) {
        placePlayer(&controls);
        playFrames(&controls, 1 + controls.byte() % maxPlacementFrames);
    }
    releaseBuiltWorld();
    return true;
}
