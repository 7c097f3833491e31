#!/bin/bash
# skeleton-demo's command line without a display: help, version, usage
# errors, files that cannot be read or written, and an empty script. The
# error stream is no terminal here, so each refusal also tries its box: on
# SDL's dummy video driver that fails at once, whatever display is about.
set -u
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
demo=$1
data=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# expect CODE STREAM PATTERN ARGS...: the exit code and a line of the stream
# (PATTERN "nothing": the stream stays empty).
expect() {
    local code=$1 stream=$2 pattern=$3
    shift 3
    "$demo" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
    local got=$?
    local seen=1
    if [ "$pattern" = nothing ]; then [ -s "$tmp/$stream" ] && seen=0
    else grep -qE -- "$pattern" "$tmp/$stream" || seen=0; fi
    if [ $got != "$code" ] || [ $seen = 0 ]; then
        echo "FAILED: skeleton-demo $* gave $got (wanted $code and /$pattern/ on std$stream)"
        sed 's/^/  out: /' "$tmp/out"; sed 's/^/  err: /' "$tmp/err"
        failed=1
    fi
}

printf '3 up\nbogus line\n' >"$tmp/bad.txt"
printf '# nothing\n\n' >"$tmp/empty.txt"
expect 0 out '^skeleton-demo 1\.0\.0$' --version
expect 0 out '^    skeleton-demo --record FILE' --help
expect 64 err '^skeleton-demo: give --record FILE or --play FILE$'
expect 64 err '^usage: skeleton-demo --record FILE' --trace "$tmp/t.jsonl"
expect 64 err 'exclude each other' --record "$tmp/a.txt" --play "$tmp/bad.txt"
expect 64 err 'unknown option --fast' --play "$tmp/empty.txt" --fast
expect 64 err '--record needs a value' --record
expect 64 err "bad.txt:2: expected a turn count" --play "$tmp/bad.txt"
expect 66 err 'cannot read the script' --play "$tmp/missing.txt"
expect 73 err 'cannot create the recording' --record "$tmp/no/such/folder/game.txt"
expect 73 err 'cannot create the trace' --play "$tmp/empty.txt" --trace "$tmp/no/trace.jsonl"
expect 66 err 'cannot enter the data folder' --play "$tmp/empty.txt" --data "$tmp/none"
expect 64 err '^skeleton-demo: --force goes with --play$' --record "$tmp/a.txt" --force
# A recording of another level than the one given is refused before any window opens.
printf '# level intro\n# sha256 test.bsp %064d\n10 up\n' 0 >"$tmp/other.skrec"
expect 64 err "other.skrec was recorded on intro \(test.bsp 000000000000\.\.\.\), not on .*; give --data" \
    --play "$tmp/other.skrec" --data "$data"
expect 0 out nothing --play "$tmp/empty.txt"
expect 0 err nothing --play "$tmp/empty.txt"
[ -e "$tmp/a.txt" ] && { echo "FAILED: a refused command line created its recording"; failed=1; }
[ $failed = 0 ] && echo "demo cli: passed"
exit $failed
