// Reading the level tree from test.bsp: one node per line in preorder.
#include "world/bsp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/datafile.h"
#include "platform/exit.h"
#include "world/textscan.h"

namespace {

// Turns the level's text into a tree of BspNode and takes such trees apart again. readBspFile
// opens the data and hands the stream to readBspStream, which pulls lines through LineReader,
// checks them with scanNodeLine and has makeNode derive unit vectors and offsets. Faults travel up
// as text: readBspStream adds file name and line number where a line is at fault, and readBspFile
// prints the message and ends the program. The caller owns the finished tree.
constexpr const char* levelFileName = "test.bsp";
constexpr const char* shortFileMessage = "Error reading file\n";
// Lines are read in pieces of at most 1023 characters.
constexpr int lineBufferSize = 1024;

// The eight numbers of a node line.
struct NodeLine {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, nx = 0, ny = 0;
    double u1 = 0, u2 = 0;
};

const char* scanFault(ScanResult result)
{
    switch (result) {
    case ScanResult::missing:
        return "fewer than eight numbers (x1 y1 x2 y2 nx ny u1 u2)";
    case ScanResult::malformed:
        return "not a number";
    case ScanResult::outOfRange:
        return "integer outside the 32-bit range";
    case ScanResult::notFinite:
        return "texture coordinate is not a finite number";
    case ScanResult::ok:
        break;
    }
    return "";
}

// Scans a node line; on a fault returns its description.
const char* scanNodeLine(const char* text, NodeLine* node)
{
    // The array order is the column order of the file, since each scan goes on where the one
    // before stopped.
    int32_t* const integers[] = {&node->x1, &node->y1, &node->x2, &node->y2, &node->nx, &node->ny};
    for (int32_t* field : integers) {
        const ScanResult result = scanInt32(&text, field);
        if (result != ScanResult::ok)
            return scanFault(result);
    }
    for (double* field : {&node->u1, &node->u2}) {
        const ScanResult result = scanReal(&text, field);
        if (result != ScanResult::ok)
            return scanFault(result);
    }
    // makeNode divides by the length of this normal and by the wall's length, so neither may be
    // zero.
    if (node->nx == 0 && node->ny == 0)
        return "normal is (0, 0)";
    if (node->x1 == node->x2 && node->y1 == node->y2)
        return "the wall's two end points are equal";
    return nullptr;
}

// The node with its line and end planes derived from the file's numbers.
BspNode* makeNode(const NodeLine& line)
{
    BspNode* node = new BspNode;
    node->x1 = line.x1;
    node->y1 = line.y1;
    node->x2 = line.x2;
    node->y2 = line.y2;
    const double a5 = line.nx;
    const double a6 = line.ny;
    const double length = std::sqrt(a5 * a5 + a6 * a6);
    node->nx = a5 / length;
    node->ny = a6 / length;
    // A normal of (3, 4) has length 5 and becomes (0.6, 0.8); through (10, 5) the offset is 6 + 4
    // = 10.
    node->lineOffset = node->x1 * node->nx + node->y1 * node->ny;
    const double ex = node->x2 - node->x1;
    const double ey = node->y2 - node->y1;
    const double m = std::sqrt(ex * ex + ey * ey);
    node->dx = ex / m;
    node->dy = ey / m;
    node->startOffset = node->x1 * node->dx + node->y1 * node->dy;
    // Measured against the reversed direction, so collision tests both ends alike. For a wall from
    // (0, 0) to (10, 0) this is -10; a player at x = 4 is 4 past the start and -4 + 10 = 6 before
    // the end.
    node->negEndOffset = -(node->x2 * node->dx) - node->y2 * node->dy;
    node->u1 = line.u1;
    node->u2 = line.u2;
    return node;
}

// Reads the next piece of a line, counting physical lines.
struct LineReader {
    std::FILE* file;
    char buffer[lineBufferSize];
    int32_t line = 0;
    bool atLineStart = true;

    bool next()
    {
        if (std::fgets(buffer, lineBufferSize, file) == nullptr)
            return false;
        // A line of 1500 characters arrives in two pieces but counts once.
        if (atLineStart)
            ++line;
        const size_t length = std::strlen(buffer);
        atLineStart = length > 0 && buffer[length - 1] == '\n';
        return true;
    }
};

// A subtree still to be read: where its root goes and how deep it lies.
struct PendingSubtree {
    // Points at the caller's root or at a child field of a node already made; nodes stay put on
    // the heap while the vector grows.
    BspNode** slot;
    int32_t depth;
};

}   // namespace

bool readBspStream(std::FILE* file, const char* fileName, BspNode** root, std::string* error)
{
    // Preorder with an explicit stack: the reader never recurses, however
    // deep the file's tree.
    *root = nullptr;
    LineReader reader{file, {}};
    std::vector<PendingSubtree> pending{{root, 1}};
    bool failed = false;
    while (!pending.empty() && !failed) {
        const PendingSubtree subtree = pending.back();
        pending.pop_back();
        if (!reader.next()) {
            *error = shortFileMessage;
            failed = true;
            break;
        }
        // An empty subtree uses up its slot without writing it, so a new BspNode must start with
        // null children.
        if (reader.buffer[0] == 'N')
            continue;
        NodeLine line;
        if (const char* fault = scanNodeLine(reader.buffer, &line)) {
            *error = fileLineMessage(fileName, reader.line, fault);
            failed = true;
            break;
        }
        // Tested after the empty mark, so a node on the deepest permitted level can still have its
        // two empty children listed.
        if (subtree.depth > maxBspDepth) {
            *error = fileLineMessage(fileName, reader.line,
                                     "tree deeper than " + std::to_string(maxBspDepth) + " levels");
            failed = true;
            break;
        }
        BspNode* node = makeNode(line);
        *subtree.slot = node;
        // The back half is pushed first so that the front is popped first. With lines A, B, N, N,
        // N, B becomes A's front, two marks close B and the last closes A's back.
        pending.push_back({&node->back, subtree.depth + 1});
        pending.push_back({&node->front, subtree.depth + 1});
    }
    // Nodes are linked as soon as they are made, so the root reaches all of a partial tree.
    if (failed) {
        freeBspTree(*root);
        *root = nullptr;
        return false;
    }
    return true;
}

BspNode* readBspFile()
{
    std::string fault;
    std::FILE* file = openDataFile(levelFileName, "r", &fault);
    if (file == nullptr) {
        if (fault.empty())
            std::fputs("Could not open BSP-File\n", stderr);
        else
            std::fprintf(stderr, "%s: %s\n", levelFileName, fault.c_str());
        endProgram(exitFatal);
    }
    BspNode* root = nullptr;
    std::string error;
    const bool ok = readBspStream(file, levelFileName, &root, &error);
    std::fclose(file);
    if (!ok) {
        std::fputs(error.c_str(), stderr);
        endProgram(exitFatal);
    }
    return root;
}

void freeBspTree(BspNode* root)
{
    std::vector<BspNode*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty()) {
        BspNode* node = pending.back();
        pending.pop_back();
        if (node->front != nullptr)
            pending.push_back(node->front);
        if (node->back != nullptr)
            pending.push_back(node->back);
        // The children are queued before this, as their pointers go with the node.
        delete node;
    }
}
