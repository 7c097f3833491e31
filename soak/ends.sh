#!/bin/bash
# Every way the game ends, COUNT times each (default 200), on the real
# program under Xvfb with dummy audio, through the same script as the
# reliability.ends.* tests (which try each way 10 times). Prints one line
# per way with the exit codes seen; exit 1 when any try ended otherwise.
#
#   soak/ends.sh [COUNT] [JOBS]     (after ./test has built build/)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-200}
jobs=${2:-4}
build=$root/build
ways="texture font level short-level robots bad-robots esc window-close
      wall-pieces coverage-spans draw-links memory"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
start=$(date +%s)
for way in $ways; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.5; done
    bash "$root/tests/system/reliability/fatal_paths.sh" "$way" "$count" "$build/src/shell/skeleton" \
        "$build/tests/system/reliability/reliability_fatal_program" "$root/data" >"$out/$way.log" 2>&1 &
done
wait
failed=0
for way in $ways; do
    grep -h "^ends: $way: " "$out/$way.log" || { echo "$way: no summary"; tail -5 "$out/$way.log"; }
    grep -q '^ends: passed' "$out/$way.log" || { failed=1; grep -h 'try .*exit code' "$out/$way.log" | head -5; }
done
echo "$(( $(date +%s) - start )) s in all"
exit $failed
