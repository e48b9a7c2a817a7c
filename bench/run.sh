#!/usr/bin/env bash
# Times the interpreter workloads in cx, Tcl, Python and Lua:
#   bench/run.sh [--growth] [cx binary] [workload...]
# Every workload is written once per language with the same work
# (bench/cx/<name>.cxs, bench/tcl/<name>.tcl, bench/py/<name>.py,
# bench/lua/<name>.lua); each takes a scale as its first argument (default 1)
# that multiplies its work. The programs run in rounds, one run of each
# interpreter per round, CX_BENCH_RUNS rounds (3); the median wall-clock time
# counts. A program that fails, times out (CX_BENCH_TIMEOUT seconds, 120) or
# whose interpreter is missing shows "n/a"; a time marked "*" printed a result
# other than the reference (Python's, else Tcl's), so it did not do the work.
#
# --growth runs cx (and Python, for comparison) on each workload at scale 1
# and at scale 4 in the same rounds and prints the ratio of the two times: near
# 4 where the work is linear, far above it where a step costs in proportion to
# the whole text instead of the part it touches.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
growth=0
if [ "${1:-}" = "--growth" ]; then
    growth=1
    shift
fi
cx=${1:-$here/../build/cx}
[ $# -gt 0 ] && shift
cx=$(realpath -m "$cx")
runs=${CX_BENCH_RUNS:-3}
limit=${CX_BENCH_TIMEOUT:-120}
workloads=("$@")
[ ${#workloads[@]} -gt 0 ] || workloads=(count append chunks foreach arrays fib numfmt conditions
                                          offset switch branches offsetwalk deepchunks bigarg
                                          lineoffsetwalk wordoffsetwalk deepput deeptokens countlines bigreturn lastlines
                                          lastwords longline lasttokens longtokens
                                          replace textops)

tclsh=$(command -v tclsh8.6 || true)
python=$(command -v python3 || true)
lua=$(command -v lua5.4 || true)

# One run of a program: runOnce KEY DIR SCALE COMMAND...  Appends the time in
# nanoseconds to times[KEY] (or marks the key failed) and keeps the output of
# its first run in outputs[KEY].
declare -A times outputs failed
runOnce() {
    local key=$1 dir=$2 scale=$3 start end out
    shift 3
    [ -n "${failed[$key]:-}" ] && return
    if [ -z "$1" ] || [ ! -x "$1" ]; then
        failed[$key]=1
        return
    fi
    start=$(date +%s%N)
    if ! out=$(cd "$dir" && timeout "$limit" "$@" "$scale" </dev/null 2>/dev/null); then
        failed[$key]=1
        return
    fi
    end=$(date +%s%N)
    [ -z "${outputs[$key]+set}" ] && outputs[$key]=$out
    times[$key]="${times[$key]:-} $((end - start))"
}

# The median of a key's times in seconds, or empty when it has none.
median() {
    [ -n "${failed[$1]:-}" ] && return
    [ -n "${times[$1]:-}" ] || return
    printf '%s\n' ${times[$1]} | sort -n | awk '{ t[NR] = $1 }
        END { m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.3f", m / 1e9 }'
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

# Runs every program of one workload once, in a fixed order.
runRound() {
    local name=$1
    if [ $growth -eq 1 ]; then
        runOnce "cx1" "$here/cx" 1 "$cx" "$name.cxs"
        runOnce "cx4" "$here/cx" 4 "$cx" "$name.cxs"
        runOnce "py1" "$here/py" 1 "$python" "$name.py"
        runOnce "py4" "$here/py" 4 "$python" "$name.py"
    else
        runOnce "cx" "$here/cx" 1 "$cx" "$name.cxs"
        runOnce "tcl" "$here/tcl" 1 "$tclsh" "$name.tcl"
        runOnce "py" "$here/py" 1 "$python" "$name.py"
        runOnce "lua" "$here/lua" 1 "$lua" "$name.lua"
    fi
}

echo "cx:     $cx"
echo "tcl:    ${tclsh:-missing} $( [ -n "$tclsh" ] && echo 'puts [info patchlevel]' | "$tclsh")"
echo "python: ${python:-missing} $( [ -n "$python" ] && "$python" -c 'import platform; print(platform.python_version())')"
echo "lua:    ${lua:-missing} $( [ -n "$lua" ] && "$lua" -v 2>&1 | awk '{ print $2 }')"
echo "median of $runs interleaved runs, wall-clock seconds, $(nproc) cores"
echo
if [ $growth -eq 1 ]; then
    format='%-12s %10s %10s %8s %10s %10s %8s\n'
    printf "$format" workload "cx 1" "cx 4" "4/1" "python 1" "python 4" "4/1"
else
    format='%-12s %9s %9s %9s %9s %8s %9s %8s\n'
    printf "$format" workload cx tcl python lua cx/tcl cx/python cx/lua
fi
mismatch=0
for name in "${workloads[@]}"; do
    times=() outputs=() failed=()
    for ((round = 0; round < runs; round++)); do runRound "$name"; done
    if [ $growth -eq 1 ]; then
        c1=$(median cx1) c4=$(median cx4) p1=$(median py1) p4=$(median py4)
        printf "$format" "$name" "${c1:-n/a}" "${c4:-n/a}" "$(ratio "$c4" "$c1")" \
            "${p1:-n/a}" "${p4:-n/a}" "$(ratio "$p4" "$p1")"
        continue
    fi
    cxTime=$(median cx) tclTime=$(median tcl) pyTime=$(median py) luaTime=$(median lua)
    reference=${outputs[py]:-}
    [ -n "$pyTime" ] || reference=${outputs[tcl]:-}
    [ -n "$pyTime" ] || [ -n "$tclTime" ] || reference=
    for k in cx tcl lua; do
        differs "$(median $k)" "${outputs[$k]:-}" && mismatch=1
    done
    printf "$format" "$name" "$(cell "$cxTime" "${outputs[cx]:-}")" \
        "$(cell "$tclTime" "${outputs[tcl]:-}")" "$(cell "$pyTime" "${outputs[py]:-}")" \
        "$(cell "$luaTime" "${outputs[lua]:-}")" \
        "$(ratio "$cxTime" "$tclTime")" "$(ratio "$cxTime" "$pyTime")" "$(ratio "$cxTime" "$luaTime")"
done
[ $mismatch -eq 0 ] || echo "* printed a result other than Python's (Tcl's when Python did not run): check its work"
exit 0
