#!/usr/bin/env python3
"""Prints the pixels of a PNG file, one row a line: '#' for a dark pixel, '.' for a light one.

Reads greyscale and palette images of 1 to 8 bits without interlacing, which is what render
writes; anything else, or a broken file, exits with 1 and a reason, so a test can tell a valid
image from a stray one.
"""
import struct
import sys
import zlib


def fail(why):
    print(f"pngpixels.py: {why}", file=sys.stderr)
    sys.exit(1)


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at = 8
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail(f"bad CRC in {kind!r}")
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return
    fail("no IEND")


def unfilter(raw, height, line, step):
    rows, prior, at = [], bytearray(line), 0
    for _ in range(height):
        kind, row = raw[at], bytearray(raw[at + 1 : at + 1 + line])
        at += 1 + line
        for i in range(line):
            a = row[i - step] if i >= step else 0
            b = prior[i]
            c = prior[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                fail(f"unknown filter {kind}")
        rows.append(row)
        prior = row
    return rows


def main():
    data = open(sys.argv[1], "rb").read()
    header, palette, idat = None, None, b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if header is None:
        fail("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if colour not in (0, 3) or depth not in (1, 2, 4, 8) or interlace:
        fail(f"colour type {colour}, depth {depth}, interlace {interlace} not read here")
    if colour == 3 and palette is None:
        fail("no palette")
    line = (width * depth + 7) // 8
    rows = unfilter(zlib.decompress(idat), height, line, 1)
    top = (1 << depth) - 1
    for row in rows:
        out = []
        for x in range(width):
            bit = x * depth
            value = (row[bit // 8] >> (8 - depth - bit % 8)) & top
            grey = sum(palette[value]) / 3 if colour == 3 else value * 255 / top
            out.append("#" if grey < 128 else ".")
        print("".join(out))


main()
