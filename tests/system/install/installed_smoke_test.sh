#!/bin/bash
# The installed game started from / through its launcher, as a desktop menu
# starts it: stages the install; checks that the window carries the icon;
# then runs the SDL smoke test (window, full screen and back, Esc ends with
# 0) on the staged launcher.
# Usage: installed_smoke_test.sh BUILD_DIR WORK_DIR SMOKE_TEST    Exit code 77: no Xvfb.
set -u
build=$1
work=$2
smoke=$3

say() { echo "$*"; }

# beginWindowTest, startXvfb and endProcesses
source "$(dirname "$0")/../../support/xvfb_desktop.sh"
beginWindowTest Xvfb xdotool xprop

rm -rf "$work"
mkdir -p "$work"
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
launcher=$work/stage/usr/games/skeleton

# The window's icon, on a display of its own.
startXvfb 1024x768 "$tmp/xvfb.log" || { say "FAILED: Xvfb did not start"; exit 1; }
(cd / && exec "$launcher") >"$work/game.log" 2>&1 &
game=$!
pids+=($game)
# SDL maps the window, titled, before the game hands it its icon, and may
# replace the window by a new one when the renderer wants another kind; so
# the window just found may not carry the icon yet or be gone. Ask again,
# of every window titled skeleton, until one carries it (up to 15 s: a
# sanitizer build on a loaded machine starts slowly). Not xdotool --sync:
# it ends on the X error of a window that vanishes while it searches.
iconOfWindows() {
    local window
    for window in $(xdotool search --name '^skeleton$' 2>/dev/null); do
        xprop -id "$window" _NET_WM_ICON 2>/dev/null | head -2
    done
}
icon=
for _ in $(seq 150); do
    icon=$(iconOfWindows)
    case $icon in *"Icon (64 x 64)"*) break ;; esac
    sleep 0.1
done
# The game may take a terminate signal for a close request and ignore it in
# full screen; it is not what is tested here.
kill $game 2>/dev/null
for _ in $(seq 20); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -9 $game 2>/dev/null
endProcesses
case $icon in
    *"Icon (64 x 64)"*) echo "icon: the window carries the 64x64 icon" ;;
    *) echo "FAILED: the window has no icon: ${icon:-no window}"; cat "$work/game.log"; exit 1 ;;
esac

bash "$smoke" game "$launcher" /
exit $?
