#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: the normal build
# with g++, the clang build under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== g++ build and tests"
CXX=g++ CC=gcc scripts/build.sh build -DCX_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== clang build with AddressSanitizer and UndefinedBehaviorSanitizer"
CXX=clang++ CC=clang scripts/build.sh build-asan -DCX_WERROR=ON -DCX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets (short run)"
scripts/fuzz.sh 20
