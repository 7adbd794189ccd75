#!/usr/bin/env bash
# Builds a MIME database from the installed definition plus freedesktop.org's own, in a folder of
# its own so that nothing installed on the machine counts, and checks what a file manager would
# see there: .vkf files by name, and by their header bytes alone when renamed; the console, BDF
# and hex fonts the desktop entry claims, the other fonts it opens (PCF, TrueType and OpenType,
# Type 1, DOS code pages); and every type the entry lists is known.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
probe=${3:?usage: mime_test.sh CMAKE BUILD_DIR MIMEPROBE}
# shellcheck source=tests/install/common.sh
source "$here/common.sh"
need xmllint libxml2-utils
need update-mime-database shared-mime-info

definition="$prefix/share/mime/packages/$app.xml"
[ -f "$definition" ] || { echo "FAIL: no MIME definition at share/mime/packages/$app.xml" >&2; exit 1; }
xmllint --noout "$definition" || fail "xmllint refuses $definition"

freedesktop=/usr/share/mime/packages/freedesktop.org.xml
[ -f "$freedesktop" ] || { echo "FAIL: $freedesktop is missing (shared-mime-info)" >&2; exit 1; }
cp "$freedesktop" "$prefix/share/mime/packages/"
export XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/home"
mkdir -p "$XDG_DATA_HOME"
# update-mime-database reports unknown elements and bad values as warnings and goes on.
if ! out=$(PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$prefix/share/mime" 2>&1) || [ -n "$out" ]; then
    fail "update-mime-database complains: $out"
fi
samples="$prefix/samples"

# Writes FILE with the bytes given in hexadecimal.
bytes() {
    local name=$1 hex
    shift
    hex=$(printf '%s' "$@" | tr -d ' ')
    printf '%b' "$(sed 's/../\\x&/g' <<<"$hex")" >"$samples/$name"
}

mkdir -p "$samples"
declare -A expect
# A .vkf of each size, named and renamed without its extension: the three header bytes decide.
bytes small.vkf 040808 41 6090f090 90909090 ff
bytes middle.vkf 080808 41 183c6666 7e666600 ff
bytes large.vkf 101020 ff
for f in small middle large; do
    cp "$samples/$f.vkf" "$samples/$f"
    expect[$f.vkf]=application/x-vesk-font
    expect[$f]=application/x-vesk-font
done
# Near misses of the header are not taken for a font.
bytes near 080807 ff
bytes shifted 00080808 ff
# Console fonts: PSF1 and PSF2, by name; PSF2 also by its magic alone.
psf2_header="72b54a86 00000000 20000000 00000000 01000000 08000000 08000000 08000000"
bytes psf1.psf 3604 0008 "$(printf '00%.0s' {1..2048})"
bytes psf2.psf "$psf2_header" 0000000000000000
cp "$samples/psf2.psf" "$samples/psf2"
gzip -c "$samples/psf1.psf" >"$samples/psf1.psf.gz"
expect[psf1.psf]=application/x-font-linux-psf
expect[psf2.psf]=application/x-font-linux-psf
expect[psf2]=application/x-font-linux-psf
expect[psf1.psf.gz]=application/x-gz-font-linux-psf
printf 'STARTFONT 2.1\nFONT -misc-x-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n' \
    >"$samples/font.bdf"
expect[font.bdf]=application/x-font-bdf
printf '0041:0000000018242442427E424242420000\n' >"$samples/font.hex"
expect[font.hex]=text/x-unifont-hex
printf '1F600:%064d\n' 0 >"$samples/wide.hex"
expect[wide.hex]=text/x-unifont-hex
# A firmware image in Intel HEX is no font, though it shares the name *.hex.
printf ':10010000214601360121470136007EFE09D2190140\n:00000001FF\n' >"$samples/firmware.hex"
expect[firmware.hex]=text/x-ihex

# Fonts the editor opens under the types shared-mime-info gives them.
bytes font.pcf 01666370 00000000
expect[font.pcf]=application/x-font-pcf
gzip -c "$samples/font.pcf" >"$samples/font.pcf.gz"
expect[font.pcf.gz]=application/x-font-pcf
bytes font.ttf 00010000 000c0080 00030040
expect[font.ttf]=font/ttf
bytes font.otf 4f54544f 000c0080 00030040
expect[font.otf]=font/otf
bytes font.ttc 74746366 00010000 00000001
expect[font.ttc]=font/collection
bytes font.woff2 774f4632 00010000
expect[font.woff2]=font/woff2
printf '%%!PS-AdobeFont-1.0: Sample 001.000\n' >"$samples/font.pfa"
expect[font.pfa]=application/x-font-type1
# DOS code pages: MS-DOS and DR-DOS files, by name and renamed.
bytes ega.cpi ff464f4e 54202020 00000000 00000000 0100
bytes dr.cpi 7f445246 4f4e5420 00000000 00000000 0100
cp "$samples/dr.cpi" "$samples/drfont"
expect[ega.cpi]=application/x-font-dos
expect[dr.cpi]=application/x-font-dos
expect[drfont]=application/x-font-dos

files=("${!expect[@]}" near shifted)
mapfile -t got < <(cd "$samples" && "$probe" "${files[@]}")
for i in "${!files[@]}"; do
    f=${files[$i]}
    if [ -n "${expect[$f]:-}" ]; then
        [ "${got[$i]:-}" = "${expect[$f]}" ] || fail "$f is taken for '${got[$i]:-}', not ${expect[$f]}"
    else
        [ "${got[$i]:-}" != application/x-vesk-font ] || fail "$f is taken for a VESK font"
    fi
done

# What the desktop's own xdg-mime says, through its generic reader of the same database.
need xdg-mime xdg-utils
need mimetype libfile-mimeinfo-perl
for f in font.hex wide.hex firmware.hex; do
    got=$(cd "$samples" && env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
        -u GNOME_DESKTOP_SESSION_ID xdg-mime query filetype "$f" 2>&1) || true
    [ "$got" = "${expect[$f]}" ] || fail "xdg-mime takes $f for '$got', not ${expect[$f]}"
done

# Every type the desktop entry claims must exist under that very name, not an alias.
mapfile -t types < <(desktop_mime_types)
[ ${#types[@]} -gt 0 ] || fail "the desktop entry lists no MimeType"
mapfile -t known < <("$probe" --type "${types[@]}")
for i in "${!types[@]}"; do
    [ "${known[$i]:-}" = "${types[$i]}" ] || fail "MimeType ${types[$i]} is '${known[$i]:-}' in the database"
done

finish "the MIME definition builds and maps each sample font to its type"
