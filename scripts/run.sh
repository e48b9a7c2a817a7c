#!/usr/bin/env bash
# Installs what is needed, builds the engine and runs it: scripts/run.sh [cx arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CXX=g++ CC=gcc scripts/build.sh build
exec build/cx "$@"
