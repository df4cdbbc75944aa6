# The builds whose tests come later in a run, made meanwhile in the
# background, one after another, each with its output in build.log in its
# build folder: at the idle scheduling class, on what the tests in the
# foreground leave of the cores (the end-to-end tests mostly wait on their
# X servers and compositors), so that they never hold those back.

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
            echo "Built in $((SECONDS - started)) s, at the idle scheduling class" >>"$1/build.log"
            echo "$status" >"$1/build.status.part"
            mv "$1/build.status.part" "$1/build.status"
            shift 2
        done
    ) &
    LATER_BUILDS=$!
    set +m
}

# Waits for the later build of a folder, then prints its output and
# returns how it went.
await_later_build() {  # folder
    until [ -e "$1/build.status" ]; do
        if ! kill -0 "$LATER_BUILDS" 2>/dev/null; then
            echo "The builds in the background ended before $1's" >&2
            return 1
        fi
        sleep 1
    done
    cat "$1/build.log"
    return "$(cat "$1/build.status")"
}

stop_later_builds() {
    if [ -n "$LATER_BUILDS" ] && kill -0 "$LATER_BUILDS" 2>/dev/null; then
        kill -TERM -- "-$LATER_BUILDS" 2>/dev/null || true
        wait "$LATER_BUILDS" 2>/dev/null || true
    fi
}
