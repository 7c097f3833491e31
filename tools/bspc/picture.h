// An SVG picture of a level plan, its split points, the player's start and the robots' rings.
#pragma once
#include <string>
#include <vector>

#include "plan.h"
#include "rings.h"
#include "tree.h"

// The player starts at (startX, startY) of plan.h, looking along +y.
constexpr double collisionDistance = 11.5;

// The largest picture written; a plan or robots that would draw a larger
// one get none.
constexpr size_t maxPictureBytes = size_t{64} << 20;

// The picture of the plan, titled with its name (escaped for XML); false,
// with svg empty, when it would pass maxPictureBytes.
bool drawPlanSvg(const Plan& plan, const Tree& tree, const std::vector<Ring>& rings, const std::string& title,
                 std::string* svg);
