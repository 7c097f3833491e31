#!/bin/bash
# skeleton-bot on the intro level: the report's lines, and the script of its
# game replayed by skeleton-replay ending with the same life and robots.
#
# Usage: program_test.sh SKELETON_BOT SKELETON_REPLAY DATA_DIR WORK_DIR
set -u
bot=$1 replay=$2 data=$3 work=$4
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work"

out=$("$bot" --data "$data/levels/intro" --seeds 2 --script "$work/seed1.txt") || fail "exit code $?"
echo "$out"
[ "$(echo "$out" | wc -l)" = 3 ] || fail "expected two seed lines and the summary"
echo "$out" | head -1 | grep -qE '^seed 1: (won|lost|gave up) after [0-9]+ turns \([0-9]+:[0-9]{2}\), life -?[0-9]+, robots [0-9]+/3, two or more saw it for [0-9]+ turns$' ||
    fail "seed line: $(echo "$out" | head -1)"
echo "$out" | tail -1 | grep -qE '^bot: [0-2]/2 won without god mode; median life left -?[0-9]+; median turns [0-9]+$' ||
    fail "summary: $(echo "$out" | tail -1)"

# The level folder holds only test.bsp and gegner.dat; the replay needs a whole game folder.
mkdir -p "$work/game"
cp "$data"/levels/intro/test.bsp "$data"/levels/intro/gegner.dat "$work/game/"
cp "$data"/wall.bmp "$data"/Cour14.fnt "$data"/*.pcm "$work/game/"
"$replay" --data "$work/game" --trace "$work/trace.jsonl" "$work/seed1.txt" || fail "replay exit code $?"
life=$(echo "$out" | head -1 | sed -E 's/.*, life (-?[0-9]+),.*/\1/')
robots=$(echo "$out" | head -1 | sed -E 's/.*robots ([0-9]+)\/3.*/\1/')
last=$(tail -1 "$work/trace.jsonl")
echo "$last" | grep -q "\"life\":$life," || fail "replay ends with other life: $last"
echo "$last" | grep -q "\"robotsLeft\":$((3 - robots))," || fail "replay ends with other robots: $last"

"$bot" --data "$work/nothing" >/dev/null 2>"$work/err"; code=$?
[ $code = 66 ] || fail "missing level: exit code $code"
grep -q "test.bsp" "$work/err" || fail "missing level: $(cat "$work/err")"

[ $failures = 0 ]
