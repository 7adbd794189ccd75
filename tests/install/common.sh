# shellcheck shell=bash
# Sourced by the install tests: installs the build into a fresh prefix ($prefix, removed on exit)
# and counts failures. Usage: source common.sh CMAKE BUILD_DIR
cmake_cmd=${1:?usage: CMAKE BUILD_DIR ...}
build_dir=${2:?usage: CMAKE BUILD_DIR ...}
app=vesk-font-editor

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A missing judge fails the test: make test installs every one of them.
need() {
    command -v "$1" >/dev/null 2>&1 || {
        echo "FAIL: $1 is missing; install package $2 (scripts/install-deps.sh does)" >&2
        exit 1
    }
}

"$cmake_cmd" --install "$build_dir" --prefix "$prefix" >"$prefix/install.log" 2>&1 || {
    cat "$prefix/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1
}
rm -f "$prefix/install.log"

# The value of KEY in the [Desktop Entry] group of the installed desktop entry.
desktop="$prefix/share/applications/$app.desktop"
entry() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$desktop"; }

# The MimeType list of the desktop entry, one a line, sorted.
desktop_mime_types() { entry MimeType | tr ';' '\n' | sed '/^$/d' | sort; }

finish() {
    [ "$failures" -eq 0 ] || exit 1
    echo "$1"
}
