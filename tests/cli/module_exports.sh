#!/usr/bin/env bash
# The editor module exports its entry point and nothing else: any other symbol it exports could
# stand in for one of the program's own (two functions of one name, the module's taken for the
# program's) or tie the program to the module's insides.
set -euo pipefail
module=${1:?usage: module_exports.sh MODULE}

exported=$(nm -D --defined-only --format=just-symbols "$module")
if [ "$exported" != "vesk_gui_entries" ]; then
    echo "FAIL: the module exports, besides vesk_gui_entries:" >&2
    grep -vx vesk_gui_entries <<<"$exported" | c++filt | head -n 50 >&2
    [ -n "$exported" ] || echo "FAIL: the module exports nothing" >&2
    exit 1
fi
echo "the module exports its entry point alone"
