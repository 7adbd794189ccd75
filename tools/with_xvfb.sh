#!/usr/bin/env bash
# Runs a command against an Xvfb of its own, so nothing needs a display: picks a free display,
# waits until the server takes clients, and ends the server however the command ends. Qt
# programs started by the command use that server and Qt's own look, whatever the desktop.
# Usage: with_xvfb.sh [XVFB_OPTION...] -- COMMAND [ARG...]
set -euo pipefail

options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
done
if [ $# -lt 2 ]; then
    echo "usage: with_xvfb.sh [XVFB_OPTION...] -- COMMAND [ARG...]" >&2
    exit 2
fi
shift
command -v Xvfb >/dev/null 2>&1 || {
    echo "Xvfb is not installed; scripts/install-deps.sh installs it (make test runs it)" >&2
    exit 1
}

dir=$(mktemp -d)
xvfb_pid=
command_pid=
cleanup() {
    [ -z "$command_pid" ] || kill "$command_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A random display far above the usual ones, skipping any that a server elsewhere on the
# machine holds (its lock file, or its socket in the abstract namespace, which is shared even
# where /tmp is not); the server writes the number to descriptor 3 once it takes clients.
display=
for _ in $(seq 20); do
    n=$((1000 + RANDOM % 9000))
    [ ! -e "/tmp/.X$n-lock" ] || continue
    ! grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null || continue
    : >"$dir/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "${options[@]}" \
        3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        grep -q '^[0-9][0-9]*$' "$dir/display" && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if grep -q '^[0-9][0-9]*$' "$dir/display"; then
        display=$(cat "$dir/display")
        break
    fi
    # Taken after all, or too slow: end this one and try another number.
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
[ -n "$display" ] || {
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    exit 1
}

mkdir -m 700 "$dir/runtime"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$dir/runtime"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION QT_QPA_PLATFORMTHEME QT_SCALE_FACTOR
# In the background, so a signal to this script is handled at once and ends the command too.
"$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
