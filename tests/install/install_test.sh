#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that a desktop finds the program: the
# executable, a desktop entry that names it and its icon, and the icon at both sizes.
set -euo pipefail
cmake_cmd=${1:?usage: install_test.sh CMAKE BUILD_DIR}
build_dir=${2:?usage: install_test.sh CMAKE BUILD_DIR}
app=vesk-font-editor

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake_cmd" --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1 || {
    cat "$prefix.log" >&2; rm -f "$prefix.log"; echo "FAIL: cmake --install failed" >&2; exit 1
}
rm -f "$prefix.log"

bin="$prefix/bin/$app"
desktop="$prefix/share/applications/$app.desktop"
[ -x "$bin" ] || fail "no executable at bin/$app"

# The value of KEY in the [Desktop Entry] group.
entry() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$desktop"; }

if [ ! -f "$desktop" ]; then
    fail "no desktop entry at share/applications/$app.desktop"
else
    [ "$(entry Type)" = Application ] || fail "Type is '$(entry Type)', not Application"
    [ "$(entry Name)" = "VESK Font Editor" ] || fail "Name is '$(entry Name)'"
    [ -n "$(entry Comment)" ] || fail "the desktop entry has no Comment"
    categories=";$(entry Categories)"
    for c in Graphics Development; do
        [[ $categories == *";$c;"* ]] || fail "Categories '$(entry Categories)' lack $c"
    done
    # Exec must start the installed program, and Icon must name the installed icon.
    exec_prog=$(entry Exec | awk '{print $1}')
    [ -x "$prefix/bin/$(basename "$exec_prog")" ] || fail "Exec '$(entry Exec)' names no installed program"
    # Without a file code a double-clicked font would start an empty editor.
    [[ " $(entry Exec) " =~ \ %[fF]\  ]] || fail "Exec '$(entry Exec)' passes no file (%f)"
    icon=$(entry Icon)
    [ -n "$icon" ] || fail "the desktop entry has no Icon"
    if command -v desktop-file-validate >/dev/null 2>&1; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
    else
        echo "note: desktop-file-validate not installed; validation skipped"
    fi
fi

# Each icon must be a PNG whose own size matches its folder.
png_size() { od -An -tu1 -j16 -N8 -v "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
for size in 16 32; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/${icon:-$app}.png"
    if [ ! -f "$png" ]; then
        fail "no icon at share/icons/hicolor/${size}x${size}/apps/${icon:-$app}.png"
    elif [ "$(od -An -tx1 -N8 "$png" | tr -d ' ')" != 89504e470d0a1a0a ]; then
        fail "$png is not a PNG"
    elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
        fail "$png is $(png_size "$png"), not ${size}x${size}"
    fi
done

# The editor lives in a module the program loads from its place relative to the installed
# executable: with no display the editor stops at the display only once the module is loaded and
# accepted, which shows it is found there. Drawing needs no module.
module=$(find "$prefix" -name vesk-font-editor-gui.so -print -quit)
[ -n "$module" ] || fail "no editor module installed"
printf '\x08\x08\x08\x41\x18\x24\x42\x7e\x42\x42\x42\x00\xff' >"$prefix/a.vkf"
status=0
(unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; "$bin" "$prefix/a.vkf") 2>"$prefix/editor.err" \
    || status=$?
if [ "$status" -ne 1 ] || ! grep -q "cannot start the editor: no display" "$prefix/editor.err"; then
    fail "the installed program does not find its module: $(cat "$prefix/editor.err")"
fi
if ! (unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
      "$bin" render "$prefix/a.vkf" --text A -o "$prefix/a.png") 2>"$prefix/render.err"; then
    fail "the installed program cannot draw: $(cat "$prefix/render.err")"
elif [ "$(od -An -tx1 -N8 "$prefix/a.png" | tr -d ' ')" != 89504e470d0a1a0a ]; then
    fail "the installed program's drawing is not a PNG"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed program, desktop entry, icons and editor module check out"
