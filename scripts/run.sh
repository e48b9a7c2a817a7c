#!/usr/bin/env bash
# Installs what is needed, builds the engine and runs it: scripts/run.sh [cx arguments...]
# Without arguments it runs the tour of the script language in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CXX=g++ CC=gcc scripts/build.sh build
[ $# -gt 0 ] || set -- examples/tour.cxs
exec build/cx "$@"
