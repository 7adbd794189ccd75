#!/usr/bin/env bash
# The program links no more than Qt Core and loads its editor module only to start the editor or
# draw: alone in a folder, without the module, it still answers info, and starting the editor or
# drawing fails with a reason instead of a crash.
set -euo pipefail
program=${1:?usage: without_module.sh PROGRAM}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for lib in libQt6Gui libQt6Widgets; do
    [[ $needed != *"$lib"* ]] || fail "the program itself links $lib"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/vesk-font-editor"
alone="$work/vesk-font-editor"
printf '\x08\x08\x08\x41\x18\x24\x42\x7e\x42\x42\x42\x00\xff' >"$work/a.vkf"

# Runs the lone program with the given arguments; sets status, out and err.
run() {
    status=0
    out=$(timeout 30 "$alone" "$@" 2>"$work/err") || status=$?
    err=$(cat "$work/err")
}

run info "$work/a.vkf"
[ "$status" -eq 0 ] || fail "info without the module exits with $status: $err"
[[ $out == *"cell: 8 x 8"* ]] || fail "info without the module prints: $out"

run render "$work/a.vkf" --text A -o "$work/a.png"
[ "$status" -eq 2 ] || fail "render without the module exits with $status, not 2"
[[ $err == "vesk-font-editor: cannot draw: "*vesk-font-editor-gui.so* ]] \
    || fail "render without the module says: $err"
[ ! -e "$work/a.png" ] || fail "render without the module wrote an image"

run "$work/a.vkf"
[ "$status" -eq 1 ] || fail "the editor without its module exits with $status, not 1"
[[ $err == "vesk-font-editor: cannot start the editor: "*vesk-font-editor-gui.so* ]] \
    || fail "the editor without its module says: $err"

[ "$failures" -eq 0 ] || exit 1
echo "the program answers the command line without its editor module"
