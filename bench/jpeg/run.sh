#!/usr/bin/env bash
# Times the engine's JPEG decoder against djpeg on a 12-megapixel picture:
#   bench/jpeg/run.sh [width height] [cjpeg options...]
# The picture (4000x3000 by default) is made and compressed with cjpeg (4:2:0,
# quality 90 unless options are given); each decoder's best of CX_BENCH_RUNS
# runs (5) counts.  djpeg runs with the accurate integer transform and no
# smoothing, as the decoder computes, once with its SIMD code and once
# without (JSIMD_FORCENONE).  Not part of the test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$here/../../src/images
width=${1:-4000}
height=${2:-3000}
shift 2 || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-quality 90 -sample 2x2)
runs=${CX_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++17 -O2 -I"$src" "$here/decode.cpp" "$src/CXJpegDecoder.cpp" \
    "$src/CXJpegDecoder_scan.cpp" -o "$work/decode"
"$work/decode" --ppm "$width" "$height" >"$work/in.ppm"
cjpeg "${options[@]}" -outfile "$work/in.jpg" "$work/in.ppm"

# Best wall-clock time of $runs runs of a command, in seconds.
best() {
    local t best=
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

ours=$("$work/decode" "$work/in.jpg" "$runs")
simd=$(best djpeg -dct int -nosmooth -outfile /dev/null "$work/in.jpg")
plain=$(JSIMD_FORCENONE=1 best djpeg -dct int -nosmooth -outfile /dev/null "$work/in.jpg")
printf '%dx%d, %s bytes, cjpeg %s\n' "$width" "$height" "$(stat -c %s "$work/in.jpg")" "${options[*]}"
printf 'decoder        %.4f s\n' "$ours"
printf 'djpeg (SIMD)   %.4f s   ratio %.2f\n' "$simd" "$(echo "$ours / $simd" | bc -l)"
printf 'djpeg (plain)  %.4f s   ratio %.2f\n' "$plain" "$(echo "$ours / $plain" | bc -l)"
