# The builds of a run, made in the background, one after another, each
# with its output in build.log in its build folder, while the run's tests
# go on in the foreground. While tests run, the builds run at the idle
# scheduling class, on what the tests leave of the cores (the end-to-end
# tests mostly wait on their X servers and compositors), so that they never
# hold those back; while the run waits for a build, they run as any other
# process.

LATER_BUILDS=

# Starts the builds given, each a build folder and the function that makes
# it, which is given the folder.
start_later_builds() {  # folder function ...
    local index
    for ((index = 1; index <= $#; index += 2)); do
        mkdir -p "${!index}"
        rm -f "${!index}/build.status"
    done
    # In a process group of their own, so that stop_later_builds ends every
    # compiler they started too.
    set -m
    (
        chrt --idle --pid 0 "$BASHPID"
        while [ $# -gt 0 ]; do
            local status=0 started=$SECONDS
            "$2" "$1" </dev/null >"$1/build.log" 2>&1 || status=$?
            echo "Built in $((SECONDS - started)) s" >>"$1/build.log"
            echo "$status" >"$1/build.status.part"
            mv "$1/build.status.part" "$1/build.status"
            shift 2
        done
    ) &
    LATER_BUILDS=$!
    set +m
}

# Waits for the build of a folder, then prints its output and returns how
# it went.
await_later_build() {  # folder
    later_builds_class --other
    until [ -e "$1/build.status" ]; do
        if ! kill -0 "$LATER_BUILDS" 2>/dev/null; then
            echo "The builds in the background ended before $1's" >&2
            return 1
        fi
        sleep 1
    done
    later_builds_class --idle
    cat "$1/build.log"
    return "$(cat "$1/build.status")"
}

stop_later_builds() {
    if [ -n "$LATER_BUILDS" ] && kill -0 "$LATER_BUILDS" 2>/dev/null; then
        kill -TERM -- "-$LATER_BUILDS" 2>/dev/null || true
        wait "$LATER_BUILDS" 2>/dev/null || true
    fi
}

# Puts every process of the builds in the scheduling class given (chrt's
# --other or --idle); those they start later inherit it. A process may end
# before it is reached.
later_builds_class() {  # class
    local stat pid line fields
    for stat in /proc/[0-9]*/stat; do
        pid=${stat#/proc/}
        pid=${pid%/stat}
        # After the command's name, which may hold any character: the
        # state, the parent and the process group.
        read -r line 2>/dev/null <"$stat" || continue
        read -r -a fields <<<"${line##*) }"
        [ "${fields[2]}" = "$LATER_BUILDS" ] || continue
        chrt --all-tasks "$1" --pid 0 "$pid" 2>/dev/null || [ ! -e "$stat" ] || return
    done
}
