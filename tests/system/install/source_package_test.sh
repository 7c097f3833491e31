#!/bin/bash
# The distribution's package: dpkg-buildpackage builds the source and binary
# packages from debian/ in a copy of the tree (with build folders beside,
# which the source package leaves out), lintian on the .changes finds
# no error and no warning that is not overridden with its reason, and the
# binary package holds the CMake install's files and passes the
# installed-package tests.
# Usage: source_package_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
# Exit code 77: dpkg-buildpackage, debhelper or lintian missing.
set -u
source_dir=$1
build=$2
work=$3
source "$(dirname "$0")/package_lib.sh"
for tool in dpkg-buildpackage dh lintian; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/skeleton"

# The tree as it is, without build folders: git's files (changed ones as they
# are, new ones that are not ignored) or, outside git, all but build*/.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        tar -C "$source_dir" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$work/skeleton" -xf -
else
    tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$work/skeleton" -xf -
fi

# What a working tree holds besides (./play's build/, ./web's build-web/,
# npm's node_modules/) stays out of the source package.
mkdir -p "$work/skeleton/build" "$work/skeleton/build-web" "$work/skeleton/tests/tools/web/node_modules/x"
touch "$work/skeleton/build/CMakeCache.txt" "$work/skeleton/build-web/skeleton.wasm" \
    "$work/skeleton/tests/tools/web/node_modules/x/index.js"

if ! (cd "$work/skeleton" && dpkg-buildpackage -us -uc -jauto) >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log"
    echo "FAILED: dpkg-buildpackage"
    exit 1
fi
changes=$(ls "$work"/skeleton_*.changes)
deb=$(ls "$work"/skeleton_*_*.deb)
echo "built: $(cd "$work" && ls ./*.dsc ./*.tar.* ./*.deb | tr '\n' ' ')"
status=0
leftovers=$(tar -tJf "$work"/skeleton_*.tar.xz | grep -E '/(build/.|build-|node_modules)')
[ -z "$leftovers" ] || { echo "FAILED: the source package holds what the working tree left: $leftovers"; status=1; }
package_lintian "$changes" "$work/lintian.txt" || status=1
package_staged "$build" "$work/stage" || exit 1
package_check_unpacked "$deb" "$work/root" "$work/stage" dpkg-buildpackage || status=1
exit $status
