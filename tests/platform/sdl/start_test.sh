#!/bin/bash
# The game started at the same moment as its window manager, COUNT times,
# each time on a new Xvfb display with the window manager (openbox unless
# another is named) started beside it, as a desktop session starts them.
# Every try must show the game's window in full screen from its first
# sighting (never decorated first), and the game must then end with Esc and
# exit code 0; a try that shows no window, or whose game does not end,
# within 10 s counts as a hang.
#
# Usage: start_test.sh GAME DATA COUNT [WINDOW_MANAGER [ARGUMENTS...]]
# Prints a line per failed try and "start: COUNT tries, N hangs, M shown
# decorated first"; fails unless both are 0. Exit code 77: skipped (no
# Xvfb, xdotool or the window manager).
set -u

game=$1
data=$2
count=$3
shift 3
windowManager=("${@:-openbox}")

say() { echo "start: $*"; }

# beginWindowTest, startXvfb, endProcesses and cleanup
source "$(dirname "$0")/../../support/xvfb_desktop.sh"
beginWindowTest Xvfb xdotool xprop "${windowManager[0]}"

running() { kill -0 "$1" 2>/dev/null; }
shownWindow() { xdotool search --onlyvisible --name '^skeleton$' 2>/dev/null | head -1; }
fullScreen() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }

# What a window not in full screen looked like.
firstLook() {
    xwininfo -id "$1" 2>/dev/null | awk '/-geometry/ {printf "%s, ", $2}'
    xprop -id "$1" _NET_WM_STATE _NET_FRAME_EXTENTS 2>/dev/null | tr '\n' ' '
}

# Waits up to 10 s for the game's shown window and sets $window; $firstState
# is what its state was when first seen.
waitForWindow() {
    local pid=$1 _
    for _ in $(seq 500); do
        window=$(shownWindow)
        if [ -n "$window" ]; then
            firstState=full
            fullScreen "$window" || firstState="decorated: $(firstLook "$window")"
            return 0
        fi
        running "$pid" || return 1
        sleep 0.02
    done
    return 1
}

# Presses Esc in the game's window until the game has ended, up to 10 s.
endWithEsc() {
    local pid=$1 _ shown
    for _ in $(seq 50); do
        shown=$(shownWindow)
        [ -n "$shown" ] && xdotool windowfocus "$shown" 2>/dev/null
        xdotool key Escape 2>/dev/null
        for _ in $(seq 10); do running "$pid" || return 0; sleep 0.02; done
    done
    return 1
}

# One try; its outcome in $outcome: ok, hang, "decorated: ...", "exit N", or nowm
# (the window manager did not get to run, so the try says nothing).
tryStart() {
    local pid wm
    outcome=ok
    startXvfb 1600x1200 "$tmp/xvfb.log" || { outcome=nowm; return; }
    "${windowManager[@]}" >"$tmp/wm.log" 2>&1 &
    wm=$!
    pids+=($wm)
    (cd "$data" && exec "$game") >"$tmp/game.log" 2>&1 &
    pid=$!
    pids+=($pid)
    if ! waitForWindow $pid; then
        outcome=hang
    elif [ "$firstState" != full ]; then
        outcome=$firstState
    fi
    running $wm || outcome=nowm
    if ! endWithEsc $pid; then
        [ "$outcome" = nowm ] || outcome=hang
        kill -9 $pid 2>/dev/null
    fi
    wait $pid
    local code=$?
    [ "$outcome" = ok ] && [ $code != 0 ] && outcome="exit $code"
    endProcesses
    pids=()
}

hangs=0
decorated=0
others=0
tries=0
attempts=0
while [ $tries -lt "$count" ] && [ $attempts -lt $((count * 2)) ]; do
    attempts=$((attempts + 1))
    tryStart
    [ "$outcome" = nowm ] && continue
    tries=$((tries + 1))
    case $outcome in
        ok) continue ;;
        hang) hangs=$((hangs + 1)) ;;
        decorated*) decorated=$((decorated + 1)) ;;
        *) others=$((others + 1)) ;;
    esac
    say "try $tries: $outcome"
    sed 's/^/  game: /' "$tmp/game.log" | head -5
done

say "$tries tries, $hangs hangs, $decorated shown decorated first"
[ "$tries" = "$count" ] || { say "FAILED: ${windowManager[0]} did not run in $((attempts - tries)) of $attempts tries"; exit 1; }
[ $hangs = 0 ] && [ $decorated = 0 ] && [ $others = 0 ] || { say "FAILED"; exit 1; }
say "passed"
