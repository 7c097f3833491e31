#!/bin/bash
# skeleton-demo and the screenshot key in real windows: a private Xvfb
# display (with openbox when installed), keys from xdotool, SDL's dummy
# audio, and a home folder of its own so no picture lands in the real one.
#
# A game played with g, t, c, walking, turning, fire, F12 and Alt+Enter is
# recorded; the recording replays headless to the live trace (every key but
# fps and frame), plays back in a window to the same trace (the viewer's
# Alt+Enter changing nothing) and ends by itself; the picture is a 640x480
# palette PNG in ~/Pictures/skeleton/. Then F12 in the game itself, into the
# folder user-dirs.dirs names, and into a folder that cannot be made. A
# refused recording's box, when no terminal sees the error stream.
#
# Usage: demo_smoke.sh DEMO GAME REPLAY DATA LAUNCHER    Exit code 77: skipped.
set -u

demo=$(realpath "$1")
game=$(realpath "$2")
replay=$(realpath "$3")
data=$(realpath "$4")
launcher=$(realpath "$5")

say() { echo "demo smoke: $*"; }
fail() { say "FAILED: $*"; showLogs; exit 1; }

source "$(dirname "$0")/../../support/xvfb_desktop.sh"

beginWindowTest Xvfb xdotool xprop xwininfo script
startXvfb 1600x1200 "$tmp/xvfb.out" || fail "Xvfb did not start"
withWm=0
if command -v openbox >/dev/null && command -v wmctrl >/dev/null; then
    withWm=1
    startOpenbox "$tmp/openbox.out" || fail "openbox did not start"
fi

# "WIDTHxHEIGHT depth colourtype" from a PNG's IHDR.
pngHeader() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h} $(od -An -tu1 -j24 -N2 "$1" | awk '{print $1, $2}')"
}

# --- Record a game played with real key presses ------------------------------------
startWindowed "$data" "$tmp/record.log" "$demo" --record "$tmp/game.txt" --trace "$tmp/live.jsonl" ||
    fail "no window titled skeleton while recording"
rec=$started
xdotool windowfocus --sync $window 2>/dev/null
sleep 0.3
xdotool key g
xdotool keydown Up; sleep 0.5
xdotool key t
xdotool keydown Left; sleep 0.3; xdotool keyup Left
xdotool key c
xdotool keydown space; sleep 0.3; xdotool keyup space
xdotool keyup Up
xdotool key F12
sleep 0.3
# c and Alt+Enter at once, most often in one turn: the live game must apply
# them in the order a replay does (the switch, then the press).
xdotool key --delay 0 c alt+Return
sleep 0.3
xdotool keydown Right; sleep 0.2; xdotool keyup Right
xdotool key Escape
waitForEnd $rec 5 || fail "the recording game still runs 5 s after Esc"
wait $rec
code=$?
[ $code = 0 ] || fail "recording ended with code $code"
turns=$(wc -l <"$tmp/live.jsonl")
say "recorded $turns turns in $(grep -vc '^#' "$tmp/game.txt") lines"
for token in '+g' '+t' '+c' ' up' ' left' ' fire' ' right' '+altenter' '+esc'; do
    grep -q -- "$token" "$tmp/game.txt" || fail "the recording lacks $token: $(cat "$tmp/game.txt")"
done
tail -1 "$tmp/game.txt" | grep -q '+esc$' || fail "the recording does not end with Esc"

shot=$(grep '\.png$' "$tmp/record.log" | head -1)
case $shot in "$HOME/Pictures/skeleton/skeleton-"*) ;; *) fail "F12 printed no path in ~/Pictures/skeleton: $shot" ;; esac
[ -f "$shot" ] || fail "no picture at $shot"
[ "$(pngHeader "$shot")" = "640x480 8 3" ] || fail "the picture is $(pngHeader "$shot")"
say "F12 while recording: $shot, a 640x480 palette PNG"

# --- Replay headless ---------------------------------------------------------------------
"$replay" --data "$data" --trace "$tmp/replay.jsonl" "$tmp/game.txt" || fail "skeleton-replay failed"
differences=$(sameStates "$tmp/live.jsonl" "$tmp/replay.jsonl") || fail "the replay differs from the live game: $differences"
say "skeleton-replay: the same $turns turns"

# --- Play back in a window -------------------------------------------------------------------
start=$(date +%s%N)
startWindowed "$data" "$tmp/play.log" "$demo" --play "$tmp/game.txt" --trace "$tmp/play.jsonl" ||
    fail "no window titled skeleton while playing"
play=$started
fullScreen() { xprop -id $window _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }
waitFor '! fullScreen' || fail "the playback is not in a window"
# The viewer's own Alt+Enter changes the display, not the game shown.
xdotool windowfocus --sync $window 2>/dev/null
xdotool key alt+Return
if [ $withWm = 1 ]; then
    waitFor fullScreen ||
        fail "Alt+Enter during the playback did not switch to full screen"
fi
limit=$(( turns / 60 + 15 ))
waitForEnd $play $limit || fail "the playback did not end by itself within $limit s"
wait $play
code=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ $code = 0 ] || fail "playback ended with code $code"
differences=$(sameStates "$tmp/live.jsonl" "$tmp/play.jsonl") || fail "the playback differs from the live game: $differences"
say "playback: the same $turns turns, ended by itself after $ms ms with code 0"

# --- The viewer's keys, the recording started from another folder --------------------------
# The recording names its level (bastion, the clone's data), so it plays
# from / too; 5 jumps halfway, End to the last turn, which ends the show.
grep -q '^# level bastion$' "$tmp/game.txt" || fail "the recording does not name its level: $(head -5 "$tmp/game.txt")"
startWindowed / "$tmp/keys.log" "$demo" --play "$tmp/game.txt" --trace "$tmp/keys.jsonl" ||
    fail "no window titled skeleton while playing from /"
keys=$started
xdotool windowfocus --sync $window 2>/dev/null
waitFor '[ -s "$tmp/keys.jsonl" ]' || fail "the playback from / shows nothing"
xdotool key 5
shownTurns() { sed -n 's/^{"turn":\([0-9]*\),.*/\1/p' "$tmp/keys.jsonl"; }
waitFor '[ "$(shownTurns | tail -1)" -gt $((turns / 2)) ]' ||
    fail "5 did not jump halfway: $(tail -1 "$tmp/keys.jsonl")"
xdotool key End
waitForEnd $keys 10 || fail "End did not end the show"
wait $keys
code=$?
[ $code = 0 ] || fail "the playback from / ended with code $code: $(cat "$tmp/keys.log")"
shown=$(shownTurns)
[ "$(tail -1 <<<"$shown")" = "$turns" ] || fail "End did not show the last turn: $(tail -1 "$tmp/keys.jsonl")"
[ "$(wc -l <<<"$shown")" -lt "$turns" ] || fail "no turn was jumped over"
while read -r turn; do
    [ "$(stateOnly "$tmp/keys.jsonl" | grep "^{\"turn\":$turn,")" = "$(stateOnly "$tmp/live.jsonl" | sed -n "${turn}p")" ] ||
        fail "turn $turn after a jump is not the live game's"
done <<<"$shown"
say "viewer's keys: $(wc -l <<<"$shown") of $turns turns shown, each the live game's"

# --- A refusal nobody would see on the error stream, in a box -------------------------------
# Opened from a file manager (the desktop entry runs skeleton --play FILE),
# the program's error stream goes to a log: a recording of another level is
# refused in a box too, with the same text, and Enter (or the window
# manager's close) closes it. Started from a terminal, the stream alone
# says it. Each row: the starter, and the way the box is closed.
printf '# level intro\n# sha256 test.bsp %064d\n10 up\n' 0 >"$tmp/other.skrec"
# xdotool cannot match the UTF-8 titles SDL gives its boxes; xwininfo can.
refusalBox() { xwininfo -root -tree 2>/dev/null | awk '/ "The recording cannot be played": / {print $1; exit}'; }
closeBox() {
    if [ "$1" = close ]; then
        wmctrl -c "The recording cannot be played" 2>/dev/null
    else
        xdotool windowfocus "$2" 2>/dev/null
        xdotool key Return 2>/dev/null
    fi
}
closings=(enter enter)
[ $withWm = 1 ] && closings=(enter close)
fromDemo=("$demo" --play "$tmp/other.skrec" --data "$data")
fromLauncher=("$launcher" --play "$tmp/other.skrec")
for i in 0 1; do
    if [ $i = 0 ]; then name=skeleton-demo command=("${fromDemo[@]}"); else name=skeleton command=("${fromLauncher[@]}"); fi
    closing=${closings[i]}
    (cd / && exec "${command[@]}") >"$tmp/refused.out" 2>"$tmp/refused.log" &
    refused=$!
    pids+=($refused)
    waitFor '[ -n "$(refusalBox)" ]' || fail "$name: no box for the refused recording: $(cat "$tmp/refused.log")"
    box=$(refusalBox)
    for _ in $(seq 50); do
        kill -0 $refused 2>/dev/null || break
        closeBox $closing $box
        sleep 0.1
    done
    kill -0 $refused 2>/dev/null && fail "$name: $closing did not close the refusal's box"
    wait $refused
    code=$?
    [ $code = 64 ] || fail "$name: the refused recording ended with code $code"
    grep -q "^skeleton-demo: $tmp/other.skrec was recorded on intro" "$tmp/refused.log" ||
        fail "$name: the refusal is not on the error stream: $(cat "$tmp/refused.log")"
    timeout 10 script -qec "cd / && exec $(printf '%q ' "${command[@]}")" /dev/null >"$tmp/terminal.log"
    code=$?
    [ $code = 64 ] || fail "$name: refused on a terminal with code $code (124: it waited on a box)"
    grep -q "was recorded on intro" "$tmp/terminal.log" || fail "$name: the terminal was not told: $(cat "$tmp/terminal.log")"
    [ -z "$(refusalBox)" ] || fail "$name: a box on a terminal"
    say "a refused recording from $name: a box with its text when no terminal sees the error stream, closed by $closing, code 64"
done

# --- F12 in the game, into the folder user-dirs.dirs names -----------------------------------
mkdir -p "$HOME/.config"
echo 'XDG_PICTURES_DIR="$HOME/My Shots"' >"$HOME/.config/user-dirs.dirs"
(cd "$data" && exec "$game") >"$tmp/game.log" 2>"$tmp/game-errors.log" &
run=$!
pids+=($run)
window=$(findWindow)
[ -n "$window" ] || fail "no window titled skeleton for the game"
xdotool windowfocus --sync $window 2>/dev/null
sleep 0.3
xdotool key F12
waitFor 'grep -q "\.png$" "$tmp/game.log"' || fail "F12 in the game printed no path"
shot=$(grep '\.png$' "$tmp/game.log" | head -1)
case $shot in "$HOME/My Shots/skeleton/skeleton-"*-1.png) ;; *) fail "the game's picture went to $shot" ;; esac
[ "$(pngHeader "$shot")" = "640x480 8 3" ] || fail "the game's picture is $(pngHeader "$shot")"
say "F12 in the game: $shot"

# A file where the folder should be: one line on the error stream, the game plays on.
rm -rf "$HOME/My Shots/skeleton"
echo "in the way" >"$HOME/My Shots/skeleton"
xdotool key F12
waitFor '[ -s "$tmp/game-errors.log" ]' || fail "an unwritable folder gave no message"
sleep 0.3
[ "$(wc -l <"$tmp/game-errors.log")" = 1 ] || fail "an unwritable folder gave more than one line"
kill -0 $run 2>/dev/null || fail "the game ended after a failed picture"
say "unwritable folder: $(cat "$tmp/game-errors.log")"
xdotool key Escape
waitForEnd $run 5 || fail "the game still runs 5 s after Esc"
wait $run
code=$?
[ $code = 0 ] || fail "the game ended with code $code"
echo "demo smoke: passed"
