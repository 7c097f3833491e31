// The frame to the screen: a texture the GPU scales, or the frame scaled in
// software straight into the window's surface, by the sharp fit or by whole
// factors; the overlay on top; and the 60 Hz pacing, by vsync where the
// display really runs at 60 Hz, else by a sleeping timer.
#include "platform/sdl/present.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/sdl/display.h"
#include "platform/sdl/overlayview.h"
#include "platform/sdl/sharpfit.h"

namespace {

constexpr int32_t warmUpPresents = 10;   // presents before the vsync measurement
constexpr int32_t measuredPresents = 31;
constexpr int64_t nanosecondsPerSecond = 1'000'000'000;
constexpr int64_t retracePeriodNs = nanosecondsPerSecond / 60;
constexpr unsigned glRendererName = 0x1F01;   // GL_RENDERER

enum class Pacing { measuring, vsync, timer };

struct Presenter {
    SDL_Window* window = nullptr;
    bool allowAccelerated = true;
    bool rendererAlways = false;   // keep even a renderer that rasterises in software
    bool wholeScales = false;      // whole factors only, else the sharp fit
    // The GPU way: the frame as a texture, scaled by the renderer: by
    // nearest neighbour into the target at the whole factor, then smoothly.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Texture* target = nullptr;
    int32_t targetFactor = 0;
    SDL_Texture* panel = nullptr;   // the overlay's
    int32_t panelWidth = 0;
    int32_t panelHeight = 0;
    uint64_t panelRevision = 0;   // of the pixels in the panel texture
    // The software way: straight into the window's surface.
    bool intoWindow = false;
    SDL_Surface* surface = nullptr;   // the one the borders were painted in
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    bool wholeWindowStale = true;   // borders to paint and the whole window to send
    SharpScaler scaler;
    std::string description;
    bool coloursStale = true;
    uint32_t colours[256] = {};
    Pacing pacing = Pacing::timer;
    int32_t presentsSeen = 0;
    int32_t intervalCount = 0;
    double intervals[measuredPresents] = {};
    int64_t lastPresent = 0;
    int64_t nextTick = 0;   // monotonic clock of the next 1/60 s tick, in ns
    PresentTimes times;
};

Presenter& presenter()
{
    static Presenter p;
    return p;
}

int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

double msSince(int64_t startNs)
{
    return static_cast<double>(monotonicNs() - startNs) / 1e6;
}

// --- Pacing -----------------------------------------------------------------

int32_t displayRefreshRate()
{
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(presenter().window);
    if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

void measurePresent()
{
    Presenter& p = presenter();
    const int64_t now = monotonicNs();
    if (p.lastPresent != 0 && ++p.presentsSeen > warmUpPresents)
        p.intervals[p.intervalCount++] = static_cast<double>(now - p.lastPresent) / 1e6;
    p.lastPresent = now;
    if (p.intervalCount < measuredPresents)
        return;
    std::nth_element(p.intervals, p.intervals + measuredPresents / 2, p.intervals + measuredPresents);
    if (isSixtyHertz(p.intervals[measuredPresents / 2])) {
        p.pacing = Pacing::vsync;
        return;
    }
    SDL_RenderSetVSync(p.renderer, 0);
    p.pacing = Pacing::timer;
    p.nextTick = 0;
}

// Sleeps until the next 1/60 s tick of a fixed timeline, by an absolute
// deadline, so that a late wake-up delays one frame and never the ones
// after it. A frame that came later than a whole period starts a new
// timeline instead of rushing to catch up.
void waitForTick()
{
    Presenter& p = presenter();
    const int64_t now = monotonicNs();
    if (p.nextTick == 0 || now - p.nextTick > retracePeriodNs) {
        p.nextTick = now + retracePeriodNs;
        return;
    }
    const timespec deadline{static_cast<time_t>(p.nextTick / nanosecondsPerSecond),
                            static_cast<long>(p.nextTick % nanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
    p.nextTick += retracePeriodNs;
    p.times.waitMs += static_cast<double>(monotonicNs() - now) / 1e6;
}

// --- Opening ----------------------------------------------------------------

void destroyTexture(SDL_Texture*& texture)
{
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    texture = nullptr;
}

// The textures made from the frame are drawn by nearest neighbour, the
// target smoothly.
SDL_Texture* makeTexture(int access, int32_t width, int32_t height, SDL_ScaleMode scaleMode)
{
    SDL_Texture* texture =
        SDL_CreateTexture(presenter().renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height);
    if (texture != nullptr)
        SDL_SetTextureScaleMode(texture, scaleMode);
    return texture;
}

// The frame's texture anew; the target and the panel follow when next used.
bool createTexture()
{
    Presenter& p = presenter();
    destroyTexture(p.texture);
    destroyTexture(p.target);
    destroyTexture(p.panel);
    p.texture = makeTexture(SDL_TEXTUREACCESS_STREAMING, frameWidth, frameHeight, SDL_ScaleModeNearest);
    p.coloursStale = true;
    return p.texture != nullptr;
}

// The GL_RENDERER of an OpenGL renderer, read from its context; none for
// other renderers.
const char* glRenderer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return nullptr;
    SDL_RenderFlush(renderer);   // makes the renderer's context current
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr || SDL_GL_GetCurrentContext() == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(getString(glRendererName));
}

std::string rendererName(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        return "unknown";
    std::string name = info.name;
    if (const char* gl = glRenderer(renderer))
        name += std::string(", ") + gl;
    return name;
}

bool openRenderer(Uint32 flags)
{
    Presenter& p = presenter();
    p.renderer = SDL_CreateRenderer(p.window, -1, flags);
    if (p.renderer == nullptr)
        return false;
    if (!createTexture()) {
        SDL_DestroyRenderer(p.renderer);
        p.renderer = nullptr;
        p.texture = nullptr;
        return false;
    }
    return true;
}

// A surface we can convert into: 32 bits, 8 of them a channel.
bool drawableSurface(const SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
}

bool openWindowSurface()
{
    Presenter& p = presenter();
    // On X11, SDL would otherwise put a GPU texture behind the window's
    // surface instead of X's shared memory: the very rasteriser we avoid.
    // Other drivers (Wayland, KMS) have only that texture, copied 1:1.
    // SDL reads the hint once, at the first window surface.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(p.window);
    if (surface == nullptr || !drawableSurface(surface))
        return false;
    p.intoWindow = true;
    p.surface = nullptr;
    p.wholeWindowStale = true;
    p.coloursStale = true;
    return true;
}

void closeWays()
{
    Presenter& p = presenter();
    if (p.renderer != nullptr)
        SDL_DestroyRenderer(p.renderer);   // and its textures
    p.renderer = nullptr;
    p.texture = nullptr;
    p.target = nullptr;
    p.panel = nullptr;
    p.intoWindow = false;
    p.surface = nullptr;
}

// --- Presenting -------------------------------------------------------------

// The largest whole factor the renderer can make a target of, at most want.
int32_t targetFactorFor(int32_t want)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(presenter().renderer, &info) != 0 || info.max_texture_width <= 0 ||
        info.max_texture_height <= 0)
        return want;
    return std::max(
        1, std::min({want, info.max_texture_width / frameWidth, info.max_texture_height / frameHeight}));
}

// The frame's texture by the sharp fit into the rectangle: drawn by
// nearest neighbour into the target at the whole factor, which is then
// copied smoothly. A rectangle of a whole multiple needs no target.
void copySharp(const SDL_Rect& rect)
{
    Presenter& p = presenter();
    const int32_t factor = targetFactorFor(sharpFactor(rect.w, rect.h));
    if (rect.w == frameWidth * factor && rect.h == frameHeight * factor) {
        SDL_RenderCopy(p.renderer, p.texture, nullptr, &rect);
        return;
    }
    if (p.target == nullptr || p.targetFactor != factor) {
        destroyTexture(p.target);
        p.target = makeTexture(SDL_TEXTUREACCESS_TARGET, frameWidth * factor, frameHeight * factor,
                               SDL_ScaleModeLinear);
        p.targetFactor = factor;
    }
    if (p.target == nullptr || SDL_SetRenderTarget(p.renderer, p.target) != 0) {
        SDL_RenderCopy(p.renderer, p.texture, nullptr, &rect);   // sharp at least, if not smooth
        return;
    }
    SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
    SDL_SetRenderTarget(p.renderer, nullptr);
    SDL_RenderCopy(p.renderer, p.target, nullptr, &rect);
}

// The whole-factor way: the frame at the largest whole scale that fits,
// centred; an output smaller than the frame shows its middle.
SDL_Rect copyWhole(int32_t outputWidth, int32_t outputHeight)
{
    Presenter& p = presenter();
    const FramePlacement place = placeFrame(outputWidth, outputHeight);
    const SDL_Rect source{place.sourceLeft, place.sourceTop, place.width, place.height};
    const SDL_Rect rect{place.left, place.top, place.width * place.scale, place.height * place.scale};
    SDL_RenderCopy(p.renderer, p.texture, &source, &rect);
    return rect;
}

// The overlay's panel over the picture, uploaded when it changed.
void copyPanel(const SDL_Rect& picture)
{
    Presenter& p = presenter();
    uint64_t revision = 0;
    const OverlayImage& image = overlayPanel(picture.w, picture.h, &revision);
    if (image.width == 0)
        return;
    if (p.panel == nullptr || p.panelWidth != image.width || p.panelHeight != image.height) {
        destroyTexture(p.panel);
        p.panel = makeTexture(SDL_TEXTUREACCESS_STREAMING, image.width, image.height, SDL_ScaleModeNearest);
        if (p.panel == nullptr)
            return;
        SDL_SetTextureBlendMode(p.panel, SDL_BLENDMODE_BLEND);
        p.panelWidth = image.width;
        p.panelHeight = image.height;
        p.panelRevision = revision - 1;
    }
    if (p.panelRevision != revision) {
        SDL_UpdateTexture(p.panel, nullptr, image.pixels.data(), image.width * 4);
        p.panelRevision = revision;
    }
    const OverlaySpot spot = placeOverlay(picture.x, picture.y, picture.h, image);
    const SDL_Rect rect{spot.left, spot.top, image.width * spot.scale, image.height * spot.scale};
    SDL_RenderCopy(p.renderer, p.panel, nullptr, &rect);
}

void presentTexture(const DrawTarget& frame, const uint8_t* palette, bool waitForRetrace)
{
    Presenter& p = presenter();
    if (p.coloursStale) {
        buildColourTable(palette, p.colours);
        p.coloursStale = false;
    }
    const int64_t start = monotonicNs();
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(p.texture, nullptr, &pixels, &pitch) == 0) {
        convertFrame(frame.pixels, frame.bytesPerLine, frameWidth, frameHeight, p.colours,
                     static_cast<uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(p.texture);
    }
    p.times.convertMs += msSince(start);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(p.renderer, &outputWidth, &outputHeight);
    SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
    SDL_RenderClear(p.renderer);
    SDL_Rect picture{};
    if (p.wholeScales) {
        picture = copyWhole(outputWidth, outputHeight);
    } else {
        const PictureRect fit = fitPicture(outputWidth, outputHeight);
        picture = SDL_Rect{fit.left, fit.top, fit.width, fit.height};
        copySharp(picture);
    }
    copyPanel(picture);
    if (waitForRetrace && p.pacing == Pacing::timer)
        waitForTick();
    const int64_t presentStart = monotonicNs();
    SDL_RenderPresent(p.renderer);
    p.times.presentMs += msSince(presentStart);
    if (waitForRetrace && p.pacing == Pacing::measuring)
        measurePresent();
}

// The frame into the picture's place in the surface; the rectangle it took.
SDL_Rect convertIntoSurface(const DrawTarget& frame, SDL_Surface* surface)
{
    Presenter& p = presenter();
    uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
    if (p.wholeScales) {
        const FramePlacement place = placeFrame(surface->w, surface->h);
        const uint8_t* source = frame.pixels +
                                static_cast<std::ptrdiff_t>(place.sourceTop) * frame.bytesPerLine +
                                place.sourceLeft;
        convertScaled(source, frame.bytesPerLine, place.width, place.height, p.colours, place.scale,
                      pixels + static_cast<std::ptrdiff_t>(place.top) * surface->pitch + place.left * 4,
                      surface->pitch);
        return SDL_Rect{place.left, place.top, place.width * place.scale, place.height * place.scale};
    }
    const PictureRect fit = fitPicture(surface->w, surface->h);
    uint8_t* origin = pixels + static_cast<std::ptrdiff_t>(fit.top) * surface->pitch + fit.left * 4;
    const int32_t factor = sharpFactor(fit.width, fit.height);
    if (fit.width == frameWidth * factor && fit.height == frameHeight * factor) {
        convertScaled(frame.pixels, frame.bytesPerLine, frameWidth, frameHeight, p.colours, factor, origin,
                      surface->pitch);
    } else {
        prepareSharpScaler(p.scaler, frameWidth, frameHeight, fit.width, fit.height);
        convertSharp(p.scaler, frame.pixels, frame.bytesPerLine, p.colours, origin, surface->pitch);
    }
    return SDL_Rect{fit.left, fit.top, fit.width, fit.height};
}

void blendPanelIntoSurface(SDL_Surface* surface, const SDL_Rect& picture)
{
    uint64_t revision = 0;
    const OverlayImage& image = overlayPanel(picture.w, picture.h, &revision);
    if (image.width == 0)
        return;
    const OverlaySpot spot = placeOverlay(picture.x, picture.y, picture.h, image);
    const SDL_PixelFormat* format = surface->format;
    blendOverlay(image.pixels.data(), image.width, image.height, spot.scale,
                 static_cast<uint8_t*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(spot.top) * surface->pitch + spot.left * 4,
                 surface->pitch, picture.x + picture.w - spot.left, picture.y + picture.h - spot.top,
                 format->Rshift, format->Gshift, format->Bshift);
}

void presentIntoWindow(const DrawTarget& frame, const uint8_t* palette, bool waitForRetrace)
{
    Presenter& p = presenter();
    const int64_t start = monotonicNs();
    SDL_Surface* surface = SDL_GetWindowSurface(p.window);   // made anew after a resize
    if (surface == nullptr || !drawableSurface(surface))
        return;
    if (surface != p.surface || surface->w != p.surfaceWidth || surface->h != p.surfaceHeight) {
        p.surface = surface;
        p.surfaceWidth = surface->w;
        p.surfaceHeight = surface->h;
        p.wholeWindowStale = true;
        p.coloursStale = true;
    }
    if (p.coloursStale) {
        const SDL_PixelFormat* format = surface->format;
        buildColourTable(palette, p.colours, format->Rshift, format->Gshift, format->Bshift, format->Amask);
        p.coloursStale = false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    if (p.wholeWindowStale) {
        // Black around the picture; painted once, as nothing else draws there.
        const uint32_t black = surface->format->Amask;
        for (int32_t y = 0; y < surface->h; ++y)
            SDL_memset4(static_cast<uint8_t*>(surface->pixels) +
                            static_cast<std::ptrdiff_t>(y) * surface->pitch,
                        black, static_cast<size_t>(surface->w));
    }
    const SDL_Rect picture = convertIntoSurface(frame, surface);
    blendPanelIntoSurface(surface, picture);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    p.times.convertMs += msSince(start);
    if (waitForRetrace)
        waitForTick();
    const int64_t presentStart = monotonicNs();
    if (p.wholeWindowStale)
        SDL_UpdateWindowSurface(p.window);
    else
        SDL_UpdateWindowSurfaceRects(p.window, &picture, 1);
    p.wholeWindowStale = false;
    p.times.presentMs += msSince(presentStart);
}

}   // namespace

bool openPresenter(SDL_Window* window, bool allowAccelerated)
{
    Presenter& p = presenter();
    closeWays();
    p.window = window;
    p.allowAccelerated = allowAccelerated;
    p.description.clear();
    // An accelerated renderer is kept only where a GPU does the scaling.
    if (allowAccelerated && openRenderer(SDL_RENDERER_ACCELERATED)) {
        const char* gl = glRenderer(p.renderer);
        if (!isSoftwareRasteriser(gl) || p.rendererAlways) {
            p.description = rendererName(p.renderer) + ": scaled by the renderer";
            restartPacing();
            return true;
        }
        p.description = rendererName(p.renderer) + " runs in software, so: ";
        closeWays();
    }
    if (openWindowSurface()) {
        p.description += "drawn into the window";
    } else if (openRenderer(SDL_RENDERER_SOFTWARE)) {
        p.description += rendererName(p.renderer) + ": scaled by the renderer";
    } else {
        return false;
    }
    restartPacing();
    return true;
}

void closePresenter()
{
    closeWays();
    presenter().window = nullptr;
}

void presentFrame(const DrawTarget& frame, const uint8_t* palette, bool paletteChanged, bool waitForRetrace)
{
    Presenter& p = presenter();
    if (paletteChanged)
        p.coloursStale = true;
    if (p.intoWindow)
        presentIntoWindow(frame, palette, waitForRetrace);
    else if (p.renderer != nullptr && p.texture != nullptr)
        presentTexture(frame, palette, waitForRetrace);
    else
        return;
    ++p.times.frames;
}

// Vsync is tried where the display says 60 Hz (or says nothing) and kept
// only when the presents really come 1/60 s apart; otherwise our own timer.
// Drawing into the window has no vsync: always the timer.
void restartPacing()
{
    Presenter& p = presenter();
    p.presentsSeen = 0;
    p.intervalCount = 0;
    p.lastPresent = 0;
    p.nextTick = 0;
    if (p.renderer == nullptr) {
        p.pacing = Pacing::timer;
        return;
    }
    const int32_t refresh = displayRefreshRate();
    const bool tryVsync = refresh == 0 || (refresh >= 59 && refresh <= 61);
    SDL_RenderSetVSync(p.renderer, tryVsync ? 1 : 0);
    p.pacing = tryVsync ? Pacing::measuring : Pacing::timer;
}

PresenterEvent presenterEvent(const SDL_Event& event)
{
    Presenter& p = presenter();
    if (event.type == SDL_RENDER_TARGETS_RESET) {   // the target and the textures made anew
        if (p.renderer != nullptr && !createTexture())
            return PresenterEvent::failed;
        return PresenterEvent::handled;
    }
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        if (p.renderer != nullptr && !openPresenter(p.window, p.allowAccelerated))
            return PresenterEvent::failed;
        return PresenterEvent::handled;
    }
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            p.wholeWindowStale = true;
            break;
        default:
            break;
        }
    }
    return PresenterEvent::notMine;
}

void keepRendererAlways(bool always)
{
    presenter().rendererAlways = always;
}

void presentWholeScales(bool whole)
{
    presenter().wholeScales = whole;
    presenter().wholeWindowStale = true;
}

SDL_Renderer* presenterRenderer()
{
    return presenter().renderer;
}
SDL_Surface* presenterSurface()
{
    return presenter().intoWindow ? SDL_GetWindowSurface(presenter().window) : nullptr;
}
const char* presenterDescription()
{
    return presenter().description.c_str();
}
const PresentTimes& presenterTimes()
{
    return presenter().times;
}

const char* presenterPacingName()
{
    switch (presenter().pacing) {
    case Pacing::measuring:
        return "measuring";
    case Pacing::vsync:
        return "vsync";
    case Pacing::timer:
        return "timer";
    }
    return "timer";
}
