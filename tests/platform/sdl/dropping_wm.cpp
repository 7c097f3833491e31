// A window manager that drops every request to map a window for its first
// SECONDS and maps what it is asked to from then on, as one that is still
// starting up may do. Nothing else: no frames, no focus, no full screen; a
// window's own requests to move or resize are carried out as asked.
//
//   platform_sdl_dropping_wm SECONDS      (on $DISPLAY; runs until killed)
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

bool otherManager = false;

// The one error to expect: another client holds the redirection already.
int noteError(Display*, XErrorEvent*)
{
    otherManager = true;
    return 0;
}

void carryOut(Display* display, const XConfigureRequestEvent& request)
{
    XWindowChanges changes{};
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    const unsigned geometry = CWX | CWY | CWWidth | CWHeight;
    XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask) & geometry, &changes);
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: platform_sdl_dropping_wm SECONDS\n", stderr);
        return 64;
    }
    const double dropSeconds = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("platform_sdl_dropping_wm: no display\n", stderr);
        return 1;
    }
    XSetErrorHandler(noteError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (otherManager) {
        std::fputs("platform_sdl_dropping_wm: another window manager runs\n", stderr);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
        if (event.type == MapRequest) {
            const bool drop = since.count() < dropSeconds;
            std::fprintf(stderr, "%.2f s: %s the map request of 0x%lx\n", since.count(),
                         drop ? "dropped" : "granted", event.xmaprequest.window);
            if (!drop)
                XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            carryOut(display, event.xconfigurerequest);
        }
        XFlush(display);
    }
}
