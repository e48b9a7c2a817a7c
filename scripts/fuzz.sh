#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 300): scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-300}
shift || true
CXX=clang++ CC=clang scripts/build.sh build-fuzz -DCX_FUZZ=ON -DCX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do [ -e "$f" ] && targets+=("$(basename "$f" .cpp)"); done
fi
for t in "${targets[@]}"; do
  corpus=fuzz/corpus/${t#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $t for ${secs}s"
  log=$(mktemp)
  status=0
  build-fuzz/"$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    # Show the report and keep the input that failed, for a regression file.
    grep -A40 -m1 -E '^==[0-9]+==ERROR|runtime error|deadly signal|ERROR: libFuzzer' "$log" || tail -n 40 "$log"
    mkdir -p fuzz-failures
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* fuzz-failures/ 2>/dev/null || true
    echo "-- $t failed (status $status); inputs kept in fuzz-failures/"
    rm -rf "$work" "$log"
    exit "$status"
  fi
  tail -n 4 "$log"
  rm -rf "$work" "$log"
done
