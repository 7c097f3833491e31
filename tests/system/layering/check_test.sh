#!/usr/bin/env bash
# The layering check finds what it is there to find: a tree with a backend
# header, an SDL header and an upward include in game code, and a platform
# backend that reaches into a tool's folder, fails with each line named; the
# same tree without them passes.
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for header in render/good.h render/pools.h records/state.h world/reset.h platform/web/web.h platform/sdl/display.h \
              platform/headless/headless.h; do
    mkdir -p "$(dirname "$tree/src/$header")"
    touch "$tree/src/$header"
done
mkdir -p "$tree/tools/replay"
touch "$tree/tools/replay/script.h"

cat > "$tree/src/platform/frame.h" <<'CODE'
#pragma once
#include <cstdint>
CODE
cat > "$tree/src/render/good.cpp" <<'CODE'
#include "render/good.h"
#include <cmath>
#include "platform/frame.h"
#include "records/state.h"
CODE
cat > "$tree/src/world/reset.cpp" <<'CODE'
#include "render/pools.h"
CODE
cat > "$tree/src/platform/web/main.cpp" <<'CODE'
#include "platform/web/web.h"
#include "web.h"
CODE
"$check" "$tree" > "$tree/out" || { cat "$tree/out"; echo "a clean tree was refused"; exit 1; }

cat > "$tree/src/render/bad.cpp" <<'CODE'
#include "platform/sdl/display.h"
#include <SDL.h>
#  include "world/reset.h"
#include "platform/headless/headless.h"
CODE
echo '#include <SDL2/SDL_mixer.h>' >> "$tree/src/platform/frame.h"
cat >> "$tree/src/platform/web/main.cpp" <<'CODE'
#include "script.h"
#include "../../../tools/replay/script.h"
CODE
if "$check" "$tree" > "$tree/out" 2>&1; then
    cat "$tree/out"
    echo "a tree with backend includes passed"
    exit 1
fi
for expected in "src/render/bad.cpp:1:" "src/render/bad.cpp:2:" "src/render/bad.cpp:3:" \
                "src/render/bad.cpp:4:" "src/platform/frame.h:3:" "src/platform/web/main.cpp:3:" \
                "src/platform/web/main.cpp:4:"; do
    grep -q "^$expected" "$tree/out" || { cat "$tree/out"; echo "missing: $expected"; exit 1; }
done
[ "$(grep -c '^src/' "$tree/out")" -eq 7 ] || { cat "$tree/out"; echo "more than the seven faults reported"; exit 1; }
echo "layering check: ok"
