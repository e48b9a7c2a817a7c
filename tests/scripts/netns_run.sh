#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only the loopback
# interface up, so that what it listens on or looks up never leaves this
# machine: a name lookup fails at once instead of asking a name server.
#   netns_run.sh <command> [args...]
# Exits 77 (a skipped test) when no namespace can be made here.
set -uo pipefail
if ! unshare -n true 2>/dev/null; then
    echo "SKIP: unshare -n is not permitted here" >&2
    exit 77
fi
exec unshare -n -- bash -c 'ip link set lo up 2>/dev/null || { echo "SKIP: cannot bring up lo" >&2; exit 77; }; exec "$@"' netns "$@"
