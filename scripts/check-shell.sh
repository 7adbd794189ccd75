#!/usr/bin/env bash
# Parses every shell script of the source tree without running it: a script that only runs under
# `make bench` or `make deb` would otherwise break unnoticed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
failed=0
while IFS= read -r -d '' script; do
    if ! out=$(bash -n "$script" 2>&1); then
        echo "FAIL: ${script#"$root"/} does not parse: $out" >&2
        failed=1
    fi
done < <(find "$root" \( -path "$root/build" -o -path "$root/.git" \) -prune -o -name '*.sh' -print0)
[ "$failed" -eq 0 ] && echo "every shell script parses"
