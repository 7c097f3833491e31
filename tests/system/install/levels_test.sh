#!/bin/bash
# What a player is told of the shipped levels agrees everywhere: every level
# of data/levels (a folder with a test.bsp) has a level.info (its order, a title, a line about it) and
# a figures.txt with the fair-play bot's figures of docs/levels.md's table;
# the desktop entry has an action per level, in their order (the first-time
# player's first), named by its title and starting it.
# Usage: levels_test.sh SOURCE_DIR
set -u
root=$1
desktop=$root/packaging/org.skeletongame.skeleton.desktop
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
value() { sed -n "s/^$2 //p" "$1" | head -1; }

ordered=()
while read -r order name; do
    ordered+=("$name")
done < <(for folder in "$root"/data/levels/*/; do
    name=$(basename "$folder")
    [ -f "$folder/test.bsp" ] || continue
    [ -f "$folder/level.info" ] || { fail "$name has no level.info"; continue; }
    echo "$(value "$folder/level.info" order) $name"
done | sort -n)
[ "${ordered[0]:-}" = intro ] || fail "the first level is ${ordered[0]:-none}, not intro"

for name in "${ordered[@]}"; do
    info=$root/data/levels/$name/level.info figures=$root/data/levels/$name/figures.txt
    for key in order title description; do
        [ -n "$(value "$info" $key)" ] || fail "$name: level.info has no $key"
    done
    [ -f "$figures" ] || { fail "$name has no figures.txt"; continue; }
    # | name | robots | wins/seeds | life | turns (m:ss) | exposure turns |
    row=$(grep "^| $name |" "$root/docs/levels.md")
    read -r wins seeds life turns exposure < <(awk -F' *[|/(] *' '{print $4, $5, $6, $7, $9}' <<<"$row")
    want="seeds $seeds wins $wins life $life turns $turns exposure ${exposure%% *}"
    got=$(for key in seeds wins life turns exposure; do printf '%s %s ' $key "$(value "$figures" $key)"; done)
    [ "$got" = "$want " ] || fail "$name: figures.txt says '$got', docs/levels.md '$want'"
    title=$(value "$info" title)
    section=$(sed -n "/^\[Desktop Action $name\]/,/^\[/p" "$desktop")
    grep -qx "Name=$title" <<<"$section" || fail "$name: the desktop action is not named '$title'"
    grep -qx "Exec=skeleton --level $name" <<<"$section" || fail "$name: the desktop action does not start it"
done
actions=$(sed -n 's/^Actions=//p' "$desktop")
[ "$actions" = "$(printf '%s;' "${ordered[@]}")" ] ||
    fail "the desktop entry's actions are '$actions', the levels in order '$(printf '%s;' "${ordered[@]}")'"

[ $failures = 0 ] || exit 1
echo "levels: ${ordered[*]}, each described, with the bot's figures and a desktop action"
