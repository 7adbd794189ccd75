#!/usr/bin/env bash
# Times the command line as a user's shell runs it, each beside its floor in the same run:
# converting Unifont's hex file to BDF against Unifont's own hex2bdf (goal: at most 0.1 x), to an
# OpenType bitmap font against Unifont's own hex2otf format=bitmap (goal: at most 1.5 x, peak
# memory at most 64 MB), to a TrueType font against hex2otf format=truetype (goal: at most 1 x, peak
# memory at most 128 MB), drawing every character of DejaVu Sans at 16 pixels into BDF against
# otf2bdf -p 16 -r 72 (goal: at most 1 x), and
# `info` of a .vkf font against a bare QCoreApplication program (goal: at most 2 x), and `render`
# of a short line of text against the same (goal: at most 1.2 x: it loads no more than Qt Core).
# Usage: run_cli_bench.sh BENCH_BUILD_DIR
set -euo pipefail
build=${1:?usage: run_cli_bench.sh BENCH_BUILD_DIR}
program="$build/app/vesk-font-editor"
bare="$build/bench/cli/vesk-bare-qcore"
unifont=/usr/share/unifont/unifont.hex
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for tool in hyperfine hex2bdf hex2otf otf2bdf python3; do
    command -v "$tool" >/dev/null || { echo "run_cli_bench.sh: $tool is missing" >&2; exit 2; }
done
[ -r "$unifont" ] || { echo "run_cli_bench.sh: $unifont is missing" >&2; exit 2; }
[ -r "$dejavu" ] || { echo "run_cli_bench.sh: $dejavu is missing" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# A full 16 x 16 .vkf font: every code defined, every pixel set (the largest such file).
python3 - "$work/full.vkf" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(bytes([16, 16, 32]))
    for code in range(256):
        f.write(bytes([code]) + b"\xff" * 32)
    f.write(b"\xff")
PY

# Prints "name: a ms vs floor b ms = ratio (goal, met|MISSED)" from hyperfine's JSON.
report() {
    python3 - "$1" "$2" "$3" <<'PY'
import json, sys
path, name, goal = sys.argv[1], sys.argv[2], float(sys.argv[3])
measured, floor = (r["mean"] for r in json.load(open(path))["results"])
ratio = measured / floor
print(f"{name}: {measured * 1000:.1f} ms vs floor {floor * 1000:.1f} ms = {ratio:.3f} x "
      f"(goal <= {goal} x, {'met' if ratio <= goal else 'MISSED'})")
PY
}

# The same work both ways: read the whole file, write BDF to a file.
if "$program" convert "$unifont" "$work/check.bdf" 2>"$work/err"; then
    hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/convert.json" \
        "'$program' convert '$unifont' '$work/ours.bdf'" \
        "hex2bdf < '$unifont' > '$work/theirs.bdf'" >/dev/null
    report "$work/convert.json" "convert unifont.hex out.bdf vs hex2bdf" 0.1
else
    echo "convert unifont.hex out.bdf: cannot run yet: $(cat "$work/err")"
fi

# The same work both ways: read the whole file, write one 16-pixel strike of 1-bit glyphs.
if "$program" convert "$unifont" "$work/check.otb" 2>"$work/err"; then
    hyperfine --style basic -N --warmup 2 --runs 20 --export-json "$work/otb.json" \
        "'$program' convert '$unifont' '$work/ours.otb'" \
        "hex2otf hex='$unifont' out='$work/theirs.otb' format=bitmap" >/dev/null
    report "$work/otb.json" "convert unifont.hex out.otb vs hex2otf format=bitmap" 1.5
    /usr/bin/time -f %M -o "$work/peak" "$program" convert "$unifont" "$work/ours.otb"
    /usr/bin/time -f %M -o "$work/theirpeak" hex2otf hex="$unifont" out="$work/theirs.otb" \
        format=bitmap
    python3 - "$(cat "$work/peak")" "$(cat "$work/theirpeak")" \
        "$(stat -c %s "$work/ours.otb")" "$(stat -c %s "$work/theirs.otb")" <<'PY'
import sys
ours, theirs, size, their_size = (int(v) for v in sys.argv[1:])
print(f"convert unifont.hex out.otb: peak memory {ours / 1024:.1f} MB vs hex2otf "
      f"{theirs / 1024:.1f} MB (goal <= 64 MB, {'met' if ours <= 64 * 1024 else 'MISSED'}); "
      f"file {size} bytes vs hex2otf {their_size} bytes")
PY
else
    echo "convert unifont.hex out.otb: cannot run yet: $(cat "$work/err")"
fi

# The same work both ways: read the whole file, write the glyphs as outlines of their pixels.
if "$program" convert "$unifont" "$work/check.ttf" 2>"$work/err"; then
    hyperfine --style basic -N --warmup 2 --runs 20 --export-json "$work/ttf.json" \
        "'$program' convert '$unifont' '$work/ours.ttf'" \
        "hex2otf hex='$unifont' out='$work/theirs.ttf' format=truetype" >/dev/null
    report "$work/ttf.json" "convert unifont.hex out.ttf vs hex2otf format=truetype" 1.0
    /usr/bin/time -f %M -o "$work/peak" "$program" convert "$unifont" "$work/ours.ttf"
    /usr/bin/time -f %M -o "$work/theirpeak" hex2otf hex="$unifont" out="$work/theirs.ttf" \
        format=truetype
    python3 - "$(cat "$work/peak")" "$(cat "$work/theirpeak")" \
        "$(stat -c %s "$work/ours.ttf")" "$(stat -c %s "$work/theirs.ttf")" <<'PY'
import sys
ours, theirs, size, their_size = (int(v) for v in sys.argv[1:])
print(f"convert unifont.hex out.ttf: peak memory {ours / 1024:.1f} MB vs hex2otf "
      f"{theirs / 1024:.1f} MB (goal <= 128 MB, {'met' if ours <= 128 * 1024 else 'MISSED'}); "
      f"file {size} bytes vs hex2otf {their_size} bytes")
PY
else
    echo "convert unifont.hex out.ttf: cannot run yet: $(cat "$work/err")"
fi

# The same work both ways: every character of an outline font drawn by FreeType at 16 pixels
# and written as BDF, to standard output (which hyperfine throws away). otf2bdf exits with 8
# even when it has written the font, so failures are ignored once ours is seen to work.
if "$program" convert "$dejavu" - --to bdf --size 16 >/dev/null 2>"$work/err"; then
    hyperfine --style basic -N -i --warmup 2 --runs 20 --export-json "$work/outline.json" \
        "'$program' convert '$dejavu' - --to bdf --size 16" \
        "otf2bdf -p 16 -r 72 '$dejavu'" >/dev/null
    report "$work/outline.json" "convert DejaVuSans.ttf --size 16 to BDF vs otf2bdf -p 16 -r 72" 1
else
    echo "convert DejaVuSans.ttf --size 16: cannot run yet: $(cat "$work/err")"
fi

hyperfine --style basic -N --warmup 5 --runs 100 --export-json "$work/info.json" \
    "'$program' info '$work/full.vkf'" "'$bare'" >/dev/null
report "$work/info.json" "info of a 16 x 16 .vkf font vs a bare QCoreApplication" 2

# To standard output, which hyperfine throws away: a file would be synced to disk before it
# replaces the old one, and that wait is the disk's, not the drawing's.
hyperfine --style basic -N --warmup 5 --runs 100 --export-json "$work/render.json" \
    "'$program' render '$work/full.vkf' --text 'Hello, world!' --scale 2 -o -" \
    "'$bare'" >/dev/null
report "$work/render.json" "render of a short line of a 16 x 16 .vkf font vs a bare QCoreApplication" 1.2
