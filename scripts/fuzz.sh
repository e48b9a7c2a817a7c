#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 300): scripts/fuzz.sh [seconds] [target...]
# The targets run side by side (CX_FUZZ_JOBS at once, half the cores by
# default); each is single-threaded.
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
jobs=${CX_FUZZ_JOBS:-$(( ($(nproc) + 1) / 2 ))}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Runs one target on a copy of its corpus; leaves its log and status in $results.
fuzzOne() {
  local t=$1 corpus=fuzz/corpus/${1#fuzz_} work status=0
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  build-fuzz/"$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" >"$results/$t.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    mkdir -p fuzz-failures
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* fuzz-failures/ 2>/dev/null || true
  fi
  echo "$status" >"$results/$t.status"
  rm -rf "$work"
}

running=0
for t in "${targets[@]}"; do
  fuzzOne "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  status=$(cat "$results/$t.status" 2>/dev/null || echo 1)
  echo "-- $t for ${secs}s"
  if [ "$status" -ne 0 ]; then
    # Show the report; the input that failed is kept in fuzz-failures/.
    grep -A40 -m1 -E '^==[0-9]+==ERROR|runtime error|deadly signal|ERROR: libFuzzer' "$results/$t.log" \
      || tail -n 40 "$results/$t.log"
    echo "-- $t failed (status $status); inputs kept in fuzz-failures/"
    failed=1
  else
    tail -n 4 "$results/$t.log"
  fi
done
exit "$failed"
