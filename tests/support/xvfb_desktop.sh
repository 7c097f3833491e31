# Shared by the tests in real windows (sourced): the tools they need, the
# start of the test with its trap, a private Xvfb display, the game's window
# found and openbox started for sure on it, a program started and its window
# found, waiting for a condition or for a program's end, traces without the
# clock's keys, the logs shown, and the clean-up. The caller has say (its own
# way of printing a line); beginWindowTest gives it $tmp (its scratch
# folder) and $pids (the processes cleanup ends).

# Waits up to 5 s for the shell condition to hold; false when it never did.
waitFor() {
    local i
    for i in $(seq 50); do eval "$1" && return 0; sleep 0.1; done
    return 1
}

# Waits up to SECONDS for the process PID to end; false when it still runs.
waitForEnd() {
    local pid=$1 seconds=$2 i
    for i in $(seq $((seconds * 20))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    ! kill -0 "$pid" 2>/dev/null
}

# Every log in $tmp, each line under the name of its file: what a failed
# test shows.
showLogs() {
    local f
    for f in "$tmp"/*.log; do sed "s|^|  $(basename "$f"): |" "$f"; done
}

# A trace without fps and frame, which follow the real clock.
stateOnly() { sed -E 's/,"fps":-?[0-9]+,"frame":"[0-9a-f]{16}"//' "$1"; }

# True when two traces agree but for the clock's keys; otherwise prints the
# first lines of their difference.
sameStates() {
    cmp -s <(stateOnly "$1") <(stateOnly "$2") && return 0
    diff <(stateOnly "$1") <(stateOnly "$2") | head -4
    return 1
}

# Ends the test as skipped (exit code 77) when one of TOOLS is not installed.
requireTools() {
    local tool
    for tool in "$@"; do
        command -v $tool >/dev/null || { say "skipped: $tool is not installed"; exit 77; }
    done
}

# Ends the processes in $pids that still run, and waits for them. Only
# those the shell has not seen end: the number of one that has ended may be
# another program's by now (on a busy machine the numbers come round within
# seconds), and a kill would end that one.
endProcesses() {
    local pid running
    running=" $(jobs -rp | tr '\n' ' ') "
    for pid in "${pids[@]}"; do
        [[ $running == *" $pid "* ]] && kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}

# Ends the processes in $pids and removes $tmp; for trap cleanup EXIT.
cleanup() {
    endProcesses
    rm -rf "$tmp"
}

# The start of every test in real windows: skipped without one of TOOLS;
# $tmp made, $pids emptied, and the trap that ends those processes and
# removes $tmp however the test ends; then the test's own drivers, whatever
# the caller's environment says (SDL on the X display the test starts,
# sound on the dummy device), and a home of its own (its pictures folder
# and settings, never the user's).
beginWindowTest() {
    requireTools "$@"
    tmp=$(mktemp -d)
    pids=()
    trap cleanup EXIT
    unset SDL_VIDEODRIVER XDG_CONFIG_HOME XDG_PICTURES_DIR
    export SDL_AUDIODRIVER=dummy HOME=$tmp/home
    mkdir -p "$HOME"
}

# Starts Xvfb with a screen of SIZE (WIDTHxHEIGHT, 24 bits) and sets DISPLAY
# to it; LOG gets Xvfb's output. Xvfb picks a free display number itself and
# tells it through a pipe, so tests running side by side never race for one.
# Fails when it has not told one within 10 s.
startXvfb() {
    local size=$1 log=$2 display
    rm -f "$tmp/displayfd"
    mkfifo "$tmp/displayfd"
    Xvfb -displayfd 3 -screen 0 ${size}x24 -nolisten tcp -noreset 3>"$tmp/displayfd" >"$log" 2>&1 &
    pids+=($!)
    display=$(timeout 10 head -1 "$tmp/displayfd")
    [ -n "$display" ] || return 1
    export DISPLAY=:$display
}

# The id of the window titled skeleton, waiting up to 10 s for it. SDL may
# make the window anew while it opens its renderer, and a search while
# windows come and go can end early on an X error; so the id counts once two
# searches a moment apart find the same window, shown.
findWindow() {
    local i found last=
    for i in $(seq 50); do
        found=$(xdotool search --name '^skeleton$' 2>/dev/null | head -1)
        if [ -n "$found" ] && [ "$found" = "$last" ] && xwininfo -id "$found" 2>/dev/null | grep -q IsViewable; then
            echo "$found"
            return 0
        fi
        last=$found
        sleep 0.2
    done
    return 1
}

# Starts COMMAND... in FOLDER in the background, its output in LOG: $started
# is its process (in $pids too), $window its window. False when no window
# titled skeleton shows.
startWindowed() {
    local folder=$1 log=$2
    shift 2
    (cd "$folder" && exec "$@") >"$log" 2>&1 &
    started=$!
    pids+=($started)
    window=$(findWindow)
}

# Starts openbox and waits until it manages the display; one that could not
# connect (it gives up at once) is started again. Without this a test would
# go on without a window manager and see a window that never goes full
# screen. LOG gets openbox's output.
startOpenbox() {
    local log=$1 attempt i wm
    for attempt in 1 2 3; do
        openbox >>"$log" 2>&1 &
        wm=$!
        pids+=($wm)
        for i in $(seq 100); do
            wmctrl -m >/dev/null 2>&1 && return 0
            kill -0 $wm 2>/dev/null || break
            sleep 0.1
        done
        kill $wm 2>/dev/null
    done
    return 1
}
