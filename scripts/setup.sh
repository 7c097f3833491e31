# Shared set-up of ./play and ./test: installs the Debian packages the build
# needs when they are missing, then configures and builds in build/.
# Sourced, not run: it uses the caller's shell options.

skeleton_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

skeleton_packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libfreetype-dev
                   libpng-dev googletest libgtest-dev libbenchmark-dev xvfb xauth fonts-dejavu-core
                   x11-utils x11-apps xdotool openbox wmctrl)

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

skeleton_build() {
    local dir="$skeleton_root/build"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$skeleton_root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
    fi
    cmake --build "$dir" -j "$(nproc)" -- --no-print-directory >"$dir/build.log" 2>&1 || { cat "$dir/build.log" >&2; return 1; }
    grep -i "warning:" "$dir/build.log" >&2 || true
}
