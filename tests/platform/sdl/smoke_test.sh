#!/bin/bash
# Smoke test of a program on the SDL platform in real windows: a private
# Xvfb display (with openbox as window manager when installed), driven by
# xdotool and wmctrl. Checks the title, Alt+Enter and the maximise button,
# suspend without CPU use, the Confirm Exit box and Esc ending with code 0.
#
# Usage: smoke_test.sh smoke|game PROGRAM WORKDIR [REQUIRED_FILE]
# The smoke program prints a line per handler call ("mode N", "suspend N"),
# which is checked too; of the game only what the window shows. Exit code
# 77: skipped (REQUIRED_FILE missing in WORKDIR, or no Xvfb or xdotool).
set -u

kind=$1
program=$2
workdir=$3
required=${4:-}
skip=77

say() { echo "smoke: $*"; }
fail() { say "FAILED: $*"; [ -f "${log:-}" ] && sed 's/^/  program: /' "$log"; exit 1; }

if [ -n "$required" ] && [ ! -e "$workdir/$required" ]; then
    say "skipped: $workdir/$required does not exist yet"
    exit $skip
fi
source "$(dirname "$0")/../../support/xvfb_desktop.sh"
withWm=0
command -v openbox >/dev/null && command -v wmctrl >/dev/null && withWm=1

beginWindowTest Xvfb xdotool xprop xwininfo
log=$tmp/program.log
startXvfb 1600x1200 "$tmp/xvfb.log" || fail "Xvfb did not start"
xwininfo -root >/dev/null 2>&1 || fail "Xvfb did not start"
if [ $withWm = 1 ]; then
    startOpenbox "$tmp/openbox.log" || fail "openbox did not start: $(cat "$tmp/openbox.log")"
fi

(cd "$workdir" && exec "$program") >"$log" 2>&1 &
game=$!
pids+=($game)

# Waits up to 5 s for a condition (a shell command).
alive() { kill -0 $game 2>/dev/null; }
logged() { grep -qx "$1" "$log"; }
fullScreen() { xprop -id $window _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
cpuTicks() { awk '{print $14 + $15}' /proc/$game/stat; }

window=$(findWindow)
[ -n "$window" ] || fail "no window titled skeleton"
xprop -id $window _NET_WM_NAME | grep -q '= "skeleton"$' || fail "window title: $(xprop -id $window _NET_WM_NAME)"
say "window $window titled skeleton"
smoke=0; [ "$kind" = smoke ] && smoke=1

if [ $withWm = 1 ]; then
    waitFor fullScreen || fail "the game did not start in full screen"
fi
xdotool windowfocus --sync $window 2>/dev/null

# Alt+Enter: to a window, at the largest multiple of 640x480 that fits.
xdotool key alt+Return
[ $smoke = 1 ] && { waitFor 'logged "mode 1"' || fail "no mode switch after Alt+Enter"; }
if [ $withWm = 1 ]; then
    waitFor '! fullScreen' || fail "Alt+Enter did not leave full screen"
    waitFor 'xdotool getwindowgeometry $window | grep -q "Geometry: 1280x960"' ||
        fail "window size: $(xdotool getwindowgeometry $window | grep Geometry)"
    say "Alt+Enter: window of 1280x960"

    # The maximise button: back to full screen.
    sleep 0.6
    wmctrl -i -r $window -b add,maximized_vert,maximized_horz
    waitFor fullScreen || fail "maximising did not switch to full screen"
    [ $smoke = 1 ] && { waitFor 'logged "mode 0"' || fail "no mode switch after maximising"; }
    say "maximise: full screen"

    # Minimised in full screen: suspended, without using the CPU.
    xdotool windowminimize --sync $window
    [ $smoke = 1 ] && { waitFor 'logged "suspend 1"' || fail "no suspend when minimised"; }
    sleep 0.3
    before=$(cpuTicks); sleep 1; after=$(cpuTicks)
    say "suspended: $((after - before)) CPU ticks in 1 s"
    [ $((after - before)) -lt 25 ] || fail "the suspended game keeps the CPU busy"
    xdotool windowactivate --sync $window 2>/dev/null || wmctrl -i -a $window
    [ $smoke = 1 ] && { waitFor 'logged "suspend 2"' || fail "no return from suspend"; }
    alive || fail "ended while suspended"

    # In a window, closing asks first; No keeps the game running.
    xdotool windowfocus --sync $window 2>/dev/null
    xdotool key alt+Return
    waitFor '! fullScreen' || fail "Alt+Enter did not leave full screen the second time"
    sleep 0.3
    wmctrl -i -c $window
    box=
    waitFor 'box=$(wmctrl -l | awk "/ Confirm Exit\$/ {print \$1}"); [ -n "$box" ]' ||
        fail "no Confirm Exit box"
    xprop -id $box _NET_WM_NAME | grep -q '"Confirm Exit"' || fail "box title"
    xdotool key --window $box Escape
    waitFor '! wmctrl -l | grep -q " Confirm Exit$"' || fail "the box did not close on No"
    sleep 0.3
    alive || fail "No ended the game"
    say "close request: Confirm Exit asked, No kept the game"
fi

# Esc ends the loop; the program ends with code 0.
alive || fail "the program ended early"
xdotool windowfocus --sync $window 2>/dev/null
start=$(date +%s%N)
xdotool key Escape
for _ in $(seq 100); do alive || break; sleep 0.02; done
alive && fail "still running 2 s after Esc"
wait $game
code=$?
say "Esc: ended after $(( ($(date +%s%N) - start) / 1000000 )) ms with code $code"
[ $code = 0 ] || fail "exit code $code"
grep '^pacing' "$log" | sed 's/^/smoke: /'
echo "smoke: passed"
