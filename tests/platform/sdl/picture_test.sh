#!/bin/bash
# What a player sees, under Xvfb on desktops of several sizes with openbox,
# and on bare ones that no window manager runs: a screenshot (xwd) of the
# window is the frame filling the largest 4:3 rectangle by the sharp fit
# (within the filter's rounding), black bars only on the long side, nothing
# cropped; with --integer-scale, the frame at the largest whole scale,
# pixel for pixel. In full screen, in a window after Alt+Enter, in that
# window resized to an odd size, and in full screen again after a second
# Alt+Enter; for each way the frame takes to the screen (drawn into the
# window; -nodirectdraw; SDL's renderer kept although it runs in software).
# A window is the largest multiple of 640x480 that fits the desktop with its
# decorations: 2x on 1920x1080, 1x on 1280x960 under openbox, where a title
# bar takes room; 2x on a bare 1280x960 one, which has none. Full screen
# without a window manager covers the whole desktop all the same. A line
# of the overlay shows in the window's corner, and the screenshot key's PNG
# is the frame without it.
#
# Usage: picture_test.sh PICTURE_PROGRAM FONT (the HUD font, in a data folder)
# With SKELETON_SHOTS set to a folder, the screenshots are kept there as PNGs.
# Exit code 77: skipped (no Xvfb, xdotool, xwd, openbox or wmctrl).
set -u

program=$1
font=$2

say() { echo "picture: $*"; }
failures=0
fail() { say "FAILED: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/../../support/xvfb_desktop.sh"
beginWindowTest Xvfb xdotool xprop xwininfo xwd openbox wmctrl
export XDG_CONFIG_HOME=$tmp/home/.config
cd "$(dirname "$font")"   # the overlay reads the font from the working folder, as in the game

# Starts Xvfb of the given size, with openbox unless "bare"; sets DISPLAY.
startDesktop() {
    local size=$1 kind=${2:-openbox}
    startXvfb $size "$tmp/xvfb-$size.log" || { say "Xvfb did not start"; exit 1; }
    withWm=0
    [ "$kind" = bare ] && return
    withWm=1
    startOpenbox "$tmp/openbox-$size.log" || { say "openbox did not start: $(cat "$tmp/openbox-$size.log")"; exit 1; }
}

# The window's picture against the frame; NAME labels the shot, the other
# words go to the comparison (--integer-scale, --note TEXT).
checkPicture() {
    local name=$1
    shift
    xwd -silent -id $window -out "$tmp/$name.xwd" || { fail "$name: xwd failed"; return; }
    [ -n "${SKELETON_SHOTS:-}" ] && "$program" png "$tmp/$name.xwd" "$SKELETON_SHOTS/$name.png"
    local result
    result=$("$program" compare "$tmp/$name.xwd" --font "$font" "$@") || { fail "$name: $result"; return; }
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

# Starts the program with the words; sets game, log and window.
startShow() {
    local label=$1
    shift
    log="$tmp/$label.log"
    "$program" show "$@" >"$log" 2>&1 &
    game=$!
    pids+=($game)
    waitFor "grep -q '^path' '$log'" || { fail "$label: no frames"; return 1; }
    window=$(findWindow)
    [ -n "$window" ] || { fail "$label: no window"; return 1; }
}

pressKey() {
    xdotool windowfocus --sync $window 2>/dev/null
    xdotool key "$1"
}

endShow() {
    local label=$1
    pressKey Escape
    waitFor "! kill -0 $game 2>/dev/null" || fail "$label: still running after Esc"
    wait $game 2>/dev/null
}

# One run: full screen, Alt+Enter to a window of the expected size, that
# window resized to an odd size (with a window manager), Alt+Enter back to
# full screen.
run() {
    local size=$1 windowSize=$2 label=$3
    shift 3
    [ $withWm = 1 ] || label=$label-bare
    startShow $label "$@" || return
    waitFor "fullScreen $size" || { fail "$label: not full screen: $(xwininfo -id $window | grep geometry)"; return; }
    sleep 0.3
    say "$label: $(sed -n 's/^path //p' "$log")"
    checkPicture "$label-$size-full-screen"

    pressKey alt+Return
    waitFor "grep -q '^mode 1' '$log'" || { fail "$label: Alt+Enter did not switch"; return; }
    waitFor "xdotool getwindowgeometry $window | grep -q 'Geometry: $windowSize'" ||
        fail "$label: window $(xdotool getwindowgeometry $window | grep Geometry), not $windowSize on $size"
    sleep 0.5   # decorations told, the window settled
    checkFits "$label-$size-window" ${size%x*} ${size#*x}
    checkPicture "$label-$size-window"

    if [ $withWm = 1 ]; then
        sleep 1.6   # past the time in which the window's size follows its decorations
        xdotool windowsize $window 1001 777
        waitFor "xdotool getwindowgeometry $window | grep -q 'Geometry: 1001x777'" ||
            fail "$label: not resized: $(xdotool getwindowgeometry $window | grep Geometry)"
        sleep 0.3
        checkPicture "$label-$size-window-1001x777"
    fi

    pressKey alt+Return
    waitFor "grep -q '^mode 0' '$log'" || { fail "$label: the second Alt+Enter did not switch"; return; }
    waitFor "fullScreen $size" || { fail "$label: not full screen again: $(xwininfo -id $window | grep geometry)"; return; }
    sleep 0.3
    checkPicture "$label-$size-full-screen-again"
    endShow $label
}

# Full screen only, with the words; the comparison gets them too.
runFullScreen() {
    local size=$1 label=$2
    shift 2
    startShow $label "$@" || return
    waitFor "fullScreen $size" || { fail "$label: not full screen"; return; }
    sleep 0.3
    checkPicture "$label-$size" $(grep -o -- --integer-scale <<<"$*")
    endShow $label
}

# A line of the overlay in the corner of the picture, on the screen only:
# F12's PNG is the frame.
runOverlay() {
    local size=$1 label=$2
    shift 2
    startShow $label --note "God mode on" "$@" || return
    waitFor "fullScreen $size" || { fail "$label: not full screen"; return; }
    sleep 0.3
    checkPicture "$label-$size-overlay" --note "God mode on"
    pressKey F12
    local shot
    waitFor "shot=\$(ls $HOME/Pictures/skeleton/*.png 2>/dev/null | head -1); [ -n \"\$shot\" ]" ||
        { fail "$label: F12 saved no PNG"; return; }
    sleep 0.2
    local result
    result=$("$program" frame "$shot") || fail "$label: $result"
    say "$label: $result"
    rm -f "$HOME"/Pictures/skeleton/*.png
    endShow $label
}

startDesktop 1920x1080
run 1920x1080 1280x960 window-surface
run 1920x1080 1280x960 nodirectdraw -nodirectdraw
run 1920x1080 1280x960 renderer --renderer
runOverlay 1920x1080 overlay-window-surface
runOverlay 1920x1080 overlay-renderer --renderer

startDesktop 1366x768
runFullScreen 1366x768 window-surface
runFullScreen 1366x768 renderer --renderer
runFullScreen 1366x768 integer-scale --integer-scale
runFullScreen 1366x768 integer-scale-renderer --renderer --integer-scale

startDesktop 1280x960
run 1280x960 640x480 window-surface

startDesktop 1111x777 bare
runFullScreen 1111x777 window-surface-bare
runFullScreen 1111x777 renderer-bare --renderer
startDesktop 1280x960 bare
run 1280x960 1280x960 window-surface
startDesktop 1920x1080 bare
run 1920x1080 1280x960 renderer --renderer

[ $failures = 0 ] || { say "$failures failed"; exit 1; }
say "passed"
