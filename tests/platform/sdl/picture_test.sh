#!/bin/bash
# What a player sees, under Xvfb on desktops of 1920x1080 and 1280x960 with
# openbox, and on bare ones that no window manager runs: a screenshot (xwd)
# of the window is the frame scaled by the whole factor, pixel for pixel, in
# full screen, in a window after Alt+Enter and in full screen again after a
# second one, for each way the frame takes to the screen (drawn into the
# window; -nodirectdraw; SDL's renderer kept although it runs in software).
# A window is the largest multiple of 640x480 that fits the desktop with its
# decorations: 2x on 1920x1080, 1x on 1280x960 under openbox, where a title
# bar takes room; 2x on a bare 1280x960 one, which has none. Full screen
# without a window manager covers the whole desktop all the same.
#
# Usage: picture_test.sh PICTURE_PROGRAM
# Exit code 77: skipped (no Xvfb, xdotool, xwd, openbox or wmctrl).
set -u

program=$1

say() { echo "picture: $*"; }
failures=0
fail() { say "FAILED: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/../../support/xvfb_desktop.sh"
requireTools Xvfb xdotool xprop xwininfo xwd openbox wmctrl

tmp=$(mktemp -d)
pids=()
trap cleanup EXIT

waitFor() {
    local i
    for i in $(seq 50); do eval "$1" && return 0; sleep 0.1; done
    return 1
}

# Starts Xvfb of the given size, with openbox unless "bare"; sets DISPLAY.
startDesktop() {
    local size=$1 kind=${2:-openbox}
    startXvfb $size "$tmp/xvfb-$size.log" || { say "Xvfb did not start"; exit 1; }
    export SDL_AUDIODRIVER=dummy
    unset SDL_VIDEODRIVER
    withWm=0
    [ "$kind" = bare ] && return
    withWm=1
    startOpenbox "$tmp/openbox-$size.log" || { say "openbox did not start: $(cat "$tmp/openbox-$size.log")"; exit 1; }
}

# The window's picture against the frame; NAME labels the shot.
checkPicture() {
    local name=$1
    xwd -silent -id $window -out "$tmp/$name.xwd" || { fail "$name: xwd failed"; return; }
    local result
    result=$("$program" compare "$tmp/$name.xwd") || { fail "$name: $result"; return; }
    say "$name: $result"
}

# The window with its decorations inside the desktop.
checkFits() {
    local name=$1 width=$2 height=$3
    local geometry extents x y w h left right top bottom
    geometry=$(xwininfo -id $window)
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$geometry")
    w=$(awk '/^  Width/ {print $2}' <<<"$geometry")
    h=$(awk '/^  Height/ {print $2}' <<<"$geometry")
    extents="0 0 0 0"
    [ $withWm = 1 ] && extents=$(xprop -id $window _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    if [ $((x - left)) -lt 0 ] || [ $((y - top)) -lt 0 ] ||
       [ $((x + w + right)) -gt $width ] || [ $((y + h + bottom)) -gt $height ]; then
        fail "$name: window ${w}x$h at $x,$y with decorations $extents leaves the ${width}x$height desktop"
    else
        say "$name: window ${w}x$h with decorations $extents fits the ${width}x$height desktop"
    fi
}

# Full screen as the window manager tells it; without one, the window
# covering the desktop.
fullScreen() {
    local size=$1
    if [ $withWm = 1 ]; then
        xprop -id $window _NET_WM_STATE | grep -q FULLSCREEN
    else
        xwininfo -id $window | grep -q -- "-geometry ${size}+0+0"
    fi
}

# One run: full screen, Alt+Enter to a window of the expected size, Alt+Enter
# back to full screen.
run() {
    local size=$1 windowSize=$2 label=$3
    shift 3
    [ $withWm = 1 ] || label=$label-bare
    local log="$tmp/$label.log"
    "$program" show "$@" >"$log" 2>&1 &
    local game=$!
    pids+=($game)
    waitFor "grep -q '^path' '$log'" || { fail "$label: no frames"; return; }
    window=$(findWindow)
    [ -n "$window" ] || { fail "$label: no window"; return; }
    waitFor "fullScreen $size" || { fail "$label: not full screen: $(xwininfo -id $window | grep geometry)"; return; }
    sleep 0.3
    say "$label: $(sed -n 's/^path //p' "$log")"
    checkPicture "$label-$size-full-screen"

    xdotool windowfocus --sync $window 2>/dev/null
    xdotool key alt+Return
    waitFor "grep -q '^mode 1' '$log'" || { fail "$label: Alt+Enter did not switch"; return; }
    waitFor "xdotool getwindowgeometry $window | grep -q 'Geometry: $windowSize'" ||
        fail "$label: window $(xdotool getwindowgeometry $window | grep Geometry), not $windowSize on $size"
    sleep 0.5   # decorations told, the window settled
    checkFits "$label-$size-window" ${size%x*} ${size#*x}
    checkPicture "$label-$size-window"

    xdotool windowfocus --sync $window 2>/dev/null
    xdotool key alt+Return
    waitFor "grep -q '^mode 0' '$log'" || { fail "$label: the second Alt+Enter did not switch"; return; }
    waitFor "fullScreen $size" || { fail "$label: not full screen again: $(xwininfo -id $window | grep geometry)"; return; }
    sleep 0.3
    checkPicture "$label-$size-full-screen-again"

    xdotool windowfocus --sync $window 2>/dev/null
    xdotool key Escape
    waitFor "! kill -0 $game 2>/dev/null" || fail "$label: still running after Esc"
    wait $game 2>/dev/null
}

startDesktop 1920x1080
run 1920x1080 1280x960 window-surface
run 1920x1080 1280x960 nodirectdraw -nodirectdraw
run 1920x1080 1280x960 renderer --renderer

startDesktop 1280x960
run 1280x960 640x480 window-surface

startDesktop 1280x960 bare
run 1280x960 1280x960 window-surface
startDesktop 1920x1080 bare
run 1920x1080 1280x960 renderer --renderer

[ $failures = 0 ] || { say "$failures failed"; exit 1; }
say "passed"
