# What the two package tests share (sourced): the file list of a tree, the
# CMake install to compare with, lintian's verdict, and the checks of an
# unpacked package.

package_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)

# The tree under DIR, one line an entry: dir, file, program (executable) or
# link with its target; sorted.
package_listing() {
    (cd "$1" && find . -mindepth 1 \( -type d -printf 'dir %P\n' \) -o \( -type l -printf 'link %P -> %l\n' \) \
        -o \( -type f -perm -u+x -printf 'program %P\n' \) -o \( -type f -printf 'file %P\n' \) | LC_ALL=C sort)
}

# package_staged BUILD_DIR STAGE: the CMake install of BUILD_DIR, prefix /usr, under STAGE.
package_staged() {
    rm -rf "$2"
    DESTDIR=$2 cmake --install "$1" --prefix /usr >"$2.log" 2>&1 || { cat "$2.log"; return 1; }
}

# package_lintian FILE LOG: no error and no warning that is not overridden
# with its reason; every tag shown, pedantic and experimental ones too.
# lintian refuses to judge as root only with a warning on stderr. It leaves
# files of its own in TMPDIR (mldbm-elf-*): it gets a folder beside LOG,
# removed afterwards and before each run.
package_lintian() {
    local status=0 scratch=$2.tmp
    rm -rf "$scratch" && mkdir -p "$scratch"
    TMPDIR=$scratch lintian --fail-on error,warning --pedantic -I -E --color never "$1" >"$2" 2>/dev/null ||
        { echo "FAILED: lintian on $(basename "$1")"; status=1; }
    rm -rf "$scratch"
    sed 's/^/lintian: /' "$2"
    return $status
}

# package_check_unpacked DEB ROOT STAGE NAME: the package unpacked in ROOT
# holds the CMake install's files (STAGE), the default level stored once,
# and passes the installed-package tests.
package_check_unpacked() {
    local deb=$1 root=$2 stage=$3 name=$4 status=0 file
    rm -rf "$root"
    dpkg-deb -x "$deb" "$root" || return 1
    if ! diff <(package_listing "$stage") <(package_listing "$root") >"$root.diff"; then
        echo "FAILED: $name's files are not the CMake install's (< install, > package):"
        cat "$root.diff"
        status=1
    fi
    for file in test.bsp gegner.dat; do
        [ "$(readlink "$root/usr/share/games/skeleton/$file")" = "levels/bastion/$file" ] ||
            { echo "FAILED: $name: share/games/skeleton/$file is not a link to the default level's"; status=1; }
    done
    "$package_source_dir/packaging/installed-tests" --root "$root" | sed "s/^/$name: /"
    [ "${PIPESTATUS[0]}" = 0 ] || { echo "FAILED: $name: installed-package tests"; status=1; }
    return $status
}
