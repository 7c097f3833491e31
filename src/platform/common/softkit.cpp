// The kit's frame operations on the 8-bit frame in memory.
#include "platform/common/softkit.h"

#include <cstring>

#include "platform/framework.h"

SoftKit& softKit()
{
    static SoftKit kit;
    return kit;
}

void createSoftFrame(int32_t width, int32_t height)
{
    SoftKit& kit = softKit();
    // The buffer is sized before its address is taken, as assign may move the bytes. Rows have no
    // padding, so bytesPerLine equals the width.
    kit.buffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    kit.target.pixels = kit.buffer.data();
    kit.target.bitsPerPixel = 8;
    kit.target.bytesPerLine = width;
    kit.target.width = width;
    kit.target.height = height;
}

int32_t findSoftFrameMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (mode == nullptr || width != 640 || height != 480 || bitsPerPixel != 8)
        return 0;
    mode->id = softFrameMode;
    return 1;
}

// Storing a palette changes nothing on show until applyPalette has raised the flag and this has
// run. The flag is dropped even when the colours turn out equal, so true means a real change.
bool latchDisplayPalette()
{
    SoftKit& kit = softKit();
    if (!kit.paletteApplied)
        return false;
    kit.paletteApplied = false;
    if (std::memcmp(kit.displayPalette, kit.storedPalette, sizeof kit.displayPalette) == 0)
        return false;
    std::memcpy(kit.displayPalette, kit.storedPalette, sizeof kit.displayPalette);
    return true;
}

void setLastError(int32_t code, const std::string& text)
{
    softKit().lastError = code;
    softKit().lastErrorText = text;
}

void releaseSoftKit()
{
    SoftKit& kit = softKit();
    kit.buffer.clear();
    kit.buffer.shrink_to_fit();
    // The target's pixels pointed into the buffer just freed.
    kit.target = DrawTarget{};
    kit.font = nullptr;
}

// Reading clears the code but leaves the text, so errorText can still be asked about the code
// taken.
int32_t takeLastError()
{
    const int32_t code = softKit().lastError;
    softKit().lastError = 0;
    return code;
}

const char* errorText(int32_t code)
{
    if (code == 0)
        return "No error";
    // Any nonzero code gets the text of the latest error; the pointer holds only until that text
    // changes.
    return softKit().lastErrorText.c_str();
}

void storePalette(const uint8_t* entries, int32_t count, int32_t first)
{
    if (first < 0 || count <= 0 || first >= 256)
        return;
    // Entries past 255 are dropped: 10 entries from 250 store 6.
    if (count > 256 - first)
        count = 256 - first;
    std::memcpy(softKit().storedPalette + first * 4, entries, static_cast<size_t>(count) * 4);
}

// The range is ignored: the next latch compares and copies all 256 entries.
void applyPalette(int32_t, int32_t, int32_t)
{
    softKit().paletteApplied = true;
}

void setDrawColor(int32_t index)
{
    // Kept to one byte, as a pixel is: 256 becomes 0.
    softKit().drawColor = index & 0xff;
}

void setClearColor(int32_t index)
{
    softKit().clearColor = index & 0xff;
}

void clearFrame()
{
    SoftKit& kit = softKit();
    std::memset(kit.buffer.data(), kit.clearColor, kit.buffer.size());
}

void beginPlot() {}

void plotPixel(int32_t x, int32_t y)
{
    SoftKit& kit = softKit();
    if (x < 0 || y < 0 || x >= kit.target.width || y >= kit.target.height)
        return;
    kit.target.pixels[y * kit.target.bytesPerLine + x] = static_cast<uint8_t>(kit.drawColor);
}

void endPlot() {}

void lockFrame() {}

void unlockFrame() {}

int32_t directAccessType(const DrawTarget* target)
{
    return target != nullptr && target->pixels != nullptr ? softKit().directAccess : 0;
}
