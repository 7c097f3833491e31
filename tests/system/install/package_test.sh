#!/bin/bash
# The quick local package: cpack builds it from the build folder, lintian
# finds no error and no warning that is not overridden with its reason, it
# holds the installed layout and the CMake install's files, and the
# installed-package tests pass on it.
# Usage: package_test.sh BUILD_DIR WORK_DIR      Exit code 77: lintian or dpkg-shlibdeps missing.
set -u
build=$1
work=$2
source "$(dirname "$0")/package_lib.sh"
for tool in lintian dpkg-shlibdeps; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/skeleton_*.deb)
echo "package: $deb, $(stat -c %s "$deb") bytes"
status=0
package_lintian "$deb" "$work/lintian.txt" || status=1

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents.txt"
for path in /usr/games/skeleton /usr/games/skeleton-replay /usr/games/skeleton-bspc /usr/games/skeleton-rings /usr/games/skeleton-demo \
            /usr/lib/games/skeleton/skeleton /usr/share/games/skeleton/test.bsp /usr/share/games/skeleton/gegner.dat \
            /usr/share/games/skeleton/wall.bmp /usr/share/games/skeleton/Cour14.fnt \
            /usr/share/games/skeleton/laugh1.pcm /usr/share/games/skeleton/explosi1.pcm \
            /usr/share/games/skeleton/levels/bastion/test.bsp /usr/share/games/skeleton/levels/intro/gegner.dat \
            /usr/share/man/man6/skeleton.6.gz /usr/share/man/man6/skeleton-demo.6.gz /usr/share/doc/skeleton/copyright \
            /usr/share/doc/skeleton/changelog.gz /usr/share/applications/org.skeletongame.skeleton.desktop \
            /usr/share/metainfo/org.skeletongame.skeleton.metainfo.xml \
            /usr/share/applications/org.skeletongame.skeleton.play.desktop \
            /usr/share/mime/packages/org.skeletongame.skeleton.xml /usr/share/games/skeleton/levels/rec/intro.skrec \
            /usr/share/icons/hicolor/48x48/apps/org.skeletongame.skeleton.png; do
    grep -qxF "$path" "$work/contents.txt" || { echo "FAILED: the package lacks $path"; status=1; }
done
# Generators, benchmark and soak stay in the build tree.
if grep -E 'skeleton-(texgen|soundgen|fontgen|icongen|bench|soak)$' "$work/contents.txt"; then
    echo "FAILED: a build-tree program is in the package"
    status=1
fi
dpkg-deb --field "$deb" Section | grep -qx games || { echo "FAILED: section is not games"; status=1; }
dpkg-deb --field "$deb" Depends | grep -q libsdl2 || { echo "FAILED: no SDL2 in Depends"; status=1; }

package_staged "$build" "$work/stage" || exit 1
package_check_unpacked "$deb" "$work/root" "$work/stage" cpack || status=1
exit $status
