#!/usr/bin/env bash
# The editor as a user meets it: the built program in a real X server, driven with synthetic
# input. Ctrl+E makes an 8 x 8 font, the mouse draws on the grid (clicks, a drag and a right
# click), Ctrl+S opens the real save dialog, a name without extension is typed, and Ctrl+Q quits.
# The saved file is then checked byte for byte.
# Usage: tools/with_xvfb.sh -- save_e2e.sh PROGRAM (the wrapper gives it an X server of its own)
set -euo pipefail
program=${1:?usage: save_e2e.sh PROGRAM}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2elib.sh
. "$here/e2elib.sh"

# The program's temporary files go to a folder of their own, so a leftover one is seen.
mkdir "$work/tmp" "$work/fonts"
TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
    "$program" >"$work/app.log" 2>&1 &
app_pid=$!

focus() { xdo windowfocus --sync "$1" || fail "could not focus window $1"; }

main=$(wait_window '^VESK Font Editor$' 30) || fail "the main window \"VESK Font Editor\" did not appear"
focus "$main"
xdo key --clearmodifiers ctrl+e
wait_window '^VESK Font Editor - New Font$' 10 >/dev/null ||
    fail "Ctrl+E did not make a new font (title is \"$(xdo getwindowname "$main")\")"

# The client area fills the window below the menu bar and is 204 pixels high; the grid's drawing
# area starts inside picEdit's 2-pixel border, picEdit being at (133, 9) in the client area.
eval "$(xdo getwindowgeometry --shell "$main")"
grid_x=$((X + 133 + 2))
grid_y=$((Y + HEIGHT - 204 + 9 + 2))
cell_x() { echo $((grid_x + 20 * $1 + 10)); }
cell_y() { echo $((grid_y + 20 * $1 + 10)); }
point() { xdo mousemove --sync "$(cell_x "$1")" "$(cell_y "$2")"; }

# Two clicks, a drag along row 2 from column 1 to 4 through every cell, and a right click that
# clears one of the dragged cells again.
point 0 0 && xdo click 1
point 7 7 && xdo click 1
point 1 2 && xdo mousedown 1
for col in 2 3 4; do point "$col" 2; done
xdo mouseup 1
point 2 2 && xdo click 3
black=("0 0" "7 7" "1 2" "3 2" "4 2")

xdo key --clearmodifiers ctrl+s
dialog=$(wait_window '^Save VESK Font File$' 15) || fail "Ctrl+S did not open the \"Save VESK Font File\" dialog"
focus "$dialog"
# The field may still be settling; a short pause keeps the first typed keys from being lost.
sleep 0.3
xdo type --delay 20 "$work/fonts/glyphs"
xdo key Return
wait_window '^VESK Font Editor - glyphs\.vkf$' 15 >/dev/null ||
    fail "the save did not finish: no window titled \"VESK Font Editor - glyphs.vkf\""

quit "$main"

# Expected file: the 8 x 8 header, the record of 0x21 with one byte per row (pixel x of a row is
# bit 0x80 >> x), and the end byte.
rows=(0 0 0 0 0 0 0 0)
for p in "${black[@]}"; do
    read -r x y <<<"$p"
    rows[y]=$((rows[y] | (0x80 >> x)))
done
expected="08 08 08 21"
for r in "${rows[@]}"; do expected+=$(printf ' %02x' "$r"); done
expected+=" ff"

saved="$work/fonts/glyphs.vkf"
[ -f "$saved" ] || fail "no file at $saved; the folder holds: $(ls -A "$work/fonts")"
actual=$(od -An -tx1 -v "$saved" | xargs)
[ "$actual" = "$expected" ] || fail "saved bytes differ
expected: $expected
actual:   $actual"
[ "$(ls -A "$work/fonts")" = glyphs.vkf ] || fail "the font folder holds more than the font: $(ls -A "$work/fonts")"
[ -z "$(ls -A "$work/tmp")" ] || fail "temporary files left behind: $(ls -A "$work/tmp")"
echo "saved $saved: $actual"
