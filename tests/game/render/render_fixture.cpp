// Test helpers for the renderer.
#include "render_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "platform/common/softkit.h"
#include "records/state.h"
#include "records/view.h"
#include "render/coverage.h"
#include "render/draworder.h"
#include "render/pools.h"
#include "render/wallpiece.h"
#include "support/fixture.h"

// Supplies the renderer tests with scenes to draw, a frame to draw into and a slow second way of
// drawing to compare with. Plain wall lists become a BSP tree whose nodes the builder owns, and
// the brick texture and palette are computed rather than loaded. The test fixture points gameState
// at its own frame and texture in SetUp and unhooks them in TearDown; in between, renderLevel
// takes one frame from tree to pixels. A separate guarded frame shows writes outside the picture,
// and referenceWallDraw paints a single wall piece pixel by pixel.
BspNode makeNode(double x1, double y1, double x2, double y2, double normalX, double normalY, double u1,
                 double u2)
{
    BspNode node;
    node.x1 = x1;
    node.y1 = y1;
    node.x2 = x2;
    node.y2 = y2;
    node.u1 = u1;
    node.u2 = u2;
    const double length = std::sqrt(normalX * normalX + normalY * normalY);
    node.nx = normalX / length;
    node.ny = normalY / length;
    // For the wall y = 100 facing (0, -1) this is -100, so sideOf gives the origin 0 + 100 = 100:
    // positive, in front.
    node.lineOffset = node.x1 * node.nx + node.y1 * node.ny;
    const double ex = x2 - x1;
    const double ey = y2 - y1;
    const double m = std::sqrt(ex * ex + ey * ey);
    node.dx = ex / m;
    node.dy = ey / m;
    // Both ends are kept as offsets along the wall. A point at offset p lies between them when p -
    // startOffset >= 0 and p + negEndOffset <= 0; for a wall from x = -50 to 50 both stored values
    // are -50.
    node.startOffset = node.x1 * node.dx + node.y1 * node.dy;
    node.negEndOffset = -(node.x2 * node.dx) - node.y2 * node.dy;
    return node;
}

namespace {

struct TexturedWall {
    PlanWall wall;
    double u1, u2;
};

double sideOf(const BspNode& line, double x, double y)
{
    return line.nx * x + line.ny * y - line.lineOffset;
}

// Makes the first wall the dividing line and recurses on the rest, sorted to its two sides. The
// order of the list thus shapes the tree, and a wall that crosses the line is split in two.
BspNode* buildTree(TreeBuilder& builder, const std::vector<TexturedWall>& walls)
{
    if (walls.empty())
        return nullptr;
    const TexturedWall& first = walls[0];
    const PlanWall& w = first.wall;
    // Front to the left of the direction P1 -> P2.
    BspNode* node =
        new BspNode(makeNode(w.x1, w.y1, w.x2, w.y2, -(w.y2 - w.y1), w.x2 - w.x1, first.u1, first.u2));
    builder.nodes.push_back(node);

    std::vector<TexturedWall> front, back;
    for (size_t i = 1; i < walls.size(); ++i) {
        const TexturedWall& t = walls[i];
        const double s1 = sideOf(*node, t.wall.x1, t.wall.y1);
        const double s2 = sideOf(*node, t.wall.x2, t.wall.y2);
        // Walls lying along the line itself pass this test and go to the front; the tolerance
        // absorbs rounding in the distances.
        if (s1 >= -1e-9 && s2 >= -1e-9) {
            front.push_back(t);
        } else if (s1 <= 1e-9 && s2 <= 1e-9) {
            back.push_back(t);
        } else {
            // The crossing point as a fraction of the wall. From (0, 0) to (300, 0) across x =
            // 140, the distances 140 and -160 give 140 / 300 and a cut at x = 140. The cut is
            // rounded to whole units once and used by both halves, so they still meet.
            const double f = s1 / (s1 - s2);
            const double mx = std::round(t.wall.x1 + (t.wall.x2 - t.wall.x1) * f);
            const double my = std::round(t.wall.y1 + (t.wall.y2 - t.wall.y1) * f);
            const double mu = t.u1 + (t.u2 - t.u1) * f;
            TexturedWall a{{t.wall.x1, t.wall.y1, mx, my}, t.u1, mu};
            TexturedWall b{{mx, my, t.wall.x2, t.wall.y2}, mu, t.u2};
            (s1 > 0 ? front : back).push_back(a);
            (s1 > 0 ? back : front).push_back(b);
        }
    }
    node->front = buildTree(builder, front);
    node->back = buildTree(builder, back);
    return node;
}

}   // namespace

BspNode* TreeBuilder::build(const std::vector<PlanWall>& walls)
{
    std::vector<TexturedWall> textured;
    for (const PlanWall& w : walls) {
        const double length = std::hypot(w.x2 - w.x1, w.y2 - w.y1);
        textured.push_back({w, 0.0, length * texelsPerUnit});
    }
    return buildTree(*this, textured);
}

TreeBuilder::~TreeBuilder()
{
    for (BspNode* node : nodes)
        delete node;
}

uint8_t testTexel(int32_t row, int32_t column)
{
    // Bricks 100 x 50 texels with mortar, every other course shifted by half
    // a brick; each brick its own shade, darker toward its bottom.
    const int32_t course = row / 50;
    const int32_t shifted = column + (course % 2) * 50;
    if (row % 50 < 4 || shifted % 100 < 4)
        return 1;   // mortar
    // The brick number is 0 to 6 and the last term 0 to 8, so bricks take 10 to 90 and stay clear
    // of the robots' 100 to 187. Row 60, column 30 is course 1, brick 2: 10 + 24 + 1 = 35.
    const int32_t brick = (course * 9 + (shifted / 100) * 5) % 7;
    return static_cast<uint8_t>(10 + brick * 12 + (row % 50) / 6);
}

std::vector<uint8_t> testPalette()
{
    std::vector<uint8_t> palette(256 * 4, 0);
    auto set = [&](int32_t index, int32_t red, int32_t green, int32_t blue) {
        palette[index * 4 + 0] = static_cast<uint8_t>(blue);
        palette[index * 4 + 1] = static_cast<uint8_t>(green);
        palette[index * 4 + 2] = static_cast<uint8_t>(red);
    };
    set(1, 180, 180, 170);   // mortar
    for (int32_t i = 10; i < 100; ++i) {
        const int32_t brick = (i - 10) / 12;
        const int32_t shade = (i - 10) % 12;
        set(i, 150 + brick * 12 - shade * 6, 60 + brick * 10 - shade * 3, 40 + brick * 4);
    }
    for (int32_t k = 0; k < 88; ++k) {
        const int32_t grey = 78 + (3 * k) / 2;
        set(100 + k, grey, grey, grey);
    }
    set(252, 255, 255, 255);
    set(253, 0, 0, 255);
    set(254, 255, 0, 0);
    set(255, 0, 0, 0);
    return palette;
}

bool writePalettePng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                     int32_t bytesPerLine, const uint8_t* palette)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The variables png, info and file are set before
    // setjmp and not changed after it, so they still hold their values for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int32_t i = 0; i < 256; ++i) {
        colours[i].red = palette[i * 4 + 2];
        colours[i].green = palette[i * 4 + 1];
        colours[i].blue = palette[i * 4 + 0];
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * bytesPerLine));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

void GuardedFrame::install()
{
    bytes.assign(static_cast<size_t>(480 + 2 * pad) * pitch, guard);
    target.pixels = bytes.data() + pad * pitch + pad;
    target.bitsPerPixel = 8;
    target.bytesPerLine = pitch;
    target.width = 640;
    target.height = 480;
    for (int32_t y = 0; y < 480; ++y)
        std::memset(target.pixels + y * pitch, 255, 640);
    // gameState keeps the address of this member, so the object must stay in place while drawing
    // uses it.
    pointer = &target;
    gameState.drawTargetRef = &pointer;
    gameState.screenPitch = pitch;
    gameState.screenBytesPerPixel = 1;
}

bool GuardedFrame::guardsIntact() const
{
    for (int32_t r = 0; r < 480 + 2 * pad; ++r)
        for (int32_t c = 0; c < pitch; ++c) {
            const bool inside = r >= pad && r < pad + 480 && c >= pad && c < pad + 640;
            if (!inside && bytes[static_cast<size_t>(r) * pitch + c] != guard)
                return false;
        }
    return true;
}

void RenderTest::SetUp()
{
    createSoftFrame(640, 480);
    target = &softKit().target;
    gameState.drawTargetRef = &target;
    gameState.screenPitch = target->bytesPerLine;
    gameState.screenBytesPerPixel = target->bitsPerPixel / 8;
    gameState.detailLevel = 1;

    texture.width = 800;
    texture.height = 500;
    texture.bitsPerPixel = 8;
    texture.bytesPerLine = 800;
    texturePixels.resize(800 * 500);
    for (int32_t r = 0; r < 500; ++r)
        for (int32_t c = 0; c < 800; ++c)
            texturePixels[r * 800 + c] = testTexel(r, c);
    texture.pixels = texturePixels.data();
    gameState.wallTexture = &texture;

    fillAngleTables();
    fillShapeTables();
    buildFramePools(4 * drawLinksPerRobot);
    gameState.robotList = nullptr;
    placePlayer(0, 0, 0);
    clearTo(255);
    rewindWallPieces();
    rangeTreeRoot = nullptr;
    resetCoverage();
}

void RenderTest::TearDown()
{
    releaseFramePools();
    gameState.robotList = nullptr;
    gameState.wallTexture = nullptr;
    gameState.drawTargetRef = nullptr;
    gameState.detailLevel = 2;
}

void RenderTest::placePlayer(double x, double y, int32_t heading)
{
    fixture::placePlayer(x, y, heading);
}

void RenderTest::clearTo(uint8_t index)
{
    DrawTarget& frame = softKit().target;
    std::memset(frame.pixels, index, static_cast<size_t>(frame.bytesPerLine) * frame.height);
}

uint8_t RenderTest::pixel(int32_t x, int32_t y)
{
    const DrawTarget& frame = softKit().target;
    return frame.pixels[y * frame.bytesPerLine + x];
}

void RenderTest::renderLevel(BspNode* root)
{
    // The pieces are reused from here on, so the old tree over them has to go before traverseBsp
    // builds a new one.
    rewindWallPieces();
    rangeTreeRoot = nullptr;
    resetCoverage();
    traverseBsp(root);
    buildDrawOrder();
    // The links go back to the pool before drawing, yet drawInOrder still follows them, so nothing
    // may take a new link until it has returned.
    rewindDrawLinks();
    drawInOrder();
}

// Shifts the model's corners to the given place without turning them and leaves z alone. Tree
// links from an earlier frame are cleared, while nextRobot is left to the caller.
void RenderTest::placeRobot(Robot* robot, double x, double y)
{
    robot->x = x;
    robot->y = y;
    robot->left = nullptr;
    robot->right = nullptr;
    for (int32_t i = 0; i < robotCorners; ++i) {
        robot->worldVertices[i].x = x + robot->modelVertices[i].x;
        robot->worldVertices[i].y = y + robot->modelVertices[i].y;
    }
}

namespace {

// trunc(u) mod 800, with the texture continuing left of column 0 (floor,
// then wrap) and column 0 for a u that is not a number.
int32_t referenceTextureColumn(double u)
{
    // The upper bound keeps the cast within int32_t. A value that is not a number fails the
    // comparison and is caught below.
    if (u >= 0 && u < 2147483648.0)
        return static_cast<int32_t>(u) % 800;
    if (!std::isfinite(u))
        return 0;
    // For u = -0.5, floor gives -1, fmod leaves -1, and adding 800 gives column 799.
    double wrapped = std::fmod(std::floor(u), 800.0);
    if (wrapped < 0)
        wrapped += 800;
    return static_cast<int32_t>(wrapped);
}

}   // namespace

// The draw written out one pixel at a time: v = 0 on the top row, one
// addition of vStep per row, a remainder for every texel. Counts the texels
// whose row needed the remainder.
void referenceWallDraw(WallPiece piece, int32_t detailLevel, const Bitmap& texture, uint8_t* frame,
                       int32_t pitch, int64_t* wrapped)
{
    const int32_t detail = detailLevel == 1 || detailLevel == 2 ? detailLevel : 4;
    // Drawing starts at the end whose bottom edge is lower on the screen. The piece is a copy, so
    // the swap does not reach the caller.
    if (piece.bottomStart < piece.bottomEnd) {
        std::swap(piece.xStart, piece.xEnd);
        std::swap(piece.bottomStart, piece.bottomEnd);
        std::swap(piece.topStart, piece.topEnd);
        std::swap(piece.uStart, piece.uEnd);
        std::swap(piece.depthStart, piece.depthEnd);
    }
    const int32_t dir = piece.xEnd - piece.xStart <= 0 ? -1 : 1;
    double bottomStep = 0;
    double topStep = 0;
    if (piece.xEnd != piece.xStart) {
        const double width = piece.xEnd - piece.xStart;
        // The width is negative when drawing runs leftward, so the steps are slopes toward the
        // right, and dir turns them round at the end of the loop.
        bottomStep = (piece.bottomEnd - piece.bottomStart) / width * detail;
        topStep = (piece.topEnd - piece.topStart) / width * detail;
    }
    double bottom = piece.bottomStart;
    double top = piece.topStart;
    for (int32_t x = piece.xStart; dir == 1 ? x <= piece.xEnd : x >= piece.xEnd; x += dir * detail) {
        const int32_t rowTop = static_cast<int32_t>(top);
        const int32_t rowBottom = bottom > 479.0 ? 479 : static_cast<int32_t>(bottom);
        double t = 1;
        if (piece.xEnd != piece.xStart)
            t = (x - piece.xStart) / static_cast<double>(piece.xEnd - piece.xStart);
        // 1 / depth and u / depth change evenly across the columns, u itself does not. With depths
        // 100 and 200 and u from 0 to 800, the middle has z = 133.3 and u = 2 * 133.3 = 267, not
        // 400.
        const double z = 1 / (1 / piece.depthStart + (1 / piece.depthEnd - 1 / piece.depthStart) * t);
        const double u = (piece.uStart / piece.depthStart +
                          (piece.uEnd / piece.depthEnd - piece.uStart / piece.depthStart) * t) *
                         z;
        const int32_t texColumn = referenceTextureColumn(u);
        const double vStep = 500 / (bottom - top);
        if (rowTop < rowBottom) {
            // A coarse column is repeated in the drawing direction but stops at xEnd: with detail
            // 4 from 10 to 15, x = 10 fills 10 to 13 and x = 14 fills 14 and 15.
            const int32_t rem = piece.xEnd - x;
            const int32_t copies = std::min(std::abs(rem), detail - 1);
            double v = 0;
            for (int32_t y = rowTop; y < rowBottom; ++y) {
                const int32_t row = static_cast<int32_t>(v);
                // Rows above the screen are skipped, but v still advances for them, so the texture
                // keeps its place.
                if (y >= 0) {
                    if (wrapped != nullptr)
                        *wrapped += row >= 500;
                    const uint8_t texel = texture.pixels[(row % 500) * texture.bytesPerLine + texColumn];
                    for (int32_t c = 0; c <= copies; ++c) {
                        const int32_t column = x + (rem > 0 ? c : -c);
                        if (column >= 0 && column < 640)
                            frame[y * pitch + column] = texel;
                    }
                }
                v += vStep;
            }
        }
        bottom = bottom + dir * bottomStep;
        top = top + dir * topStep;
    }
}
