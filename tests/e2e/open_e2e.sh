#!/usr/bin/env bash
# `vesk-font-editor FILE` as a user starts it: the built program in a real X server opens a
# gzip-compressed console font given on the command line, and a file that is no font gives the
# refusal and an empty editor.
# Usage: tools/with_xvfb.sh -- open_e2e.sh PROGRAM CONSOLEFONT
set -euo pipefail
program=${1:?usage: open_e2e.sh PROGRAM CONSOLEFONT}
font=${2:?usage: open_e2e.sh PROGRAM CONSOLEFONT}

[ -f "$font" ] || { echo "FAIL: no console font at $font; make test installs console-setup-linux" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2elib.sh
. "$here/e2elib.sh"

# Starts the program on $1 with a settings folder of its own.
start() {
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
        "$program" "$1" >"$work/app.log" 2>&1 &
    app_pid=$!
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
