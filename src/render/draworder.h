// The order in which wall pieces and robots are painted, and the painting.
#pragma once
#include <cstdint>

struct Drawable;
struct WallPiece;
struct Robot;

// One draw-before relation, owned by the drawable painted first.
struct DrawLink {
    Drawable* target = nullptr;
    DrawLink* next = nullptr;
    DrawLink* poolNext = nullptr;
};

extern Drawable* drawQueueHead;
extern Drawable* drawQueueTail;

// Culls, projects and links the robots and fills the draw queue.
void buildDrawOrder();
void rewindDrawLinks();
// Paints the queue in dependency order.
void drawInOrder();

int32_t robotBehindWall(const WallPiece* piece, const Robot* robot);
// Records that a is painted before b (exit code 4 when the pool is empty).
void addDrawLink(Drawable* a, Drawable* b);
int32_t linkRobotToWalls(Drawable* node, Robot* robot);
void collectReadyWalls(Drawable* node);
