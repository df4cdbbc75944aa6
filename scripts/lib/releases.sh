# The Debian releases that scripts/test builds and tests the program in
# besides the machine's own, each in a root of its own (roots.sh) that holds
# the packages packages.sh lists for it. In each, the program and the
# executables of the tests below are built with that release's compiler,
# which takes a warning for an error (build-<release>), and then run:
# - the unit tests: every test labelled "unit" (tests/unit, tests/dbus,
#   tests/x11);
# - the end-to-end tests whose ctest names match one of the release's
#   <release>_TESTS patterns (ctest's regular expressions; the name of a
#   test of a parameter goes on after it with " # GetParam() = ..."): those
#   of the desktops and compositors the release has, which differ by
#   release, and not every test of the program's logic again;
# - but none that a <release>_NOT_RUN pattern matches: what cannot run in
#   that release, each with the reason, which the run prints.
# A test joins a release's run by a pattern here that matches its name, and
# the packages it starts in that release's list in packages.sh.
source "$(dirname "${BASH_SOURCE[0]}")/roots.sh"
source "$(dirname "${BASH_SOURCE[0]}")/later-builds.sh"

RELEASES=(trixie sid)

trixie_NAME="Debian 13"
trixie_PACKAGES=("${TRIXIE_PACKAGES[@]}")
trixie_TESTS=(
    # Xvfb: the scenarios of the program on a plain X server.
    '^(Disc|Window)\..*\.native$'
    # Each X compositing manager, and picom as the compositor that comes
    # and goes.
    '^Compositors/(CompositedDisc|FadingCompositor)\.'
    '^CompositedDesktop\.'
    '^Desktops/Overlay\..*/(PicomXrender|Sway|Labwc|KWin|Mutter|GnomeShell|TestCompositor)( |$)'
    # sway, labwc, weston, KWin, Mutter and GNOME Shell headless.
    '^Compositors/(WaylandMovingDisc|WaylandWindow|WaylandOverlay)\..*/(Sway|Labwc|KWin)( |$)'
    '^WaylandCannotShow\.(Weston|AProgramThatCannotReach|UnderKWin)'
    '^WaylandHostileCompositor\.'
    '^Harness\.(SwayFinds|MutterStartsItsXwayland)'
    '^(KWinBox|KWinLayerSurface|KWinSession|KWinOverlay)\.'
    '^(Desktops/Mutter(Overlay|CannotShow)|GnomeShellTopBar|MutterScreenCast|PlayedMutter)\.'
    # libwayland's server and protocols, through the tests' own compositor.
    '^(ImageCapture|ImageCopyReader)\.'
    # The readers of the X root and of wlroots' screen copy on their own.
    '^((Servers/)?XRootReader|ScreencopyReader)\.'
)
# Pairs of a pattern and the reason.
trixie_NOT_RUN=(
    '^Compositors/.*/PicomShadowsFading( |$)'
    "picom 12.5 with shadows and fading (xrender) on Xvfb paints no window, the tests' own too, once its fade-in has ended, until something above it changes"
    '^(Compositors/CompositedDisc\..*/PicomXrender( |$)|CompositedDesktop/AnotherClient\.)'
    "picom 12.5's xrender backend, repainting only what it counts as damaged (use-damage, its default), paints the wallpaper over the program's window where a disc window moved across it, while the X server holds the window's pixels rightly; with --no-use-damage every one of these passes"
    '^CompositedDesktop\.(ADiscLeftShown|PaintsBeneath|TheDiscGoesWith|AProgramEndedBefore)'
    "under picom 12.5's xrender backend, which these start, a few of the disc's pixels come out wrong in about one run in three, with the program of the last release as with this one"
)

sid_NAME="Debian unstable"
sid_PACKAGES=("${SID_PACKAGES[@]}")
sid_TESTS=(
    '^Desktops/Overlay\..*/(Sway|Labwc|Wayfire|KWin|Mutter|GnomeShell|TestCompositor)( |$)'
    '^Compositors/(WaylandMovingDisc|WaylandWindow|WaylandOverlay)\..*/(Sway|Labwc|Wayfire|KWin)( |$)'
    '^WaylandCannotShow\.(Weston|AProgramThatCannotReach|UnderKWin)'
    '^WaylandHostileCompositor\.'
    '^Harness\.MutterStartsItsXwayland'
    '^(KWinBox|KWinLayerSurface|KWinSession|KWinOverlay)\.'
    '^(Desktops/Mutter(Overlay|CannotShow)|GnomeShellTopBar|MutterScreenCast|PlayedMutter)\.'
    '^(ImageCapture|ImageCopyReader|ScreencopyReader)\.'
)
sid_NOT_RUN=()
# Unstable changes every day: where its root cannot be made because one of
# its packages does not install, its tests are skipped, saying so.
sid_MAY_SKIP=yes

# Starts making each release's root in the background, each with its log in
# its build folder.
start_release_roots() {
    local release
    for release in "${RELEASES[@]}"; do
        local -n packages=${release}_PACKAGES
        mkdir -p "build-$release"
        use_root "$(root_folder "$release" "${packages[@]}")"
        echo "${release}: making its root in the background (log: build-$release/root.log)"
        make_root "$release" "${packages[@]}" >"build-$release/root.log" 2>&1 &
        printf -v "${release}_MAKER" %s $!
    done
}

# Stops the makers of the roots that still run.
stop_release_roots() {
    local release
    for release in "${RELEASES[@]}"; do
        local -n maker=${release}_MAKER
        if [ -n "${maker:-}" ] && kill -0 "$maker" 2>/dev/null; then
            kill -TERM "$maker"
            wait "$maker" || true
        fi
    done
}

# Why apt could not install a root's packages, in its own words, or nothing
# where the root failed for another reason than the packages.
packages_fault() {  # log
    grep -E -e '^E: (Unable to|Unmet|Package|Version|Sub-process /usr/bin/dpkg)' -e '^dpkg: error processing' \
            -e '^ [^ ]+ : [A-Za-z-]+: ' -e '^ +(Pre-)?Depends: |^ +(Conflicts|Breaks): ' "$1" |
        sed 's/^ *//' | awk '!seen[$0]++' | paste -sd ';' | sed 's/;/; /g'
}

# How each release's run went, a line each, in the order they ran.
RELEASE_OUTCOMES=()

# Builds the program and the executables of a release's tests in its root,
# in the folder build-<release>, once the root's maker has made it; a root
# that could not be made is test_release's to tell. The targets are those
# that the machine's own build, built by then, names for those tests: not
# the benchmarks, nor the executables of the tests that run here only.
build_release() {  # build folder
    local folder=$1 release=${1#build-}
    local -n packages=${release}_PACKAGES tests=${release}_TESTS
    local root
    root=$(root_folder "$release" "${packages[@]}")
    # Held by the maker while it makes the root.
    flock "$ROOTS_CACHE/$release.lock" true || return
    if [ ! -d "$root" ]; then
        echo "No root to build in: $root"
        return 1
    fi
    local selections=(-L '^unit$') pattern
    for pattern in "${tests[@]}"; do
        selections+=(-R "$pattern")
    done
    local targets
    targets=$(scripts/lib/test-targets build "${selections[@]}") || return
    echo "Building in $folder:" streicher $targets
    in_root "$root" cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DSTREICHER_WARNINGS_AS_ERRORS=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" || return
    # shellcheck disable=SC2086
    in_root "$root" cmake --build "$folder" -j "$(nproc)" --target streicher $targets
}

# Waits for a release's root and its build (build_release), then runs the
# release's tests. Prints what it did not run and why, and adds how it went
# to RELEASE_OUTCOMES; returns non-zero where the root, the build or its
# tests failed.
test_release() {  # release
    local release=$1
    local -n name=${release}_NAME packages=${release}_PACKAGES tests=${release}_TESTS
    local -n notRun=${release}_NOT_RUN maker=${release}_MAKER
    local maySkip=${release}_MAY_SKIP
    local status=0
    phase "$name: waiting for its root"
    wait "$maker" || status=$?
    # Gone, and its number free for another process.
    maker=
    if [ "$status" -ne 0 ]; then
        local fault
        fault=$(packages_fault "build-$release/root.log")
        if [ "${!maySkip:-no}" = yes ] && [ -n "$fault" ]; then
            RELEASE_OUTCOMES+=("$name: skipped: $fault")
            echo "${RELEASE_OUTCOMES[-1]}"
            return 0
        fi
        echo "$name: its root could not be made (build-$release/root.log):" >&2
        tail -n 20 "build-$release/root.log" >&2
        RELEASE_OUTCOMES+=("$name: failed: its root could not be made")
        return 1
    fi
    local root
    root=$(root_folder "$release" "${packages[@]}")
    local excluded=() index
    for ((index = 0; index < ${#notRun[@]}; index += 2)); do
        echo "$name: not run: ${notRun[index]}: ${notRun[index + 1]}"
        excluded+=("${notRun[index]}")
    done
    local selection=(-R "$(IFS='|'; echo "${tests[*]}")")
    [ ${#excluded[@]} -eq 0 ] || selection+=(-E "$(IFS='|'; echo "${excluded[*]}")")
    local jobs
    jobs=$(nproc)
    phase "$name: build"
    await_later_build "build-$release" ||
        { RELEASE_OUTCOMES+=("$name: failed: its build failed"); echo "${RELEASE_OUTCOMES[-1]}" >&2; return 1; }
    phase "$name: tests"
    in_root "$root" ctest --test-dir "build-$release" --output-on-failure -j "$jobs" -L '^unit$' &&
        in_root "$root" ctest --test-dir "build-$release" --output-on-failure -j "$(( jobs > 3 ? jobs / 2 : 2 ))" \
            --repeat until-pass:2 "${selection[@]}" ||
        { RELEASE_OUTCOMES+=("$name: failed"); echo "${RELEASE_OUTCOMES[-1]}" >&2; return 1; }
    RELEASE_OUTCOMES+=("$name: passed")
}
