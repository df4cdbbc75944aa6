# Installs the Debian packages given when any of them is missing: with apt-get
# as root, with sudo otherwise; where neither can work, says what to run.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            runner=(sudo)
        else
            echo "Missing packages; please run as root: ${install[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}" >&2
    if ! { "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
           "${runner[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"; } >&2; then
        echo "Could not install the packages; please run: sudo ${install[*]}" >&2
        exit 1
    fi
}

# What building and testing the program needs.
BUILD_PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libfltk1.3-dev libx11-dev libxrandr-dev)

# What the package, hardening and soak tests need at test time.
PACKAGE_TEST_PACKAGES=(libx11-dev libxtst-dev dpkg-dev lintian devscripts xvfb x11-utils x11-xserver-utils xrestop)

# What only the benchmark needs; it installs these itself when it may.
BENCH_PACKAGES=(strace stress-ng x11-apps oneko)
