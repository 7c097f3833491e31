// Stand-ins, until the renderer and the bitmap and font loaders exist, for
// what the robot record and the world reset link against. Weak, so the real
// definitions win as soon as they are there.
#include "platform/assets.h"
#include "render/pools.h"
#include "world/robots.h"

__attribute__((weak)) void Robot::draw() {}
__attribute__((weak)) void buildFramePools(int64_t) {}
__attribute__((weak)) void releaseFramePools() {}
__attribute__((weak)) Bitmap* loadBitmapFile(const char*, int32_t) { return nullptr; }
__attribute__((weak)) void freeBitmap(Bitmap*) {}
__attribute__((weak)) Font* loadFontFile(const char*) { return nullptr; }
__attribute__((weak)) void freeFont(Font*) {}
__attribute__((weak)) int32_t selectFont(Font*) { return 0; }
