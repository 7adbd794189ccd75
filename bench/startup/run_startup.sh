#!/usr/bin/env bash
# Measures the editor's start-up against a bare Qt main window under an Xvfb of its own.
# Usage: run_startup.sh BENCH_BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: run_startup.sh BENCH_BUILD_DIR [RUNS]}
runs=${2:-30}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A black root shows through a mapped window until the program paints it; -noreset keeps the
# server's state from one launch to the next.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -br 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$work/display" || {
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
}

mkdir -m 700 "$work/runtime"
env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR \
    DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    "$build/bench/startup/vesk-startup-probe" "$runs" \
    "$build/bench/startup/vesk-startup-reference" "$build/app/vesk-font-editor"
