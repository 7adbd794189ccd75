#!/usr/bin/env bash
# Runs the program's --version and --help with no display and no Qt platform chosen: a
# QApplication there would abort, so passing shows the options are answered before one exists.
set -euo pipefail
program=${1:?usage: without_display.sh PROGRAM}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs the program with the given arguments; sets status, out and err.
run() {
    local errfile
    errfile=$(mktemp)
    status=0
    out=$(timeout 30 "$program" "$@" 2>"$errfile") || status=$?
    err=$(cat "$errfile")
    rm -f "$errfile"
}

run --version
[ "$status" -eq 0 ] || fail "--version exits with $status: $err"
[ "$out" = "vesk-font-editor 3.0.0" ] || fail "--version prints '$out'"
[ -z "$err" ] || fail "--version writes to standard error: $err"

run --help
[ "$status" -eq 0 ] || fail "--help exits with $status: $err"
[[ $out == *"--version"* && $out == *FILE* ]] || fail "--help does not list --version and FILE: $out"

run --no-such-option --help
[ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"
[[ $err == *no-such-option* ]] || fail "an unknown option is not named on standard error: $err"
[ -z "$out" ] || fail "an unknown option prints to standard output: $out"

[ "$failures" -eq 0 ] || exit 1
echo "--version and --help work without a display"
