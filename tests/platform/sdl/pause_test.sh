#!/bin/bash
# Pause in real windows: a private Xvfb desktop of 1366x768 with openbox,
# keys from xdotool, SDL's dummy audio, a home folder of its own.
#
# A game recorded with skeleton-demo is paused with P while a key is held:
# the window then shows the same picture however long one waits (nothing
# moves, the frame rate on the HUD included), which is the frame F12 saves
# with "Paused" over it in the corner, by the sharp fit, while F12's PNG is
# the frame alone; the screenshot's line joins the overlay. Esc ends a
# pause and the game. The recording holds no trace of the pauses and
# replays headless to the live trace (every key but fps and frame); played
# back with a pause of its own it gives the same trace again, the pause
# showing over the playback marker. Last, the game started with --window
# opens in a window.
#
# Usage: pause_test.sh DEMO GAME REPLAY PICTURE_PROGRAM DATA
# With SKELETON_SHOTS set to a folder, the screenshots are kept there as PNGs.
# Exit code 77: skipped.
set -u

demo=$(realpath "$1")
game=$(realpath "$2")
replay=$(realpath "$3")
picture=$(realpath "$4")
data=$(realpath "$5")

say() { echo "pause: $*"; }
fail() { say "FAILED: $*"; showLogs; exit 1; }

source "$(dirname "$0")/../../support/xvfb_desktop.sh"
beginWindowTest Xvfb xdotool xprop xwd openbox wmctrl
startXvfb 1366x768 "$tmp/xvfb.out" || fail "Xvfb did not start"
startOpenbox "$tmp/openbox.out" || fail "openbox did not start"

fullScreen() { xprop -id $window _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
shoot() {
    xwd -silent -id $window -out "$tmp/$1.xwd" || fail "xwd failed"
    [ -n "${SKELETON_SHOTS:-}" ] && "$picture" png "$tmp/$1.xwd" "$SKELETON_SHOTS/$1.png"
}
# The window's picture against a screenshot PNG with the overlay's lines.
checkAgainst() {
    local name=$1 frame=$2 result
    shift 2
    result=$("$picture" compare "$tmp/$name.xwd" --frame "$frame" --font "$data/Cour14.fnt" "$@") ||
        fail "$name: $result"
    say "$name: $result"
}
ended() {
    local pid=$1 what=$2
    waitForEnd $pid 5 || fail "$what still runs 5 s after Esc"
    wait $pid
}

# --- A recorded game, paused ----------------------------------------------------------------
startWindowed "$data" "$tmp/record.log" "$demo" --record "$tmp/game.txt" --trace "$tmp/live.jsonl" ||
    fail "no window titled skeleton while recording"
rec=$started
waitFor fullScreen || fail "the game is not in full screen"
xdotool windowfocus --sync $window 2>/dev/null
sleep 0.5
xdotool keydown Up
sleep 0.5
xdotool key p
sleep 0.5
shoot paused-first
sleep 0.7
shoot paused-later
cmp -s "$tmp/paused-first.xwd" "$tmp/paused-later.xwd" || fail "the picture changed while paused"
say "paused: the picture stands still"
xdotool key F12
waitFor 'grep -q "\.png$" "$tmp/record.log"' || fail "F12 while paused printed no path"
png=$(grep '\.png$' "$tmp/record.log" | head -1)
sleep 0.3
shoot paused-screenshot
checkAgainst paused-first "$png" --note Paused
checkAgainst paused-screenshot "$png" --note Paused --note "Screenshot saved: $png"
xdotool key p
sleep 0.4
xdotool key g
xdotool keydown Left; sleep 0.3; xdotool keyup Left
xdotool keyup Up
xdotool keydown space; sleep 0.2; xdotool keyup space
xdotool key Pause
sleep 0.3
xdotool key c   # does nothing while paused
xdotool key Escape
ended $rec "the paused game"
[ $? = 0 ] || fail "the recording ended with another code than 0"
grep -q -- '+c' "$tmp/game.txt" && fail "c while paused reached the game: $(cat "$tmp/game.txt")"
tail -1 "$tmp/game.txt" | grep -q '+esc$' || fail "Esc while paused did not end the game as its last turn"
turns=$(wc -l <"$tmp/live.jsonl")
say "recorded $turns turns with two pauses"

"$replay" --data "$data" --trace "$tmp/replay.jsonl" "$tmp/game.txt" || fail "skeleton-replay failed"
differences=$(sameStates "$tmp/live.jsonl" "$tmp/replay.jsonl") || fail "the replay differs from the paused game: $differences"
say "skeleton-replay: the same $turns turns"

# --- Its playback, paused ----------------------------------------------------------------------
startWindowed "$data" "$tmp/play.log" "$demo" --play "$tmp/game.txt" --trace "$tmp/play.jsonl" ||
    fail "no window titled skeleton while playing"
play=$started
xdotool windowfocus --sync $window 2>/dev/null
sleep 0.5
xdotool key p
sleep 0.4
shoot playback-paused
sleep 0.6
shoot playback-paused-later
cmp -s "$tmp/playback-paused.xwd" "$tmp/playback-paused-later.xwd" || fail "the playback moved while paused"
xdotool key p
limit=$(( turns / 60 + 15 ))
waitForEnd $play $limit || fail "the playback did not end by itself within $limit s"
wait $play || fail "the playback ended with another code than 0"
differences=$(sameStates "$tmp/live.jsonl" "$tmp/play.jsonl") || fail "the paused playback differs from the game: $differences"
say "playback paused: the same $turns turns"

# --- The game in a window ------------------------------------------------------------------------
startWindowed "$data" "$tmp/window.log" "$game" --window || fail "no window titled skeleton for --window"
run=$started
sleep 0.5
fullScreen && fail "--window started in full screen"
say "--window: $(xdotool getwindowgeometry $window | grep Geometry | sed 's/^ *//')"
xdotool windowfocus --sync $window 2>/dev/null
xdotool key Escape
ended $run "the game in a window"
say "passed"
