# The phases of a run, each timed: phase NAME starts one and ends the one
# before it; phase_summary ends the last and prints how long each took.

PHASES=()
PHASE_NAME=
PHASE_START=$SECONDS

phase() {  # name
    phase_end
    PHASE_NAME=$1
    PHASE_START=$SECONDS
    echo "== $PHASE_NAME"
}

phase_end() {
    [ -n "$PHASE_NAME" ] || return 0
    PHASES+=("$(printf '%6s  %s' "$(duration $((SECONDS - PHASE_START)))" "$PHASE_NAME")")
    PHASE_NAME=
}

phase_summary() {
    phase_end
    echo "== Time taken:"
    printf '%s\n' "${PHASES[@]}"
    printf '%6s  %s\n' "$(duration "$SECONDS")" "in all"
}

duration() {  # seconds
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}
