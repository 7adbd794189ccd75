#!/usr/bin/env bash
# The program links no more than Qt Core and loads its editor module only to start the editor:
# alone in a folder, without the module, it still answers info and draws with render, and
# starting the editor fails with a reason instead of a crash.
set -euo pipefail
program=${1:?usage: without_module.sh PROGRAM}
pixels=$(dirname "$0")/pngpixels.py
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

# The glyph of A, then an empty box for B, which the font lacks, each pixel drawn 2 x 2.
run render "$work/a.vkf" --text 'A\nB' --scale 2 -o "$work/a.png"
[ "$status" -eq 0 ] || fail "render without the module exits with $status: $err"
[ -z "$err" ] || fail "render without the module says: $err"
expected=$(python3 - <<'PY'
rows = [0x18, 0x24, 0x42, 0x7E, 0x42, 0x42, 0x42, 0x00]
rows += [0xFF] + [0x81] * 6 + [0xFF]
for bits in rows:
    line = "".join("##" if bits & (0x80 >> x) else ".." for x in range(8))
    print(line + "\n" + line)
PY
)
drawn=$(python3 "$pixels" "$work/a.png") || fail "render without the module wrote no valid PNG"
[ "$drawn" = "$expected" ] || fail "render without the module drew:
$drawn
not:
$expected"
# Drawing loads no more than the program links: Qt Gui stays out.
loaded=$(LD_DEBUG=libs timeout 30 "$alone" render "$work/a.vkf" --text A -o - 2>&1 >/dev/null) || true
[[ $loaded != *libQt6Gui* ]] || fail "render loads Qt Gui"
[[ $loaded == *libQt6Core* ]] || fail "LD_DEBUG shows no libraries loaded: $loaded"

run "$work/a.vkf"
[ "$status" -eq 1 ] || fail "the editor without its module exits with $status, not 1"
[[ $err == "vesk-font-editor: cannot start the editor: "*vesk-font-editor-gui.so* ]] \
    || fail "the editor without its module says: $err"

[ "$failures" -eq 0 ] || exit 1
echo "the program answers the command line without its editor module"
