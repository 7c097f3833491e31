// skeleton-rings: turns the designer's robot rings into gegner.dat.
#include <cstdio>
#include <string>

#include "plan.h"
#include "rings.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: skeleton-rings RINGS.txt OUT.dat\n", stderr);
        return 64;
    }
    std::string text, error;
    std::vector<Ring> rings;
    if (!readTextFile(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read the rings\n", argv[1]);
        return 1;
    }
    if (!parseRingSource(text, argv[1], &rings, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string out = writeRobotFile(rings);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    size_t waypoints = 0;
    for (const Ring& r : rings) waypoints += r.size();
    std::printf("%s: %zu robots, %zu waypoints\n", argv[1], rings.size(), waypoints);
    return 0;
}
