#!/usr/bin/env bash
# Checks what software centres and man read: the AppStream metadata validates and agrees with the
# desktop entry, the program and the project version; the manual page formats without a warning
# and documents every option the program's --help lists; debian/ has the same version; the
# license is MIT (Expat) everywhere, and no address that does not exist is given.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
version=${3:?usage: metadata_test.sh CMAKE BUILD_DIR VERSION SOURCE_DIR}
source_dir=${4:?usage: metadata_test.sh CMAKE BUILD_DIR VERSION SOURCE_DIR}
# shellcheck source=tests/install/common.sh
source "$here/common.sh"
need appstreamcli appstream
need xmllint libxml2-utils
need man man-db

# --- AppStream metadata ---
mapfile -t metainfos < <(find "$prefix/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)
[ ${#metainfos[@]} -eq 1 ] || { echo "FAIL: want one file in share/metainfo, found ${#metainfos[@]}" >&2; exit 1; }
metainfo=${metainfos[0]}
xpath() { xmllint --xpath "$1" "$metainfo" 2>/dev/null || true; }

out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli refuses the metadata: $out"
if grep -qE '^[EW]:' <<<"$out"; then fail "appstreamcli warns: $out"; fi

id=$(xpath 'string(/component/id)')
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") is not named after its id $id"
launchable=$(xpath 'string(/component/launchable[@type="desktop-id"])')
[ -f "$prefix/share/applications/$launchable" ] || fail "launchable $launchable is not an installed desktop entry"
binary=$(xpath 'string(/component/provides/binary)')
[ -x "$prefix/bin/$binary" ] || fail "provided binary '$binary' is not installed"
newest=$(xpath 'string(/component/releases/release[1]/@version)')
[ "$newest" = "$version" ] || fail "the newest release is '$newest', the project is $version"
[ "$(xpath 'string(/component/project_license)')" = MIT ] || fail "the project license is not MIT"

mediatypes=$(xpath '/component/provides/mediatype/text()' | sort)
[ "$mediatypes" = "$(desktop_mime_types)" ] ||
    fail "metadata media types ($(tr '\n' ' ' <<<"$mediatypes")) differ from the desktop MimeType"

# --- Manual page ---
page="$prefix/share/man/man1/$app.1"
if [ ! -f "$page" ]; then
    fail "no manual page at share/man/man1/$app.1"
else
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man cannot format $page"
    [ -z "$warnings" ] || fail "man warns about the page: $warnings"
    grep -q "^\.TH .*\"$app $version\"" "$page" || fail "the page's .TH does not say $app $version"
    # Every option of --help, in the page's escaped form (\-\-help).
    mapfile -t options < <(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        "$prefix/bin/$app" --help | grep -oE '^ +-[^ ]*( --[a-z-]+)?' | grep -oE -- '--?[a-z-]+')
    [ ${#options[@]} -ge 2 ] || fail "--help lists no options"
    for option in "${options[@]}"; do
        grep -qF -- "${option//-/\\-}" "$page" || fail "the page does not document $option"
    done
fi

# --- The Debian package names the same version and license as the project ---
changelog=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
[ "$changelog" = "$version" ] || fail "debian/changelog is at '$changelog', the project is $version"
grep -q '^License: Expat$' "$source_dir/debian/copyright" || fail "debian/copyright does not say License: Expat"
grep -q '^Copyright (c) 2026 The VESK Font Editor developers$' "$source_dir/LICENSE" ||
    fail "LICENSE does not name the copyright holder"
grep -q '^MIT License$' "$source_dir/LICENSE" || fail "LICENSE is not the MIT license"
grep -q '^## License$' "$source_dir/README.md" || fail "the README has no License section"

# --- No address that does not exist: none is public yet ---
for f in "$metainfo" "$source_dir/debian/control" "$source_dir/debian/copyright" \
    "$source_dir/CMakeLists.txt"; do
    ! grep -q 'github\.com/vesk' "$f" || fail "$f names github.com/vesk, which does not exist"
done
[ -z "$(xpath '/component/url')" ] || fail "the metadata gives an address"
[ -z "$(xpath '/component/screenshots')" ] || fail "the metadata gives screenshot addresses"

finish "AppStream metadata, manual page and package version check out"
