// Fuzz target: the level reader takes any bytes and either builds a tree or refuses with one line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "memstream.h"
#include "targets.h"
#include "world/bsp.h"

namespace {

bool isUnit(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y) && std::fabs(std::hypot(x, y) - 1) < 1e-9;
}

// Every accepted node carries finite, normalised equations: the renderer and
// the collision divide and compare with them every frame.
void checkTree(const BspNode* root)
{
    std::vector<const BspNode*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty()) {
        const BspNode* node = pending.back();
        pending.pop_back();
        if (!isUnit(node->nx, node->ny) || !isUnit(node->dx, node->dy) || !std::isfinite(node->lineOffset) ||
            !std::isfinite(node->startOffset) || !std::isfinite(node->negEndOffset) ||
            !std::isfinite(node->u1) || !std::isfinite(node->u2))
            std::abort();
        if (node->front != nullptr)
            pending.push_back(node->front);
        if (node->back != nullptr)
            pending.push_back(node->back);
    }
}

// A refusal is one line: no tree left, a message ending in its only newline.
void checkRefusal(const BspNode* root, const std::string& error)
{
    if (root != nullptr || error.empty() || error.back() != '\n' || error.find('\n') != error.size() - 1)
        std::abort();
}

}   // namespace

int fuzzLevel(const uint8_t* data, size_t size)
{
    std::FILE* stream = openInputStream(data, size);
    if (stream == nullptr)
        std::abort();
    BspNode* root = nullptr;
    std::string error;
    const bool ok = readBspStream(stream, "test.bsp", &root, &error);
    std::fclose(stream);
    if (ok)
        checkTree(root);
    else
        checkRefusal(root, error);
    freeBspTree(root);
    return 0;
}
