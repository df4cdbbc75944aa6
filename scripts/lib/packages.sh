can_be_root() {
    [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null 2>&1
}

# Runs a command as root: directly when root, with sudo otherwise.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Installs the Debian packages given when any of them is missing.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    # Another install running at the same time holds dpkg's lock: wait for it.
    local install=(apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}")
    if ! can_be_root; then
        echo "Missing packages; please run as root: ${install[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}" >&2
    if ! { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q &&
           as_root env DEBIAN_FRONTEND=noninteractive "${install[@]}"; } >&2; then
        echo "Could not install the packages; please run: sudo ${install[*]}" >&2
        exit 1
    fi
}

# Lets apt install packages of another architecture too, as wine32 needs.
ensure_architecture() {
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    if ! can_be_root; then
        echo "Please run as root: dpkg --add-architecture $1 && apt-get update" >&2
        exit 1
    fi
    echo "Enabling the $1 architecture" >&2
    as_root dpkg --add-architecture "$1"
}

# What building and testing the program needs: among them sd-bus
# (libsystemd-dev) and the message bus its tests run their own session bus on.
BUILD_PACKAGES=(cmake g++ ninja-build pkg-config libgtest-dev libfltk1.3-dev libx11-dev libx11-xcb-dev libxcb-shm0-dev libxrandr-dev libxcursor-dev libxinerama-dev libxft-dev libxext-dev libxdamage-dev libfontconfig-dev libwayland-dev libwayland-bin wayland-protocols libsystemd-dev dbus-daemon)
# PipeWire, through which desktops cast the screen.
BUILD_PACKAGES+=(libpipewire-0.3-dev)

# What res/icon/make needs to make the icon's pictures from its drawing.
ICON_PACKAGES=(librsvg2-bin icoutils imagemagick)

# What the package, hardening and soak tests need at test time: among them
# the icon's tools, to check the committed pictures against the drawing, and
# the validators of the desktop entry, the AppStream metadata and the manual page.
PACKAGE_TEST_PACKAGES=(python3 file libx11-dev libxtst-dev libxrandr-dev dpkg-dev lintian devscripts xvfb xrestop
                       "${ICON_PACKAGES[@]}" appstream desktop-file-utils man-db)

# What only the benchmark needs; it installs these itself when it may.
BENCH_PACKAGES=(linux-perf strace stress-ng x11-apps x11-utils xrestop oneko picom)

# What the Windows builds and their tests under Wine need: the cross
# compilers, GoogleTest's sources, Wine for 64-bit and (from the i386
# architecture) 32-bit programs, with the cursor library through which 32-bit
# Wine shows the desktop's named cursors as 64-bit Wine does, Wine's own
# fonts, "System" among them, and NSIS for the installer.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386
                  libxcursor1:i386 fonts-wine nsis)

# What scripts/screenshot needs to make the README's picture.
SCREENSHOT_PACKAGES=(xvfb openbox picom hsetroot xdotool imagemagick x11-utils)

# What the end-to-end tests need: their own X servers (Xephyr where the root
# must change its size), XTest for real input,
# xrandr, xrdb and xhost for monitors, DPI and access control, a window
# manager, valgrind, strace for the files a session touches, and the
# compositing managers the disc is judged under (picom's GL backend on Mesa's
# software renderer) with a wallpaper they paint: besides picom and xcompmgr,
# those of the X11 desktops, GNOME's mutter, Cinnamon's muffin (with the
# settings schemas it reads), MATE's marco (likewise), Xfce's xfwm4, KDE's
# kwin_x11 and compiz 0.8 with its plugins and GTK decorator, started in a
# D-Bus session of their own.
E2E_PACKAGES=(xvfb libx11-dev libxtst-dev libxrandr-dev libxfixes-dev x11-xserver-utils openbox valgrind strace
              picom xcompmgr hsetroot libgl1-mesa-dri xserver-xephyr dbus mutter muffin cinnamon-settings-daemon
              marco mate-settings-daemon-common xfwm4 kwin-x11 compiz-core compiz-plugins compiz-gnome)

# What the end-to-end tests under Wayland compositors need: sway, weston and
# KWin to run headless, Xwayland, grim for sway's screenshots, setpriv
# (util-linux) to run the compositors as an unprivileged user; for KWin,
# kbuildsycoca5 to let KDE's service cache read the installed desktop entries,
# and PipeWire, which KWin starts its screen casts on.
WAYLAND_E2E_PACKAGES=(sway weston kwin-wayland xwayland grim util-linux x11-xserver-utils libkf5service-bin
                      pipewire-bin)
# GNOME's compositor headless, with PipeWire and its session manager for its
# screen cast, pw-cli to count the cast's streams, and GStreamer's PipeWire
# source for the test's own frames of the screen.
WAYLAND_E2E_PACKAGES+=(mutter pipewire wireplumber gstreamer1.0-tools gstreamer1.0-pipewire gstreamer1.0-plugins-base)

# What makes and enters the roots of the other Debian releases the tests
# run in (scripts/lib/roots.sh).
ROOT_TOOL_PACKAGES=(mmdebstrap bubblewrap)

# What each of those roots holds (scripts/lib/releases.sh): nothing but what
# building needs and what the tests run there start, without the packages'
# recommendations. Building, with the libraries the tests link.
RELEASE_BUILD_PACKAGES=("${BUILD_PACKAGES[@]}" libxtst-dev libxfixes-dev)
# The X servers of the tests on X11, xrandr and xrdb, the wallpaper, and the
# X compositing managers as E2E_PACKAGES has them.
RELEASE_X11_PACKAGES=(xvfb x11-xserver-utils hsetroot libgl1-mesa-dri picom xcompmgr mutter muffin
                      cinnamon-settings-daemon marco mate-settings-daemon-common xfwm4 kwin-x11 compiz-core
                      compiz-plugins compiz-gnome)
# sway, labwc and weston headless with Xwayland, grim for their shots and
# xhost for their Xwayland's access.
RELEASE_WLROOTS_PACKAGES=(sway labwc weston xwayland grim x11-xserver-utils)
# KWin headless with its Xwayland, the rebuild of KDE's service cache and
# PipeWire, which KWin starts its screen casts on.
RELEASE_KWIN_PACKAGES=(kwin-wayland xwayland libkf6service-bin pipewire pipewire-bin dbus-daemon
                       dbus-session-bus-common)
# Mutter and GNOME Shell headless with PipeWire, its session manager and
# GStreamer's PipeWire source, as WAYLAND_E2E_PACKAGES has them, and the
# system bus GNOME Shell needs a stand-in of.
RELEASE_MUTTER_PACKAGES=(mutter gnome-shell xwayland pipewire pipewire-bin wireplumber gstreamer1.0-tools
                         gstreamer1.0-pipewire gstreamer1.0-plugins-base dbus-daemon dbus-session-bus-common
                         dbus-system-bus-common)

TRIXIE_PACKAGES=("${RELEASE_BUILD_PACKAGES[@]}" "${RELEASE_X11_PACKAGES[@]}" "${RELEASE_WLROOTS_PACKAGES[@]}"
                 "${RELEASE_KWIN_PACKAGES[@]}" "${RELEASE_MUTTER_PACKAGES[@]}")
# Wayfire 0.10 runs headless; Debian 13's 0.9 does not.
SID_PACKAGES=("${RELEASE_BUILD_PACKAGES[@]}" "${RELEASE_WLROOTS_PACKAGES[@]}" wayfire "${RELEASE_KWIN_PACKAGES[@]}"
              "${RELEASE_MUTTER_PACKAGES[@]}")
