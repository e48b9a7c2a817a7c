#!/usr/bin/env bash
# Checks the script test driver itself, without the script language: a stand-in
# "cx" runs each test script as a bash script (or prints its arguments), and
# every case checks the driver's verdict and report.
#   driver_selftest.sh <run_script_test.sh>
set -uo pipefail
# Case texts are printf formats and hold literal $ on purpose.
# shellcheck disable=SC2016,SC2059

driver=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/cxdriver.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/cases"
cat >"$work/bin/cx" <<'EOF'
#!/bin/bash
case "$1" in *.cxs) exec bash "$@" ;; esac
printf '%d args\n' $#
printf '[%s]\n' "$@"
EOF
chmod +x "$work/bin/cx"
cases=$work/cases
failures=0

# Writes $2 (printf format, so \n works) into the case file $1.
put() { printf -- "$2" >"$cases/$1"; }

# Runs the driver on case $1 with the environment assignments that follow;
# leaves its exit status in verdict and its report in report.
runCase() {
    local file=$1
    shift
    report=$(env "$@" CXNOFILES=1 "$driver" "$work/bin/cx" "$cases/$file" 2>&1)
    verdict=$?
}

# check <description> <expected verdict> [text the report must hold...]
check() {
    local what=$1 want=$2 text
    shift 2
    if [ "$verdict" -ne "$want" ]; then
        echo "not ok: $what: driver exit status $verdict, expected $want"
        echo "$report" | sed 's/^/    /'
        failures=$((failures + 1))
        return
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" <<<"$report"; then
            echo "not ok: $what: report lacks '$text'"
            echo "$report" | sed 's/^/    /'
            failures=$((failures + 1))
            return
        fi
    done
    echo "ok: $what"
}

# Matching output, error and status pass; the environment is the clean one.
put env.cxs 'case $HOME in */cxscript.*/home) echo private-home ;; esac
[ -d "$HOME" ] && [ -w "$HOME" ] && echo home-writable
echo "dir=${PWD##*/} LC_ALL=$LC_ALL CXNOFILES=${CXNOFILES-unset} LEAK=${LEAK-unset}"
case ${PATH%%%%:*} in */cxdriver.*/bin) echo own-bin-first ;; esac
echo "$HOME" >home.txt
cat
echo oops >&2
exit 3
'
put env.out 'private-home\nhome-writable\ndir=cases LC_ALL=C CXNOFILES=unset LEAK=unset\nown-bin-first\n'
put env.err 'oops\n'
put env.status '3\n'
runCase env.cxs LEAK=1
check "clean environment, exact output, error and status" 0
home=$(cat "$cases/home.txt")
if [ -e "$home" ]; then
    echo "not ok: the private HOME $home is left behind"
    failures=$((failures + 1))
fi

# Output differences show as a unified diff, and a missing final newline counts.
put diff.cxs 'printf "alpha\\nbeta\\ngamma"\n'
put diff.out 'alpha\nbeta\ngamma\n'
runCase diff.cxs
check "output without its final newline fails" 1 "FAIL cases/diff" "standard output differs" \
    "--- expected (diff.out)" "+++ actual" "\\ No newline at end of file"
put diff.out 'alpha\nBETA\ngamma'
runCase diff.cxs
check "changed line shows in the diff" 1 "-BETA" "+beta" "command: cd "

# Standard error: absent .err means it must be empty.
put noisy.cxs 'echo hello; echo "warning: odd" >&2\n'
put noisy.out 'hello\n'
runCase noisy.cxs
check "unexpected standard error fails" 1 "standard error differs" "+warning: odd" "empty, no noisy.err"

# Exit status: reported with the expected one, signals named.
put status.cxs 'exit 4\n'
put status.out ''
runCase status.cxs
check "wrong exit status fails" 1 "exit status 4, expected 0"
put status.status '4\n'
runCase status.cxs
check "expected exit status passes" 0
put crash.cxs 'ulimit -c 0; kill -SEGV $$\n'
put crash.out ''
runCase crash.cxs
check "a crash is named" 1 "139 (killed by SIGSEGV?)"
put badstatus.cxs 'true\n'
put badstatus.out ''
put badstatus.status 'zero\n'
runCase badstatus.cxs
check "malformed .status is reported" 1 "badstatus.status must hold one exit status number"

# Arguments from .args, one per line, empty lines and blanks kept.
put args.args '-display\ntwo words\n\n$HOME\n'
put args.out '4 args\n[-display]\n[two words]\n[]\n[$HOME]\n'
runCase args.args
check "arguments from .args" 0

# Standard input from .in, else empty (a script reading it must not hang).
put input.cxs 'cat\n'
put input.in 'line one\nline two\n'
put input.out 'line one\nline two\n'
runCase input.cxs
check "standard input from .in" 0
put silent.cxs 'cat; echo end\n'
put silent.out 'end\n'
runCase silent.cxs
check "standard input is empty without .in" 0

# Time limit.
put slow.cxs 'echo started; sleep 20; echo finished\n'
put slow.out 'started\nfinished\n'
start=$SECONDS
runCase slow.cxs CX_SCRIPT_TIMEOUT=1
check "a script over the time limit is killed" 1 "timed out after 1 s"
[ $((SECONDS - start)) -lt 10 ] || { echo "not ok: the time limit did not stop the script"; failures=$((failures + 1)); }

# Missing expectations and missing tests are clear failures.
put fresh.cxs 'echo new\n'
runCase fresh.cxs
check "missing .out fails and says how to make it" 1 "no expected output fresh.out" "CX_UPDATE_EXPECTED=1" "+new"
runCase nothing.cxs
check "a missing test fails" 1 "neither nothing.cxs nor nothing.args"

# Update mode writes .out always, .err and .status only when not empty or 0.
put update.cxs 'echo out; echo err >&2; exit 2\n'
runCase update.cxs CX_UPDATE_EXPECTED=1
check "update mode rewrites the expected files" 0 "updated the expected results of cases/update"
for file in update.out:out update.err:err update.status:2; do
    if [ "$(cat "$cases/${file%%:*}" 2>/dev/null)" != "${file#*:}" ]; then
        echo "not ok: update mode wrote a wrong ${file%%:*}"
        failures=$((failures + 1))
    fi
done
runCase update.cxs
check "updated expectations pass" 0
put update.cxs 'printf quiet\n'
runCase update.cxs CX_UPDATE_EXPECTED=1
check "update mode again" 0
if [ -e "$cases/update.err" ] || [ -e "$cases/update.status" ] || [ "$(cat "$cases/update.out")" != quiet ]; then
    echo "not ok: update mode kept a stale .err or .status, or wrote a wrong .out"
    failures=$((failures + 1))
fi
runCase update.cxs CX_UPDATE_EXPECTED=0
check "CX_UPDATE_EXPECTED=0 compares" 0
runCase slow.cxs CX_UPDATE_EXPECTED=1 CX_SCRIPT_TIMEOUT=1
check "update mode refuses a run that timed out" 1 "expected files left unchanged"
[ "$(cat "$cases/slow.out")" = "$(printf 'started\nfinished')" ] ||
    { echo "not ok: a timed-out update changed slow.out"; failures=$((failures + 1)); }

[ $failures -eq 0 ] || { echo "$failures driver checks failed"; exit 1; }
echo "all driver checks passed"
