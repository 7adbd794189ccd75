#!/usr/bin/env bash
# The program checks the editor module's file before it loads it: a pipe in its place is refused
# at once instead of hanging the load, and a module of another version is refused from the
# version note in its file, before any of its code (its constructors run as it loads) can run. A
# module of this version whose entries are laid out otherwise is refused before they are used.
set -euo pipefail
program=${1:?usage: module_checks.sh PROGRAM MODULE OTHER_MODULE OTHER_LAYOUT_MODULE}
module=${2:?}
other=${3:?}
otherLayout=${4:?}
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The program and its module copied to a folder of their own, as the build places them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root/bin"
alone="$work/root/bin/vesk-font-editor"
cp "$program" "$alone"
place="$work/root/bin/$(realpath --relative-to="$(dirname "$program")" "$module")"
mkdir -p "$(dirname "$place")"
printf '\x08\x08\x08\x41\x18\x24\x42\x7e\x42\x42\x42\x00\xff' >"$work/a.vkf"

# Runs the copied program with the given arguments; sets status and err.
run() {
    status=0
    timeout 30 "$alone" "$@" >/dev/null 2>"$work/err" </dev/null || status=$?
    err=$(cat "$work/err")
}

# With no display the editor stops after loading its module, at the display: the module passed.
noDisplay="vesk-font-editor: cannot start the editor: no display (DISPLAY or WAYLAND_DISPLAY is not set)"
cp "$module" "$place"
run "$work/a.vkf"
[ "$status" -eq 1 ] || fail "the editor with its module exits with $status, not 1"
[ "$err" = "$noDisplay" ] || fail "the editor with its module says: $err"

rm "$place"
mkfifo "$place"
run "$work/a.vkf"
[ "$status" -eq 1 ] || fail "the editor with a pipe as its module exits with $status, not 1"
[ "$err" = "vesk-font-editor: cannot start the editor: $place: not a regular file" ] \
    || fail "the editor with a pipe as its module says: $err"
# Drawing never opens the module.
run render "$work/a.vkf" --text A -o "$work/b.png"
[ "$status" -eq 0 ] || fail "render with a pipe as the module exits with $status: $err"

rm "$place"
cp "$other" "$place"
version=$("$program" --version)
run "$work/a.vkf"
[ "$status" -eq 1 ] || fail "the editor with a module of another version exits with $status, not 1"
[ "$err" = "vesk-font-editor: cannot start the editor: $place: of version 0.0.1-other, the program of ${version##* }" ] \
    || fail "the editor with a module of another version says: $err"

rm "$place"
cp "$otherLayout" "$place"
run "$work/a.vkf"
[ "$status" -eq 1 ] || fail "the editor with a module of another layout exits with $status, not 1"
[[ $err =~ ^"vesk-font-editor: cannot start the editor: $place: of entry layout "([0-9]+)", the program of "([0-9]+)$ ]] \
    && [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[2]}" ] \
    || fail "the editor with a module of another layout says: $err"

[ "$failures" -eq 0 ] || exit 1
echo "the program checks its module's file before it loads it"
