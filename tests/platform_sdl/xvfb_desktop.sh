# Shared by the tests in real windows (sourced): the game's window found,
# and openbox started for sure, on the display in DISPLAY. The caller has
# $pids, the processes its clean-up ends.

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
