// The real game's display path, measured: the game runs as a player starts
// it (full screen, 60 Hz, standing still while the robots patrol) for some
// seconds, and one line tells the processor time of the whole process per
// frame and as a share of a core, with how the picture fills the screen and
// the way the frame takes to it. Without a display it starts its own Xvfb
// (1920x1080 unless --screen says otherwise).
#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/framework.h"
#include "platform/sdl/display.h"
#include "platform/sdl/sdlinternal.h"
#include "platform/sdl/sharpfit.h"
#include "shell/framedriver.h"
#include "shell/game.h"
#include "version.h"
#include "world/reset.h"

namespace {

constexpr const char* usage =
    "usage: skeleton-bench-display [--seconds N] [--window] [--renderer] [--screen WxH] [game options...]\n";
// One second at 60 Hz. Frames up to and including this one stay out of the figures.
constexpr int32_t warmUpFrames = 60;

// The gameWords pointers refer to a literal or to argv itself, both of which last until the
// program ends, so copying this struct is harmless to them.
struct Options {
    double seconds = 5;
    bool window = false;
    bool rendererAlways = false;
    std::string screen = "1920x1080";
    std::vector<const char*> gameWords;   // the program name, then the game's options
};

// Apart from the clock reading, these are running totals, so a figure comes from subtracting one
// sample from a later one.
struct Sample {
    std::chrono::steady_clock::time_point wall;
    double cpuSeconds = 0;
    double xvfbCpuSeconds = 0;
    PresentTimes times;
};

struct Run {
    int32_t frames = 0;
    bool wholeScales = false;
    std::string picture;   // how the frame fills the screen
    int32_t measuredFrames = 0;
    Sample start;
    Sample end;
};

// Global because the draw handler takes no arguments. main sets measuredFrames and wholeScales
// before the loop, and countedFrame fills in the rest.
Run run;
pid_t xvfb = 0;   // our own X server, if we started one

// Adds user and system time over all threads of this process. The Xvfb child is not part of
// RUSAGE_SELF and is read separately. As an example, 2 s and 500000 us count as 2.5.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Declared ahead because sample() calls it before its definition.
double childCpuSeconds(pid_t pid);

// "1440x1080 of 1920x1080 by the sharp fit through 3x", or "2x of ..." with
// whole scales.
std::string shownPicture(bool wholeScales)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow(), &width, &height);
    const std::string output = std::to_string(width) + "x" + std::to_string(height);
    if (wholeScales)
        return std::to_string(placeFrame(width, height).scale) + "x of " + output;
    const PictureRect fit = fitPicture(width, height);
    return std::to_string(fit.width) + "x" + std::to_string(fit.height) + " of " + output +
           " by the sharp fit through " + std::to_string(sharpFactor(fit.width, fit.height)) + "x";
}

// The braces fix the order of evaluation from left to right, so the clock and this process's CPU
// time are read before the extra work of opening the Xvfb child's /proc file.
Sample sample()
{
    return Sample{std::chrono::steady_clock::now(), processCpuSeconds(),
                  xvfb != 0 ? childCpuSeconds(xvfb) : 0, sdlPresentTimes()};
}

// The game's own frame, counted; the measurement starts after a second of
// frames and ends the loop once it has its frames.
void countedFrame()
{
    drawFrame();
    ++run.frames;
    // Taken after the frame is drawn, so the first measured frame is number 61. With 5 seconds,
    // measuredFrames is 300 and the end sample follows frame 360.
    if (run.frames == warmUpFrames)
        run.start = sample();
    if (run.frames == warmUpFrames + run.measuredFrames) {
        // The sample comes first, so that describing the picture and shutting down the sound do
        // not count towards the measured frames.
        run.end = sample();
        run.picture = shownPicture(run.wholeScales);
        shutDownSound();
        endLoop();
    }
}

// Does not return, and parseArguments relies on that: after a failed check it goes on as if the
// value were good. 64 is the usage error code of sysexits.h.
void fail(const char* text)
{
    std::fprintf(stderr, "skeleton-bench-display: %s\n%s", text, usage);
    std::exit(64);
}

Options parseArguments(int argc, char** argv)
{
    Options options;
    // Stands in the place of argv[0], so the game sees an ordinary argument list with its options
    // from index 1.
    options.gameWords.push_back("skeleton");
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help") {
            std::fputs(usage, stdout);
            std::fputs("  --seconds N   measure N seconds of frames after a second of warm-up (default 5)\n"
                       "  --window      in a window instead of full screen\n"
                       "  --renderer    keep SDL's accelerated renderer even where it runs in software\n"
                       "                (the way taken before drawing into the window), to compare\n"
                       "  --screen WxH  the size of the Xvfb started when there is no display (1920x1080)\n"
                       "Other words go to the game, e.g. -nodirectdraw or --integer-scale.\n",
                       stdout);
            std::exit(0);
        }
        if (word == "--version") {
            std::printf("skeleton-bench-display %s\n", skeletonVersion);
            std::exit(0);
        }
        if (word == "--seconds" || word == "--screen") {
            // Checked before the index moves on, so a trailing --seconds or --screen ends in a
            // message instead of a read past the last argument.
            if (i + 1 >= argc)
                fail((word + " needs a value").c_str());
            const std::string value = argv[++i];
            if (word == "--screen") {
                int w = 0, h = 0;
                // Both numbers must be read: "800" yields one conversion and is refused, and
                // "320x200" is refused as smaller than 640x480.
                if (std::sscanf(value.c_str(), "%dx%d", &w, &h) != 2 || w < 640 || h < 480)
                    fail(("bad screen size: " + value).c_str());
                options.screen = value;
                continue;
            }
            char* end = nullptr;
            options.seconds = std::strtod(value.c_str(), &end);
            // "abc" leaves end at the start and "5s" leaves it at the s, so both are refused. The
            // range is written as a negated test so that NaN, which fails every comparison, is
            // refused too. The limits give 30 to 36000 frames.
            if (end == value.c_str() || *end != '\0' || !(options.seconds >= 0.5 && options.seconds <= 600))
                fail(("bad number of seconds: " + value).c_str());
        } else if (word == "--window") {
            options.window = true;
        } else if (word == "--renderer") {
            options.rendererAlways = true;
        } else if (word.rfind("--", 0) == 0 && word != "--integer-scale") {
            // Unknown words with two dashes stop here, except --integer-scale. Words with one dash
            // or none fall through to the game.
            fail(("unknown option: " + word).c_str());
        } else {
            // Stores argv[i] and not word.c_str(), because word is destroyed at the end of each
            // pass.
            options.gameWords.push_back(argv[i]);
        }
    }
    return options;
}

// An X server of our own when there is no display: Xvfb picks a free
// display number and tells it through a pipe. Returns its process, or 0.
pid_t startXvfb(const std::string& screen)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        // Sends the server's own messages away so they do not mix with the result line. The pipe's
        // write end stays open across exec, which lets its number be passed as an argument.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        const std::string fd = std::to_string(pipeEnds[1]);
        const std::string size = screen + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached when exec fails. _exit skips the exit handlers and the stdio buffers copied from
        // the parent, which would otherwise be run or flushed twice.
        _exit(127);
    }
    // The parent must drop its copy of the write end. Otherwise the read below would wait forever
    // when the child dies without writing, as end of file comes once every writer has closed.
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return 0;
    }
    std::string number;
    char c = 0;
    // Blocks until the server has written its number and a newline, or has gone. "99" and a
    // newline make DISPLAY ":99".
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    // No number means the child closed the pipe without giving one, so it is reaped here and the
    // caller gets 0.
    if (number.empty()) {
        waitpid(pid, nullptr, 0);
        return 0;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

// Reads the child's time from /proc while it runs, since getrusage counts children only after they
// have been waited for. Gives 0 when the file cannot be opened or parsed.
double childCpuSeconds(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    char text[1024] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    const char* afterName = std::strrchr(text, ')');   // the name may hold spaces
    unsigned long user = 0, system = 0;
    // Skipping two characters past the bracket lands on the state letter, field 3. Eleven fields
    // are read and dropped, which leaves fields 14 and 15, the user and system time in clock
    // ticks.
    if (afterName == nullptr ||
        std::sscanf(afterName + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) !=
            2)
        return 0;
    // At 100 ticks a second, 250 ticks make 2.5 seconds.
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}   // namespace

int main(int argc, char** argv)
{
    const Options options = parseArguments(argc, argv);
    run.measuredFrames = static_cast<int32_t>(options.seconds * 60);
    // Either variable is enough to count as a display, and then no server is started and --screen
    // has no effect.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        xvfb = startXvfb(options.screen);
        if (xvfb == 0) {
            std::puts("display path: not measured: no display, and Xvfb could not be started");
            return 1;
        }
    }
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);   // the same sound work on every machine
    if (chdir(DISPLAY_BENCH_DATA_DIR) != 0) {
        std::fprintf(stderr, "skeleton-bench-display: %s: %s\n", DISPLAY_BENCH_DATA_DIR,
                     std::strerror(errno));
        return 66;
    }
    sdlKeepRendererAlways(options.rendererAlways);
    const auto wordCount = static_cast<int32_t>(options.gameWords.size());
    // Passes the words without the program name, hence one fewer and a start one further on, while
    // startUp below takes the whole list.
    readDisplayWords(wordCount - 1, options.gameWords.data() + 1);
    for (const char* word : options.gameWords)
        run.wholeScales = run.wholeScales || std::strcmp(word, "--integer-scale") == 0;
    // A negative result means carry on; zero or more is the exit code to end with.
    const int32_t early = startUp(static_cast<int32_t>(options.gameWords.size()), options.gameWords.data());
    if (early >= 0)
        return early;
    // Done before the loop starts, so the cost of changing the mode and resetting the world lies
    // outside both samples.
    if (options.window) {
        DisplayMode mode;
        findDisplayMode(&mode, 640, 480, 8);
        setDisplayMode(mode, 1, 2, 1);
        resetWorld();
    }
    setDrawHandler(countedFrame);
    runLoop();
    releaseWorld();
    // Stopped after the loop and releaseWorld, since the game draws on this server until then. Its
    // CPU time is already in the end sample, and waitpid reaps it.
    if (xvfb != 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }

    const double wall = std::chrono::duration<double>(run.end.wall - run.start.wall).count();
    const double frames = run.measuredFrames;
    // For example, 0.6 s of CPU over 300 frames in 5 s of wall time prints as 2.00 ms per frame
    // and 0.12 of a core.
    const double cpu = run.end.cpuSeconds - run.start.cpuSeconds;
    const auto perFrame = [&](double totalMs, double startMs) { return (totalMs - startMs) / frames; };
    const PresentTimes& a = run.start.times;
    const PresentTimes& b = run.end.times;
    std::printf("display path: %.2f ms CPU per frame, %.2f of a core at 60 Hz, %s, %s, %s "
                "(conversion %.2f ms, present %.2f ms, timer asleep %.2f ms a frame; %.1f frames a second",
                cpu * 1000 / frames, cpu / wall, run.picture.c_str(),
                options.window ? "window" : "full screen", sdlDisplayPath(),
                perFrame(b.convertMs, a.convertMs), perFrame(b.presentMs, a.presentMs),
                perFrame(b.waitMs, a.waitMs), frames / wall);
    // The bracket opened in the line above is still open, so this joins the same line before the
    // closing one is printed.
    if (xvfb != 0)
        std::printf("; Xvfb %.2f of a core", (run.end.xvfbCpuSeconds - run.start.xvfbCpuSeconds) / wall);
    std::puts(")");
    return 0;
}
