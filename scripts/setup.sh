# Shared set-up of ./play and ./test: installs the Debian packages the build
# needs when they are missing, then configures and builds in build/.
# Sourced, not run: it uses the caller's shell options.

skeleton_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and running the game needs; ./play installs only these.
skeleton_game_packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libfreetype-dev libpng-dev)
# What the test suite needs besides: googletest, a private X display driven by
# xdotool under openbox, and the checkers of the Debian package and the
# desktop entry (dpkg-shlibdeps and file for cpack, debhelper for the source
# package's build), and what tells the recordings' file type on a desktop
# (shared-mime-info, GLib's gio).
skeleton_test_packages=(googletest libgtest-dev xvfb xauth x11-utils x11-apps xdotool openbox wmctrl
                        dpkg-dev file lintian debhelper desktop-file-utils appstream
                        shared-mime-info libglib2.0-bin)
# The list skeleton_install_packages installs; callers set or extend it.
skeleton_packages=("${skeleton_game_packages[@]}")

skeleton_missing_packages() {
    local p missing=()
    for p in "${skeleton_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

skeleton_install_packages() {
    local missing
    missing=$(skeleton_missing_packages)
    [ -z "$missing" ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "skeleton needs these packages; install them with:" >&2
            echo "  apt-get install $missing" >&2
            return 1
        fi
    fi
    echo "Installing: $missing" >&2
    if ! { $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq $missing >/dev/null; }; then
        echo "Could not install the packages; install them with:" >&2
        echo "  sudo apt-get install $missing" >&2
        return 1
    fi
}

# Configures build/ once; with the tests when $1 is ON. A folder configured
# by ./play without them gets them when ./test first runs.
skeleton_configure() {
    local dir="$skeleton_root/build" testing=$1
    if [ -f "$dir/CMakeCache.txt" ]; then
        [ "$testing" = OFF ] && return 0
        grep -q '^BUILD_TESTING:BOOL=ON$' "$dir/CMakeCache.txt" && return 0
    fi
    echo "Configuring build/" >&2
    mkdir -p "$dir"
    cmake -S "$skeleton_root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing" \
        >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; return 1; }
}

# Builds the given targets (default: all) into build/, the log in
# build/build.log; on a terminal one line shows how far the build is.
skeleton_build() {
    local dir="$skeleton_root/build" targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    skeleton_configure "${skeleton_testing:-ON}" || return 1
    rm -f "$dir/build.status"
    { cmake --build "$dir" "${targets[@]}" -j "$(nproc)" -- --no-print-directory 2>&1
      echo $? >"$dir/build.status"; } | tee "$dir/build.log" | skeleton_progress
    [ "$(cat "$dir/build.status" 2>/dev/null)" = 0 ] || { cat "$dir/build.log" >&2; return 1; }
    grep -i "warning:" "$dir/build.log" >&2 || true
}

# Reads make's output and shows how far the build is, on stderr: on a
# terminal one line kept up to date, elsewhere a line at every fifth.
# Nothing when there is nothing to build.
skeleton_progress() {
    local terminal=0
    [ -t 2 ] && terminal=1
    awk -v terminal=$terminal '
        /^\[ *[0-9]+%\] (Building|Linking|Compiling|Generating)/ {
            percent = substr($0, 2, 3) + 0
            if (terminal) { printf "\rbuilding: %3d%%", percent > "/dev/stderr"; shown = 1 }
            else if (percent >= due) { printf "building: %d%%\n", percent > "/dev/stderr"; due = percent - percent % 20 + 20 }
        }
        END { if (shown) printf "\r               \r" > "/dev/stderr" }'
}
