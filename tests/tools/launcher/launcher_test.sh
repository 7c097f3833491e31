#!/bin/bash
# The launcher on a staged install (DESTDIR, prefix /usr): which folder the
# game runs in, which files it finds there, the words it passes on, and what
# it says when something is missing. The game program is replaced by a
# stand-in that writes down its folder, its arguments and its files.
#
# Usage: launcher_test.sh BUILD_DIR WORK_DIR
set -u
build=$1
work=$2
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work"
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
usr=$work/stage/usr
launcher=$usr/games/skeleton
installed=$usr/share/games/skeleton
[ -x "$launcher" ] || { echo "FAILED: no launcher at $launcher"; exit 1; }

# The stand-in game: one line per fact, then its exit code is 5; with
# STAND_IN_PLAYS set it plays on (as the same process) until a signal ends it.
cat >"$usr/lib/games/skeleton/skeleton" <<'GAME'
#!/bin/bash
echo "folder $PWD"
for word in "$@"; do echo "word $word"; done
for file in test.bsp gegner.dat wall.bmp Cour14.fnt laugh1.pcm explosi1.pcm; do
    echo "file $file $(readlink -f "$file")"
done
[ -n "${STAND_IN_PLAYS:-}" ] && exec sleep 600
exit 5
GAME
chmod +x "$usr/lib/games/skeleton/skeleton"

# A level folder of its own (only the two level files), a complete one, a
# shipped level, and a folder without a level.
mine=$work/mine
mkdir -p "$mine" "$work/complete" "$work/empty" "$installed/levels/arena"
cp "$installed/test.bsp" "$installed/gegner.dat" "$mine/"
cp "$installed"/* "$work/complete/" 2>/dev/null
cp "$installed/test.bsp" "$installed/gegner.dat" "$installed/levels/arena/"
mkdir -p "$installed/levels/unfinished"        # no test.bsp: not a level

# run NAME EXPECTED_CODE FOLDER ARGS...: runs the launcher in FOLDER with a
# clean environment (plus $env), output in $out.
env=()
run() {
    local name=$1 code=$2 folder=$3
    shift 3
    out=$(cd "$folder" && env -u SKELETON_DATA_DIR "${env[@]}" "$launcher" "$@" 2>&1)
    local status=$?
    env=()
    [ $status = "$code" ] || fail "$name: exit code $status, expected $code; output:"$'\n'"$out"
}
has() { grep -qxF -- "$2" <<<"$out" || fail "$1: no line '$2' in:"$'\n'"$out"; }
hasnt() { ! grep -qF -- "$2" <<<"$out" || fail "$1: '$2' should not be in:"$'\n'"$out"; }

# The installed default level, from any folder without a test.bsp.
run default 5 /
has default "folder $installed"
has default "file wall.bmp $installed/wall.bmp"
# The default level is the shipped level bastion, stored once.
has default "file test.bsp $installed/levels/bastion/test.bsp"
has default "file gegner.dat $installed/levels/bastion/gegner.dat"
run installed-folder 5 / --data "$installed"
has installed-folder "folder $installed"

# The game's own words pass unchanged, in order; after -- every word does.
run words 5 / -NoVGA "two words" --window -nodirectdraw -- --data x
has words "word -NoVGA"
has words "word two words"
[ "$(grep '^word' <<<"$out" | tr '\n' '|')" = "word -NoVGA|word two words|word --window|word -nodirectdraw|word --data|word x|" ] ||
    fail "words: not in their order: $out"

# An option of ours mistyped is not a game word: a usage error naming the nearest.
for typo in "--levle intro|--levle|--level" "--fullscreen|--fullscreen|--force" "--dat=x|--dat|--data" \
           "--integer-scales|--integer-scales|--integer-scale"; do
    IFS='|' read -r words shown nearest <<<"$typo"
    read -ra words <<<"$words"
    run "typo $shown" 64 / "${words[@]}"
    has "typo $shown" "skeleton: unknown option $shown; the nearest known one is $nearest"
done

# --data with only the level's files: the level from DIR, the rest from the
# installed folder, in a folder of links that is gone afterwards.
run own-level 5 / --data "$mine"
has own-level "file test.bsp $mine/test.bsp"
has own-level "file gegner.dat $mine/gegner.dat"
has own-level "file Cour14.fnt $installed/Cour14.fnt"
has own-level "file explosi1.pcm $installed/explosi1.pcm"
folder=$(sed -n 's/^folder //p' <<<"$out")
[ -n "$folder" ] && [ ! -e "$folder" ] || fail "own-level: the game's folder $folder is still there"

# A TMPDIR that cannot take that folder (not there, a file) is passed over
# for /tmp, as the C library's temporary files do.
for tmpdir in "$work/nowhere" "$mine/test.bsp"; do
    env=(TMPDIR=$tmpdir)
    run "tmpdir $tmpdir" 5 / --data "$mine"
    has "tmpdir $tmpdir" "file test.bsp $mine/test.bsp"
    folder=$(sed -n 's/^folder //p' <<<"$out")
    [[ $folder == /tmp/skeleton.* ]] && [ ! -e "$folder" ] || fail "tmpdir $tmpdir: played in '$folder'"
done

# A complete folder is played where it is; --data=DIR works alike; a relative DIR too.
run complete 5 "$work" --data=complete
has complete "folder $work/complete"
has complete "file wall.bmp $work/complete/wall.bmp"

# SKELETON_DATA_DIR, and the current folder when it holds a level.
env=(SKELETON_DATA_DIR=$mine)
run environment 5 /
has environment "file test.bsp $mine/test.bsp"
run current-folder 5 "$work/complete"
has current-folder "folder $work/complete"
env=(SKELETON_DATA_DIR=$mine)
run data-beats-environment 5 / --data "$work/complete"
has data-beats-environment "folder $work/complete"

# Shipped levels.
run list 0 / --list-levels
# The levels we ship (data/levels) in their order, then arena, which says
# nothing of itself; a line each, the name first.
[ "$(awk '{print $1}' <<<"$out")" = "$(printf '%s\n' intro bastion gauntlet arena)" ] ||
    fail "list: '$out', expected the shipped levels in their order and arena"
intro=$(grep '^intro ' <<<"$out")
figure() { sed -n "s/^$1 //p" "$installed/levels/intro/figures.txt"; }
for part in " 3 robots " "bot: $(figure wins)/$(figure seeds) won, $(figure life) life left, " \
            "$(sed -n 's/^description //p' "$installed/levels/intro/level.info")"; do
    grep -qF -- "$part" <<<"$intro" || fail "list: the line of intro lacks '$part': $intro"
done
has list "arena      9 robots"
run level 5 / --level arena
has level "file test.bsp $installed/levels/arena/test.bsp"
has level "file laugh1.pcm $installed/laugh1.pcm"

# A missing file is named with the folders looked in, before the game starts.
run no-level 1 / --data "$work/empty"
has no-level "skeleton: test.bsp is missing; looked in $work/empty"
hasnt no-level "folder "
rm "$mine/gegner.dat"
run no-robots 1 / --data "$mine"
has no-robots "skeleton: gegner.dat is missing; looked in $mine"
cp "$installed/gegner.dat" "$mine/"
mv "$installed/Cour14.fnt" "$work/Cour14.fnt"
run no-font 1 / --data "$mine"
has no-font "skeleton: Cour14.fnt is missing; looked in $mine and $installed"
run no-font-default 1 /
has no-font-default "skeleton: Cour14.fnt is missing; looked in $installed"
mv "$work/Cour14.fnt" "$installed/Cour14.fnt"

# Usage errors: one line saying what, then the usage; exit 64.
for bad in "--data" "--level" "--data= " "--level ../../../etc" "--level nosuch" "--level unfinished" \
           "--data $mine --level arena" "--record a --play b" "--trace t.jsonl" "--play a --trace"; do
    read -ra words <<<"$bad"
    run "usage $bad" 64 / "${words[@]}"
    [ "$(sed -n 2p <<<"$out" | cut -c1-15)" = "usage: skeleton" ] || fail "usage $bad: no usage after the message: $out"
    hasnt "usage $bad" "folder "
done
# The data folder as the user named it, and what is wrong with it.
mkfifo "$work/fifo"
: >"$work/plain"
mkdir -p "$work/piped"
cp "$mine/gegner.dat" "$work/piped/"
mkfifo "$work/piped/test.bsp"
mkdir -p "$work/here/mine" "$work/elsewhere/mine" "$work/here/-"
cp "$mine"/* "$work/here/mine/"
cp "$mine"/* "$work/here/-/"
cases=(
    # name|code|folder|CDPATH|words|line the output must have
    "no-folder|66|$work|-|--data nowhere|skeleton: nowhere: no such data folder"
    "not-a-folder|66|$work|-|--data plain|skeleton: plain: not a folder but a file"
    "fifo-folder|66|$work|-|--data fifo|skeleton: fifo: not a folder but a FIFO"
    "fifo-level|1|$work|-|--data piped|skeleton: $work/piped/test.bsp is a FIFO, not a regular file"
    "cdpath|5|$work/here|$work/elsewhere|--data mine|file test.bsp $work/here/mine/test.bsp"
    "dash-folder|5|$work/here|-|--data -|file test.bsp $work/here/-/test.bsp"
    "flag-with-a-value|64|$work|-|--window=1|skeleton: --window takes no value"
    "list-with-a-value|64|$work|-|--list-levels=all|skeleton: --list-levels takes no value"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name code folder cdpath words line <<<"$row"
    [ "$cdpath" = - ] || env=(CDPATH=$cdpath)
    read -ra words <<<"$words"
    run "$name" "$code" "$folder" "${words[@]}"
    has "$name" "$line"
done

# --record and --play run the demo program in the level's folder, with the
# recording's path made absolute; without the demo program they say so.
rm -f "$usr/games/skeleton-demo"
run no-demo 1 / --record take.txt
has no-demo "skeleton: $usr/games/skeleton-demo is missing; it is not built or not installed"
cp "$usr/lib/games/skeleton/skeleton" "$usr/games/skeleton-demo"
run record 5 "$work" --record take.txt -novga
has record "folder $installed"
[ "$(grep '^word' <<<"$out" | tr '\n' '|')" = "word --record|word $work/take.txt|word -novga|" ] ||
    fail "record: $out"
run record-trace 5 "$work" --record take.txt --trace=live.jsonl
[ "$(grep '^word' <<<"$out" | tr '\n' '|')" = "word --record|word $work/take.txt|word --trace|word $work/live.jsonl|" ] ||
    fail "record-trace: $out"
# A level chosen is held to the recording, by the folder's own name when
# the demo can borrow every shared file itself as the launcher would; one
# that lacks only some plays in the folder of borrowed files (--data .).
# Without one, the demo finds the level the recording names.
run play 5 / --play /tmp/take.txt --data "$mine" --force
[ "$(grep '^word' <<<"$out" | tr '\n' '|')" = "word --play|word /tmp/take.txt|word --data|word $mine|word --force|" ] ||
    fail "play: $out"
has play "folder $mine"
mkdir -p "$work/some"
cp "$mine"/* "$installed/wall.bmp" "$work/some/"
run play-some 5 / --play /tmp/take.txt --data "$work/some"
[ "$(grep '^word' <<<"$out" | tr '\n' '|')" = "word --play|word /tmp/take.txt|word --data|word .|" ] ||
    fail "play-some: $out"
has play-some "file Cour14.fnt $installed/Cour14.fnt"
has play-some "file wall.bmp $work/some/wall.bmp"
run play-stdin 5 "$work" --play -
[ "$(grep '^word' <<<"$out" | tr '\n' '|')" = "word --play|word -|" ] || fail "play-stdin: $out"
run force-alone 64 "$work" --force
has force-alone "skeleton: --force goes with --play"

# The game replaces the launcher: a signal to it, or to its whole group (a
# closed terminal, timeout), ends the game, and the folder of borrowed
# files goes with it, in TMPDIR absolute or relative. Each row: the signal,
# sent to the launcher or its group, and TMPDIR.
mkdir -p "$work/tmp" "$work/runs"
endings=("TERM launcher $work/tmp" "TERM group $work/tmp" "HUP group $work/tmp" "HUP launcher tmp"
         "INT group tmp")
for ending in "${endings[@]}"; do
    read -r signal target tmpdir <<<"$ending"
    log=$work/runs/${signal}-${target}.log
    (cd "$work" && STAND_IN_PLAYS=1 TMPDIR=$tmpdir exec setsid "$launcher" --data "$mine" >"$log" 2>&1) &
    pid=$!
    for _ in $(seq 100); do grep -q '^file explosi1' "$log" && break; sleep 0.1; done
    played=$(sed -n 's/^folder //p' "$log")
    [ -n "$played" ] && [ -e "$played" ] || fail "$ending: the game did not start: $(cat "$log")"
    if [ "$target" = group ]; then kill -"$signal" -- -"$pid"; else kill -"$signal" "$pid"; fi
    wait "$pid" 2>/dev/null
    status=$?
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$ending: exit status $status"
    # Nothing of the group may live on (an ended process waiting to be reaped does not count).
    alive() { ps -o stat= -g "$pid" | grep -qv '^Z'; }
    for _ in $(seq 100); do alive || break; sleep 0.1; done
    ! alive || fail "$ending: still running: $(ps -o pid,stat,args -g "$pid")"
    for _ in $(seq 100); do [ -z "$(ls -A "$work/tmp")" ] && break; sleep 0.1; done
    [ -z "$(ls -A "$work/tmp")" ] || fail "$ending: left in TMPDIR: $(ls -A "$work/tmp")"
done

run help 0 / --help
has help "Options:"
run version 0 / --version
[ "$out" = "skeleton 1.0.0" ] || fail "version: $out"

[ $failures = 0 ] && echo "launcher: every case passed"
exit $((failures > 0))
