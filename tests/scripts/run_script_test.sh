#!/usr/bin/env bash
# Runs one script test and compares what cx did with what the test expects:
#   run_script_test.sh <cx binary> <dir>/<name>.cxs|<name>.args
# cx runs in <dir> as "cx" (found through PATH, so messages show a stable
# program name) with a clean environment, and gets <name>.cxs as its only
# argument, or the lines of <name>.args (one argument per line) when that file
# exists. Standard input is <name>.in, else empty. Expected: <name>.out
# (standard output, exact), <name>.err (standard error, exact; absent means
# empty), <name>.status (exit status; absent means 0).
# CX_UPDATE_EXPECTED=1 rewrites the expected files from the run instead.
# CX_SCRIPT_TIMEOUT sets the time limit in seconds (30).
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <cx binary> <test.cxs|test.args>" >&2
    exit 2
fi
cx=$1
test=$2
dir=$(cd "$(dirname "$test")" && pwd) || exit 2
name=$(basename "$test")
name=${name%.*}
base=$dir/$name
label=$(basename "$dir")/$name
limit=${CX_SCRIPT_TIMEOUT:-30}
maxDiffLines=200
[[ $limit =~ ^[1-9][0-9]*$ ]] || { echo "CX_SCRIPT_TIMEOUT must be a whole number of seconds" >&2; exit 2; }

fail() {
    echo "FAIL $label: $*"
    exit 1
}

[ -x "$cx" ] || fail "no cx binary at $cx (build it first)"
cxDir=$(cd "$(dirname "$cx")" && pwd)
[ "$(basename "$cx")" = cx ] || fail "the binary must be named cx, not $(basename "$cx")"

if [ -f "$base.args" ]; then
    mapfile -t args <"$base.args"
elif [ -f "$base.cxs" ]; then
    args=("$name.cxs")
else
    fail "neither $name.cxs nor $name.args in $dir"
fi
input=/dev/null
[ -f "$base.in" ] && input=$base.in

work=$(mktemp -d "${TMPDIR:-/tmp}/cxscript.XXXXXX") || fail "cannot make a temporary directory"
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

# The clean environment: a private HOME, the C locale, cx's own directory
# first on PATH, nothing else except the sanitizer settings of the caller.
environment=("HOME=$work/home" "LC_ALL=C" "PATH=$cxDir:/usr/bin:/bin")
for variable in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!variable:-}" ] && environment+=("$variable=${!variable}")
done

started=$SECONDS
(cd "$dir" && exec timeout -k 5 "$limit" env -i "${environment[@]}" cx "${args[@]}") \
    <"$input" >"$work/out" 2>"$work/err"
status=$?
timedOut=0
if { [ $status -eq 124 ] || [ $status -eq 137 ]; } && [ $((SECONDS - started)) -ge $((limit - 1)) ]; then
    timedOut=1
fi

# The command as a reader could type it again, for the failure report.
command="cd $(printf '%q' "$dir") && env -i$(printf ' %q' "${environment[@]}") cx$(printf ' %q' "${args[@]}")"
[ "$input" = /dev/null ] || command+=" <$name.in"

if [ -n "${CX_UPDATE_EXPECTED:-}" ] && [ "$CX_UPDATE_EXPECTED" != 0 ]; then
    [ $timedOut -eq 0 ] || fail "timed out after $limit s; expected files left unchanged"
    cp "$work/out" "$base.out"
    if [ -s "$work/err" ]; then cp "$work/err" "$base.err"; else rm -f "$base.err"; fi
    if [ $status -ne 0 ]; then echo "$status" >"$base.status"; else rm -f "$base.status"; fi
    echo "updated the expected results of $label (exit status $status)"
    exit 0
fi

# Prints a unified diff of expected file $1 (label $2) against actual file $3,
# cut to $maxDiffLines lines.
showDiff() {
    diff -u --text --label "expected ($2)" --label actual "$1" "$3" >"$work/diff"
    head -n $maxDiffLines "$work/diff" | sed 's/^/    /'
    local lines
    lines=$(wc -l <"$work/diff")
    [ "$lines" -le $maxDiffLines ] || echo "    ... $((lines - maxDiffLines)) more diff lines"
}

# Describes an exit status, naming the signal when it looks like one.
describeStatus() {
    if [ "$1" -gt 128 ] && [ "$1" -lt 160 ]; then
        echo "$1 (killed by SIG$(kill -l $(($1 - 128)) 2>/dev/null)?)"
    else
        echo "$1"
    fi
}

expectedStatus=0
if [ -f "$base.status" ]; then
    expectedStatus=$(tr -d ' \t\r\n' <"$base.status")
    [[ $expectedStatus =~ ^[0-9]+$ ]] || fail "$name.status must hold one exit status number, not '$expectedStatus'"
fi
expectedErr=/dev/null
errLabel="empty, no $name.err"
[ -f "$base.err" ] && { expectedErr=$base.err; errLabel=$name.err; }

problems=()
[ $timedOut -eq 0 ] || problems+=("timed out after $limit s and was killed")
[ $timedOut -eq 1 ] || [ "$status" -eq "$expectedStatus" ] ||
    problems+=("exit status $(describeStatus "$status"), expected $expectedStatus")
if [ ! -f "$base.out" ]; then
    problems+=("no expected output $name.out (create it with CX_UPDATE_EXPECTED=1)")
elif ! cmp -s "$base.out" "$work/out"; then
    problems+=("standard output differs")
fi
cmp -s "$expectedErr" "$work/err" || problems+=("standard error differs")

[ ${#problems[@]} -eq 0 ] && exit 0

echo "FAIL $label"
for problem in "${problems[@]}"; do echo "  $problem"; done
echo "  command: $command"
if [ ! -f "$base.out" ]; then
    echo "  standard output:"
    showDiff /dev/null "none" "$work/out"
elif ! cmp -s "$base.out" "$work/out"; then
    echo "  standard output:"
    showDiff "$base.out" "$name.out" "$work/out"
fi
if ! cmp -s "$expectedErr" "$work/err"; then
    echo "  standard error:"
    showDiff "$expectedErr" "$errLabel" "$work/err"
fi
exit 1
