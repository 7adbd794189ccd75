#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree in OUT_DIR (default build/deb), so
# that the work tree stays clean and every file lands inside build/, then runs lintian on it.
# The copy holds the files git tracks or would track; without git, everything but build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build/deb}" && cd "${1:-$root/build/deb}" && pwd)
cd "$root"

name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
src="$out/$name-$version"

rm -rf "$src" "$out/$name"_*
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf - | tar -C "$src" -xf -
else
    tar --exclude=./build -cf - . | tar -C "$src" -xf -
fi

# The source package first, from the untouched copy, so lintian can check debian/ itself too.
(cd "$out" && dpkg-source --build "$src")
(cd "$src" && dpkg-buildpackage -us -uc -b -Jauto)

deb="$out/${name}_${version}_${arch}.deb"
[ -f "$deb" ] || { echo "no $deb was built" >&2; exit 1; }
lintian --fail-on error,warning --info "$out/${name}_${version}.dsc" \
    "$out/${name}_${version}_${arch}.changes"
echo "Built $deb"
