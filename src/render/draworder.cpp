// The dependency order of wall pieces and robots, and the painting in that order.
#include "render/draworder.h"

#include <cstdlib>

#include "platform/exit.h"
#include "records/bspnode.h"
#include "records/robot.h"
#include "records/state.h"
#include "render/lastpainter.h"
#include "render/robotfaces.h"
#include "render/wallpiece.h"

Drawable* drawQueueHead = nullptr;
Drawable* drawQueueTail = nullptr;

namespace {

void pushFront(Drawable* drawable)
{
    drawable->drawNext = drawQueueHead;
    if (drawQueueHead == nullptr) {
        drawQueueTail = drawable;
    }
    drawQueueHead = drawable;
}

void appendBack(Drawable* drawable)
{
    drawQueueTail->drawNext = drawable;
    drawQueueTail = drawable;
    drawable->drawNext = nullptr;
}

}   // namespace

void buildDrawOrder()
{
    drawQueueHead = nullptr;
    const int32_t h = player.heading;
    for (Robot* robot = gameState.robotList; robot != nullptr; robot = robot->nextRobot) {
        const double depth =
            angleTables.forwardX[h] * robot->x + angleTables.forwardY[h] * robot->y - player.forwardOffset;
        // Too close or behind: not projected, linked nor drawn. A depth that
        // is not a number counts as too close.
        if (!(depth > robot->radius + 2)) {
            robot->visible = 0;
            continue;
        }
        // Wholly beside the screen: it would overlap no wall piece and
        // paint nothing, so it takes no part in this frame.
        if (robotCertainlyOffScreen(robot)) {
            robot->visible = 0;
            continue;
        }
        // The columns decide the links; a robot that one wall piece hides
        // wholly needs no rows.
        projectRobotColumns(robot);
        robot->successors = nullptr;
        robot->predecessorCount = 0;
        robot->visible = linkRobotToWalls(rangeTreeRoot, robot);
        if (robot->visible != 0) {
            projectRobotRows(robot);
        }
        if (robot->predecessorCount == 0 && robot->visible != 0) {
            pushFront(robot);
        }
    }
    collectReadyWalls(rangeTreeRoot);
}

void rewindDrawLinks()
{
    gameState.drawLinkCursor = gameState.drawLinkChain;
}

void drawInOrder()
{
    // The order first, then the painting: painting changes nothing the order
    // depends on. The queue stays chained through drawNext from its first
    // entry, in the order its entries were taken.
    Drawable* const first = drawQueueHead;
    while (drawQueueHead != nullptr) {
        if (!lastPainterPainting) {
            drawQueueHead->draw();
        }
        for (DrawLink* link = drawQueueHead->successors; link != nullptr; link = link->next) {
            Drawable* target = link->target;
            target->predecessorCount -= 1;
            if (target->predecessorCount == 0 && target->visible != 0) {
                appendBack(target);
            }
        }
        drawQueueHead = drawQueueHead->drawNext;
    }
    if (lastPainterPainting) {
        paintByLastPainter(first);
    }
}

int32_t robotBehindWall(const WallPiece* piece, const Robot* robot)
{
    const BspNode* wall = piece->segment;
    const double r = robot->radius;
    const double s = wall->nx * robot->x + wall->ny * robot->y - wall->lineOffset;
    if (s > r) {
        return 0;   // wholly on the front side, the player's side
    }
    if (s < -r) {
        return 1;   // wholly behind the line
    }
    // The robot reaches the line: it is in front only when it and the player
    // both lie beyond the same end of the wall.
    const double a1 = wall->startOffset;
    const double a2 = -wall->negEndOffset;
    const double alongPlayer = wall->dx * player.x + wall->dy * player.y;
    const double alongRobot = wall->dx * robot->x + wall->dy * robot->y;
    if (alongPlayer < a1) {
        return alongRobot < a1 ? 0 : 1;
    }
    if (alongPlayer <= a2) {
        return 1;
    }
    return alongRobot <= a2 ? 1 : 0;
}

void addDrawLink(Drawable* a, Drawable* b)
{
    DrawLink* link = gameState.drawLinkCursor;
    if (link == nullptr) {
        endProgram(exitDrawLinkPool);   // more links than the pool holds: nothing is printed
    }
    gameState.drawLinkCursor = link->poolNext;
    link->target = b;
    link->next = a->successors;
    a->successors = link;
    b->predecessorCount += 1;
}

int32_t linkRobotToWalls(Drawable* node, Robot* robot)
{
    const int32_t f = robot->firstX;
    const int32_t l = robot->lastX;
    while (node != nullptr) {
        // Only wall pieces are in the screen-range tree.
        const WallPiece* piece = static_cast<const WallPiece*>(node);
        if (f < node->firstX) {
            if (l < node->firstX) {
                node = node->left;   // wholly left of the piece
            } else if (l <= node->lastX) {
                // reaches into the piece from the left
                if (robotBehindWall(piece, robot)) {
                    addDrawLink(robot, node);
                    node = node->left;
                } else {
                    addDrawLink(node, robot);
                    linkRobotToWalls(node->left, robot);
                    return 1;
                }
            } else {
                // covers the piece and more on both sides
                if (robotBehindWall(piece, robot)) {
                    addDrawLink(robot, node);
                    if (linkRobotToWalls(node->left, robot) == 0) {
                        return 0;
                    }
                    return linkRobotToWalls(node->right, robot) == 0 ? 0 : 1;
                }
                addDrawLink(node, robot);
                linkRobotToWalls(node->left, robot);
                linkRobotToWalls(node->right, robot);
                return 1;
            }
        } else if (f > node->lastX) {
            node = node->right;   // wholly right of the piece
        } else if (l > node->lastX) {
            // reaches out of the piece to the right
            if (robotBehindWall(piece, robot)) {
                addDrawLink(robot, node);
                node = node->right;
            } else {
                addDrawLink(node, robot);
                linkRobotToWalls(node->right, robot);
                return 1;
            }
        } else {
            // all of its columns within the piece's
            if (robotBehindWall(piece, robot)) {
                return 0;   // hidden: no link at all
            }
            addDrawLink(node, robot);
            return 1;
        }
    }
    return 1;
}

void collectReadyWalls(Drawable* node)
{
    while (node != nullptr) {
        if (node->predecessorCount == 0) {
            pushFront(node);
        }
        collectReadyWalls(node->left);
        node = node->right;
    }
}
