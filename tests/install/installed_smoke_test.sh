#!/bin/bash
# The installed game started from / through its launcher, as a desktop menu
# starts it: stages the install, then runs the SDL smoke test (window,
# full screen and back, Esc ends with 0) on the staged launcher.
# Usage: installed_smoke_test.sh BUILD_DIR WORK_DIR SMOKE_TEST    Exit code 77: no Xvfb.
set -u
build=$1
work=$2
smoke=$3
rm -rf "$work"
mkdir -p "$work"
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; exit 1; }
exec bash "$smoke" game "$work/stage/usr/games/skeleton" /
