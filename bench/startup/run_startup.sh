#!/usr/bin/env bash
# Measures the editor's start-up against a bare Qt main window under an Xvfb of its own.
# Usage: run_startup.sh BENCH_BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: run_startup.sh BENCH_BUILD_DIR [RUNS]}
runs=${2:-30}
root=$(cd "$(dirname "$0")/../.." && pwd)

# A black root shows through a mapped window until the program paints it; -noreset keeps the
# server's state from one launch to the next.
exec "$root/tools/with_xvfb.sh" -noreset -br -- \
    "$build/bench/startup/vesk-startup-probe" "$runs" \
    "$build/bench/startup/vesk-startup-reference" "$build/app/vesk-font-editor"
