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
# lo comes up through SIOCGIFFLAGS / SIOCSIFFLAGS, so no network tool is
# needed beside python3, which the tests use anyway.
exec unshare -n -- bash -c '
python3 - <<"PY" || { echo "SKIP: cannot bring up lo" >&2; exit 77; }
import fcntl, socket, struct
s = socket.socket()
request = struct.pack("16sh", b"lo", 0)
flags = struct.unpack("16sh", fcntl.ioctl(s, 0x8913, request))[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sh", b"lo", flags | 1))
PY
exec "$@"' netns "$@"
