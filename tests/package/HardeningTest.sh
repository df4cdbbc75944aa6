#!/usr/bin/env bash
# The release program carries every hardening feature Debian checks for. The
# control-flow check is left out: Debian 12's own C start files carry no CET
# marks, so the linker drops them from every program built here, Debian's
# own included.
set -euo pipefail
hardening-check --nocfprotection "$1"
