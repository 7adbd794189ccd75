#!/usr/bin/env python3
"""Writes font/codepagetables.inc: the character of each code of the single-byte code pages that
Windows fonts are made in, from Python's codecs (the Unicode consortium's mapping tables).

The DOS code pages take the IBM PC's pictures for codes 0x01 to 0x1F and 0x7F, which is what
the glyphs of a DOS (OEM) font show there; the Windows code pages keep the control characters,
and give a code they leave unassigned below 0xA0 the control character of the same number, as
Windows itself converts it. Other unassigned codes have no character (0xFFFF).

Usage: tools/codepages.py > font/codepagetables.inc
"""

DOS = [437, 850, 852, 866]
OTHERS = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000]
PICTURES = [0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB,
            0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C,
            0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194,
            0x25B2, 0x25BC]
NONE = 0xFFFF


def table(page):
    name = "mac_roman" if page == 10000 else "cp%d" % page
    out = []
    for code in range(256):
        try:
            text = bytes([code]).decode(name)
            assert len(text) == 1 and ord(text) <= 0xFFFF
            out.append(ord(text))
        except UnicodeDecodeError:
            out.append(code if 0x80 <= code < 0xA0 else NONE)
    if page in DOS:
        out[:32] = PICTURES
        out[0x7F] = 0x2302
    return out


print("// Made by tools/codepages.py from Python's codecs; do not edit.")
for page in DOS + OTHERS:
    chars = table(page)
    print("{ %d, {" % page)
    for row in range(0, 256, 8):
        print("    " + ", ".join("0x%04X" % c for c in chars[row:row + 8]) + ",")
    print("} },")
