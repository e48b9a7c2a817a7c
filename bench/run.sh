#!/usr/bin/env bash
# Times the interpreter workloads in cx, Tcl and Python:
#   bench/run.sh [cx binary] [workload...]
# Every workload is written three times with the same iteration counts
# (bench/cx/<name>.cxs, bench/tcl/<name>.tcl, bench/py/<name>.py). Each program
# runs CX_BENCH_RUNS times (3) and its best wall-clock time counts. A program
# that fails, times out (CX_BENCH_TIMEOUT seconds, 120) or whose interpreter is
# missing shows "n/a"; a time marked "*" printed a result other than the
# reference (Python's, else Tcl's), so that run did not do the same work.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cx=${1:-$here/../build/cx}
[ $# -gt 0 ] && shift
cx=$(realpath -m "$cx")
runs=${CX_BENCH_RUNS:-3}
limit=${CX_BENCH_TIMEOUT:-120}
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(count append chunks foreach arrays fib numfmt conditions offset)

tclsh=$(command -v tclsh8.6 || true)
python=$(command -v python3 || true)

# Runs "$@" in directory $1 $runs times with no input. Sets bestTime to the
# fastest run in seconds and output to what the first run printed; bestTime
# stays empty when the program is missing or any run fails or times out.
timeRuns() {
    local dir=$1 n start end ns best=
    shift
    bestTime=
    output=
    [ -n "$1" ] && [ -x "$1" ] || return 1
    for ((n = 0; n < runs; n++)); do
        start=$(date +%s%N)
        out=$(cd "$dir" && timeout "$limit" "$@" </dev/null 2>/dev/null) || return 1
        end=$(date +%s%N)
        ns=$((end - start))
        [ $n -eq 0 ] && output=$out
        if [ -z "$best" ] || [ $ns -lt $best ]; then best=$ns; fi
    done
    bestTime=$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')
}

# True when a program ran (it has a time) but printed other than $reference.
differs() {
    [ -n "$1" ] && [ -n "$reference" ] && [ "$2" != "$reference" ]
}

# Prints a time, "n/a" when there is none, with "*" when its output was wrong.
cell() {
    if [ -z "$1" ]; then printf 'n/a'
    elif differs "$1" "$2"; then printf '%s*' "$1"
    else printf '%s' "$1"; fi
}

ratio() {
    if [ -z "$1" ] || [ -z "$2" ]; then printf 'n/a'; return; fi
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'
}

echo "cx:     $cx"
echo "tcl:    ${tclsh:-missing} $( [ -n "$tclsh" ] && echo 'puts [info patchlevel]' | "$tclsh")"
echo "python: ${python:-missing} $( [ -n "$python" ] && "$python" -c 'import platform; print(platform.python_version())')"
echo "best of $runs runs, wall-clock seconds"
echo
format='%-12s %10s %10s %10s %8s %8s\n'
printf "$format" workload cx tcl python cx/tcl cx/python
mismatch=0
for name in "${workloads[@]}"; do
    timeRuns "$here/py" "$python" "$name.py"; pyTime=$bestTime pyOut=$output
    timeRuns "$here/tcl" "$tclsh" "$name.tcl"; tclTime=$bestTime tclOut=$output
    timeRuns "$here/cx" "$cx" "$name.cxs"; cxTime=$bestTime cxOut=$output

    reference=$pyOut
    [ -n "$pyTime" ] || reference=$tclOut
    [ -n "$pyTime" ] || [ -n "$tclTime" ] || reference=
    if differs "$tclTime" "$tclOut" || differs "$cxTime" "$cxOut"; then mismatch=1; fi
    printf "$format" "$name" "$(cell "$cxTime" "$cxOut")" \
        "$(cell "$tclTime" "$tclOut")" "$(cell "$pyTime" "$pyOut")" \
        "$(ratio "$cxTime" "$tclTime")" "$(ratio "$cxTime" "$pyTime")"
done
[ $mismatch -eq 0 ] || echo "* printed a result other than Python's (Tcl's when Python did not run): check its iteration counts"
exit 0
