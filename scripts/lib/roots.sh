# Roots of other Debian releases for the tests: each made with mmdebstrap
# from the Debian mirror the machine's own apt sources name, with only the
# packages given, kept in a cache folder that later runs reuse, and entered
# with bwrap.

ROOTS_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/streicher/roots

# The mirror of Debian's archive among the machine's apt sources: the first
# one that serves the machine's own release, from the deb822 .sources files
# or from sources.list.
debian_mirror() {
    local codename mirror
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$(awk -v codename="$codename" '
        BEGIN { RS = ""; FS = "\n" }
        {
            types = ""; uris = ""; suites = ""; enabled = "yes"
            for (i = 1; i <= NF; ++i) {
                if ($i ~ /^#/) continue
                split($i, field, ":")
                name = tolower(field[1])
                value = substr($i, length(field[1]) + 2)
                if (name == "types") types = value
                else if (name == "uris") uris = value
                else if (name == "suites") suites = value
                else if (name == "enabled") enabled = value
            }
            if (enabled ~ /no/ || (" " types " ") !~ /[ \t]deb[ \t]/) next
            if ((" " suites " ") ~ ("[ \t]" codename "[ \t]")) {
                split(uris, uri, " ")
                print uri[1]
                exit
            }
        }' /etc/apt/sources.list.d/*.sources 2>/dev/null)
    if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
        mirror=$(sed -e 's/#.*//' -e 's/\[[^]]*\]//' /etc/apt/sources.list |
                 awk -v codename="$codename" '$1 == "deb" && $3 == codename { print $2; exit }')
    fi
    if [ -z "$mirror" ]; then
        echo "No Debian mirror for $codename in the machine's apt sources" >&2
        return 1
    fi
    echo "$mirror"
}

# What mmdebstrap is told for a suite besides its packages. A mirror that
# serves a snapshot of unstable serves its Release file as it was then, and
# unstable's Release files are valid for a week only: apt would refuse a
# snapshot older than that. The roots are for tests, made afresh from the
# archive's signed files, so its age is not checked there.
root_options() {  # suite
    echo --variant=apt
    # Where in_root puts the clone, in a root that is otherwise read-only.
    echo '--customize-hook=mkdir "$1/src"'
    # A Plasma session's applications menu, which KDE's service cache of
    # Plasma 6.3 needs to take in any desktop entry: the one file of
    # plasma-workspace, rather than the whole of Plasma's workspace.
    if [ "$1" = trixie ]; then
        # shellcheck disable=SC2016
        echo '--customize-hook=chroot "$1" sh -c "cd /tmp && apt-get download -q plasma-workspace && dpkg-deb --fsys-tarfile plasma-workspace_*.deb | tar -x -C / ./etc/xdg/menus/plasma-applications.menu && rm plasma-workspace_*.deb"'
    fi
    if [ "$1" = sid ] || [ "$1" = unstable ]; then
        echo "--aptopt=Acquire::Check-Valid-Until \"false\""
    fi
}

# The folder of a suite's root with the packages given: named after the
# suite and a hash of the packages and of how it is made, so a changed list
# makes a new root.
root_folder() {  # suite, packages...
    local suite=$1
    shift
    local hash
    hash=$( { root_options "$suite"; printf '%s\n' "$@" | sort -u; } | sha256sum | cut -c1-12)
    echo "$ROOTS_CACHE/$suite-$hash"
}

# Makes the root that root_folder names, unless the cache holds it already:
# under a temporary name, renamed once it is complete, and removes the
# suite's older roots that no run is using. One run at a time makes a
# suite's root; a run that uses one holds its lock shared (use_root).
make_root() {  # suite, packages...
    local suite=$1
    shift
    local root
    root=$(root_folder "$suite" "$@")
    mkdir -p "$ROOTS_CACHE"
    local making
    exec {making}>"$ROOTS_CACHE/$suite.lock"
    flock "$making"
    if [ -d "$root" ]; then
        echo "Reusing $root"
    else
        # What an earlier run left half made: nobody else makes this
        # suite's roots now. Mounts left in it are not followed.
        rm -rf --one-file-system "$ROOTS_CACHE/$suite"-*.part
        local options=()
        mapfile -t options < <(root_options "$suite")
        local mirror
        mirror=$(debian_mirror)
        local packages
        packages=$(IFS=,; echo "$*")
        # mmdebstrap cleans up after itself when it is stopped: a stopped
        # run waits for it.
        local started=$SECONDS
        mmdebstrap "${options[@]}" --include="$packages" "$suite" "$root.part" "$mirror" &
        local mmdebstrap=$!
        trap 'kill -TERM "$mmdebstrap" 2>/dev/null' TERM INT
        local status=0
        wait "$mmdebstrap" || status=$?
        while kill -0 "$mmdebstrap" 2>/dev/null; do
            wait "$mmdebstrap" || status=$?
        done
        trap - TERM INT
        if [ "$status" -ne 0 ]; then
            rm -rf --one-file-system "$root.part"
            return "$status"
        fi
        mv "$root.part" "$root"
        echo "Made $root in $((SECONDS - started)) s"
    fi
    local old
    for old in "$ROOTS_CACHE/$suite"-*; do
        case $old in
        "$root" | "$root.lock" | *.part) ;;
        *.lock) [ -d "${old%.lock}" ] || rm -f "$old" ;;
        *) flock -n "$old.lock" rm -rf --one-file-system "$old" "$old.lock" && echo "Removed $old" || true ;;
        esac
    done
}

# Holds a root's lock shared for as long as this shell runs, so that no
# run making a newer one removes it meanwhile.
use_root() {  # root
    mkdir -p "$ROOTS_CACHE"
    local using
    exec {using}>>"$1.lock"
    flock -s "$using"
}

# Runs a command in a root, with this clone in /src as the working folder:
# the root read-only, a /tmp, /dev/shm, /run and home of the run's own, and
# its own network, IPC and process namespaces, so that X display numbers,
# shared memory and everything started stay within it and end with it.
# The machine's cgroups are seen from a cgroup namespace of the run's own,
# in which everything runs at the top, in no systemd unit: programs that
# ask systemd which unit they run in (GNOME Shell 48 does so before it
# starts its X11 services, and fails them where it cannot tell) learn that
# systemd does not manage them.
in_root() {  # root, command...
    local root=$1
    shift
    bwrap --ro-bind "$root" / --dev /dev --proc /proc \
        --perms 1777 --tmpfs /tmp --perms 1777 --tmpfs /dev/shm --perms 1777 --tmpfs /var/tmp \
        --tmpfs /run --tmpfs /root \
        --tmpfs /sys --perms 0755 --dir /sys/fs --ro-bind /sys/fs/cgroup /sys/fs/cgroup \
        --bind "$PWD" /src --chdir /src \
        --unshare-net --unshare-ipc --unshare-pid --unshare-cgroup --die-with-parent \
        --clearenv --setenv PATH /usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        --setenv HOME /root --setenv LANG C.UTF-8 --setenv TERM "${TERM:-dumb}" \
        "$@"
}
