#!/bin/bash
# The game started together with its window manager COUNT times in a row
# (default 50), each time on a new Xvfb display, through the same script as
# the skeleton_start_with_window_manager test (which tries 16 times). Prints
# the tries that hung or showed the window decorated first, then the
# totals; exit 1 when there was any.
#
#   soak/start.sh [COUNT] [GAME]     (after ./test has built build/; GAME: another build's game)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-50}
game=${2:-$root/build/src/shell/skeleton}
start=$(date +%s)
bash "$root/tests/platform/sdl/start_test.sh" "$game" "$root/data" "$count"
status=$?
echo "$(( $(date +%s) - start )) s in all"
exit $status
