#!/bin/bash
# Runs one way the game ends, COUNT times, on the real program under a
# private Xvfb display (openbox as window manager) with SDL's dummy audio
# driver, and checks that every try ends with that way's exit code and
# message. "Fatal Error!" boxes are dismissed with Enter, as a player would.
#
# Usage: fatal_paths.sh WAY COUNT GAME FATAL_PROGRAM DATA
#   WAY: texture font level short-level robots bad-robots esc window-close
#        wall-pieces coverage-spans draw-links memory
# Prints "WAY: COUNT tries, exit codes: CODE xN ..." and fails when any try
# ended otherwise. Exit code 77: skipped (no Xvfb, xdotool or openbox).
set -u

way=$1
count=$2
game=$3
fatalProgram=$4
data=$5

say() { echo "ends: $*"; }
fail() { say "FAILED: $*"; exit 1; }

# beginWindowTest, startXvfb and startOpenbox
source "$(dirname "$0")/../../support/xvfb_desktop.sh"

# What each way breaks, what it runs, how it is ended, and what it must give.
program=$game
arguments=()
action=none        # none | box (dismiss "Fatal Error!") | esc | close
case $way in
    texture)        break_file() { echo junk >wall.bmp; }; action=box;  code=1; message='wall.bmp: not a Windows BMP file' ;;
    font)           break_file() { rm Cour14.fnt; };        action=box;  code=1; message='Unable to find font!' ;;
    level)          break_file() { rm test.bsp; };                       code=1; message='Could not open BSP-File' ;;
    short-level)    break_file() { head -1 test.bsp >short && mv short test.bsp; }
                                                                         code=1; message='Error reading file' ;;
    robots)         break_file() { rm gegner.dat; };                     code=3; message='Could not open gegner.dat' ;;
    bad-robots)     break_file() { echo x >gegner.dat; };                code=3; message='gegner.dat:1: not a number' ;;
    esc)            break_file() { :; };                    action=esc;  code=0; message='' ;;
    window-close)   break_file() { :; };                    action=close; code=0; message='' ;;
    wall-pieces)    break_file() { :; }; program=$fatalProgram; arguments=($way); code=2; message='' ;;
    coverage-spans) break_file() { :; }; program=$fatalProgram; arguments=($way); code=3; message='' ;;
    draw-links)     break_file() { :; }; program=$fatalProgram; arguments=($way); code=4; message='' ;;
    memory)         break_file() { :; }; program=$fatalProgram; arguments=($way); code=1; message='Out of memory' ;;
    *) echo "unknown way: $way" >&2; exit 64 ;;
esac

beginWindowTest Xvfb xdotool xwininfo xprop openbox wmctrl

mkdir "$tmp/data"
cp "$data"/test.bsp "$data"/gegner.dat "$data"/wall.bmp "$data"/Cour14.fnt "$data"/*.pcm "$tmp/data/"
(cd "$tmp/data" && break_file) || fail "could not prepare the data folder"

startXvfb 1600x1200 "$tmp/xvfb.log" || fail "Xvfb did not start"
# Under the sanitizers a refused allocation must reach the game's own
# out-of-memory handler instead of stopping the program.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1
startOpenbox "$tmp/openbox.log" || fail "openbox did not start: $(cat "$tmp/openbox.log")"

# The id of the shown window titled exactly $1: the game's through xdotool,
# which sees only mapped windows with --onlyvisible (SDL makes hidden ones
# too); a message box's through xwininfo, since xdotool cannot match the
# UTF-8 titles SDL gives them.
windowTitled() {
    if [ "$1" = skeleton ]; then
        xdotool search --onlyvisible --name '^skeleton$' 2>/dev/null | head -1
    else
        xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" 'index($0, " " t " ") {print $1; exit}'
    fi
}
running() { kill -0 "$1" 2>/dev/null; }
fullScreen() { [ -n "$1" ] && xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN; }

# Waits up to 10 s for a window with the title while the program runs.
waitForWindow() {
    local id _
    for _ in $(seq 500); do
        id=$(windowTitled "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        running "$2" || return 1
        sleep 0.02
    done
    return 1
}

# Waits up to 10 s for the game's window in full screen, where it starts,
# and sets $window. (SDL may replace its first window when it sets up the
# renderer, so the one to use is the one that went full screen.)
waitForGame() {
    local _
    for _ in $(seq 200); do
        window=$(windowTitled skeleton)
        [ -n "$window" ] && fullScreen "$window" && return 0
        running "$1" || return 1
        sleep 0.05
    done
    return 1
}

# Presses a key in a window until the window is gone.
pressUntilGone() {
    local _
    for _ in $(seq 100); do
        [ -z "$(windowTitled "$2")" ] && return 0
        xdotool windowfocus "$3" 2>/dev/null
        xdotool key "$1" 2>/dev/null
        sleep 0.05
    done
    return 1
}

endTry() {
    local pid=$1 window box
    case $action in
        box)
            box=$(waitForWindow 'Fatal Error!' "$pid") || return 0
            pressUntilGone Return 'Fatal Error!' "$box" || return 1 ;;
        esc)
            waitForGame "$pid" || return 0
            for _ in $(seq 20); do
                window=$(windowTitled skeleton)
                [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
                xdotool key Escape
                for _ in $(seq 25); do running "$pid" || return 0; sleep 0.02; done
            done ;;
        close)
            # Closing asks only in window mode: from full screen, where the
            # game starts, Alt+Enter, then the close request at once, again
            # until the box asks (a slow build may see the window manager's
            # maximise echo late and go back to full screen).
            waitForGame "$pid" || return 0
            box=
            for _ in $(seq 100); do
                box=$(windowTitled 'Confirm Exit')
                [ -n "$box" ] && break
                running "$pid" || return 0
                window=$(windowTitled skeleton)
                [ -n "$window" ] || { sleep 0.1; continue; }
                if fullScreen "$window"; then
                    xdotool windowfocus "$window" 2>/dev/null
                    xdotool key alt+Return
                    for _ in $(seq 60); do fullScreen "$window" || break; sleep 0.05; done
                fi
                fullScreen "$window" || wmctrl -i -c "$window"
                sleep 0.1
            done
            [ -n "$box" ] || return 1
            pressUntilGone Return 'Confirm Exit' "$box" || return 1 ;;
    esac
    return 0
}

declare -A codes
bad=0
for try in $(seq "$count"); do
    log=$tmp/try.log
    (cd "$tmp/data" && exec "$program" "${arguments[@]}") >"$log" 2>&1 &
    pid=$!
    if ! endTry $pid; then
        say "try $try: the window did not go away; windows:"
        wmctrl -l 2>&1 | sed 's/^/  /'
        w=$(windowTitled skeleton); [ -n "$w" ] && xprop -id $w _NET_WM_STATE | sed 's/^/  /'
        sed 's/^/  program: /' "$log"
        [ -n "${FATAL_DEBUG:-}" ] && gdb -p $pid -batch -ex 'thread 1' -ex bt 2>&1 | grep -E '^#' | head -30
    fi
    for _ in $(seq 500); do running $pid || break; sleep 0.02; done
    if running $pid; then
        say "try $try: still running 10 s after its end"
        kill -9 $pid 2>/dev/null
    fi
    wait $pid
    got=$?
    codes[$got]=$(( ${codes[$got]:-0} + 1 ))
    if [ $got != "$code" ] || { [ -n "$message" ] && ! grep -qF -- "$message" "$log"; }; then
        bad=$((bad + 1))
        say "try $try: exit code $got"
        sed 's/^/  program: /' "$log" | head -5
    fi
done

summary="$way: $count tries, exit codes:"
for got in $(printf '%s\n' "${!codes[@]}" | sort -n); do summary="$summary $got x${codes[$got]}"; done
say "$summary"
[ $bad = 0 ] || fail "$bad of $count tries did not end with exit code $code${message:+ and \"$message\"}"
say "passed"
