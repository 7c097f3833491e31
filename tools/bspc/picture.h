// An SVG picture of a level plan, its split points, the player's start and the robots' rings.
#pragma once
#include <string>
#include <vector>

#include "plan.h"
#include "rings.h"
#include "tree.h"

// The player starts at (startX, startY) of plan.h, looking along +y.
constexpr double collisionDistance = 11.5;

std::string drawPlanSvg(const Plan& plan, const Tree& tree, const std::vector<Ring>& rings,
                        const std::string& title);
