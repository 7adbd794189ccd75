#!/usr/bin/env bash
# `vesk-font-editor FILE` as a user starts it: the built program in a real X server opens a
# gzip-compressed console font given on the command line, and a file that is no font gives the
# refusal and an empty editor.
# Usage: tools/with_xvfb.sh -- open_e2e.sh PROGRAM CONSOLEFONT
set -euo pipefail
program=${1:?usage: open_e2e.sh PROGRAM CONSOLEFONT}
font=${2:?usage: open_e2e.sh PROGRAM CONSOLEFONT}

fail() {
    echo "FAIL: $*" >&2
    if [ -s "${work:-/nonexistent}/app.log" ]; then
        echo "--- program output ---" >&2
        tail -n 40 "$work/app.log" >&2
    fi
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no DISPLAY; run it through tools/with_xvfb.sh"
command -v xdotool >/dev/null 2>&1 || fail "xdotool is not installed; make test installs it"
[ -x "$program" ] || fail "no program at $program"
[ -f "$font" ] || fail "no console font at $font; make test installs console-setup-linux"

work=$(mktemp -d)
app_pid=
cleanup() {
    [ -z "$app_pid" ] || kill -KILL "$app_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM HUP

xdo() { timeout 10 xdotool "$@"; }
here=$(cd "$(dirname "$0")" && pwd)

# Starts the program on $1 with a settings folder of its own.
start() {
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
        "$program" "$1" >"$work/app.log" 2>&1 &
    app_pid=$!
}

wait_window() {
    local deadline=$((SECONDS + $2)) id
    while :; do
        id=$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$app_pid" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

quit() {
    xdo windowfocus --sync "$1" || fail "could not focus window $1"
    xdo key --clearmodifiers ctrl+q
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "Ctrl+Q did not end the program within 10 s"
    wait "$app_pid" || fail "the program ended with status $?"
    app_pid=
}

name=$(basename "$font")
title="^VESK Font Editor - ${name//./\\.}\$"
start "$font"
main=$(wait_window "$title" 30) || fail "no window titled \"VESK Font Editor - $name\""
quit "$main"

printf 'shopping list\n' >"$work/notes.txt"
start "$work/notes.txt"
refusal=$(wait_window '^Unable to Load File$' 30) || fail "no \"Unable to Load File\" message"
xdo windowfocus --sync "$refusal" && xdo key Return
main=$(wait_window '^VESK Font Editor$' 10) || fail "the editor is not left empty after a refusal"
quit "$main"
echo "opened $name from the command line; refused notes.txt"
