#!/bin/bash
# A player's build: the project configures with BUILD_TESTING=OFF where
# googletest cannot be found, and then has the target ./play builds and no
# test programs.
# Usage: lean_configure_test.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
if ! cmake -S "$source_dir" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
        >"$work/configure.log" 2>&1; then
    echo "FAILED: does not configure without googletest:"
    cat "$work/configure.log"
    exit 1
fi
targets=$(cmake --build "$work" --target help)
status=0
grep -q '^\.\.\. playable$' <<<"$targets" || { echo "FAILED: no target playable"; status=1; }
if grep -E '_test$|^\.\.\. skeleton-bench|^\.\.\. skeleton-soak' <<<"$targets"; then
    echo "FAILED: test or benchmark programs in a build without tests"
    status=1
fi
[ $status = 0 ] && echo "lean configure: no googletest needed, playable there, no tests"
rm -rf "$work"
exit $status
