#!/bin/bash
# Every shipped level comes with a recording of the fair-play bot winning
# it (data/levels/rec/NAME.skrec, tools/bot-recordings): its header names
# the level and the SHA-256 of the level's files as sha256sum gives them,
# and skeleton-replay, run from a folder of nothing without --data, finds
# the level by itself and plays the game to the winning banner.
#
# Usage: recordings_test.sh SKELETON_REPLAY DATA_DIR WORK_DIR
set -u
replay=$1 data=$2 work=$3
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
rm -rf "$work" && mkdir -p "$work"

for folder in "$data"/levels/*/; do
    [ -f "$folder/test.bsp" ] || continue
    name=$(basename "$folder")
    recording=$data/levels/rec/$name.skrec
    [ -f "$recording" ] || { fail "$name has no recording; run tools/bot-recordings"; continue; }
    for file in test.bsp gegner.dat; do
        digest=$(sha256sum <"$folder/$file" | cut -d' ' -f1)
        grep -qx "# sha256 $file $digest" "$recording" ||
            fail "$name.skrec does not name the $file there is now; run tools/bot-recordings"
    done
    grep -qx "# level $name" "$recording" || fail "$name.skrec does not name its level"
    (cd "$work" && "$replay" --trace "$name.jsonl" "$recording") || fail "$name.skrec: replay exit code $?"
    last=$(tail -1 "$work/$name.jsonl")
    echo "$last" | grep -q '"robotsLeft":0,' || fail "$name.skrec does not end won: $last"
    echo "$name.skrec: $(wc -l <"$work/$name.jsonl") turns, won"
done
[ $failures = 0 ]
