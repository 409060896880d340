#!/usr/bin/env python3
"""Draws the programs' icon, an attitude indicator, into a Windows .ico file.

    make_icon.py OUT.ico

16, 32 and 48 pixels as 32-bit bitmaps (what every Explorer view reads), 256 as PNG.
Only the standard library: the icon is drawn pixel by pixel, 4 x 4 samples a pixel.
"""
import math
import struct
import sys
import zlib

BEZEL = (0x20, 0x24, 0x28)
SKY = (0x2F, 0x7F, 0xD8)
GROUND = (0x8A, 0x5A, 0x2B)
WHITE = (0xF4, 0xF4, 0xF4)
YELLOW = (0xFF, 0xC8, 0x1E)
BANK = math.radians(12)


def sample(x, y):
    """Colour and coverage at (x, y) in a -1..1 square, or None outside the icon."""
    # A rounded square bezel.
    r = 0.22
    qx, qy = max(abs(x) - (1 - r), 0), max(abs(y) - (1 - r), 0)
    if qx * qx + qy * qy > r * r:
        return None
    d = math.hypot(x, y)
    if d > 0.82:
        return BEZEL
    # Coordinates in the banked horizon's frame (y grows downwards).
    c, s = math.cos(BANK), math.sin(BANK)
    hx, hy = c * x + s * y, -s * x + c * y
    # The aircraft symbol: two wing bars and a centre dot, fixed to the glass.
    if abs(y - 0.05) < 0.07 and 0.22 < abs(x) < 0.62:
        return YELLOW
    if math.hypot(x, y - 0.05) < 0.09:
        return YELLOW
    if abs(hy + 0.12) < 0.035:
        return WHITE
    return SKY if hy < -0.12 else GROUND


def draw(size):
    """size x size RGBA rows, top row first."""
    n = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size * 2 - 1
                    y = (py + (sy + 0.5) / n) / size * 2 - 1
                    col = sample(x, y)
                    if col:
                        hits += 1
                        for i in range(3):
                            acc[i] += col[i]
            a = hits * 255 // (n * n)
            row.append(tuple(v // hits for v in acc) + (a,) if hits else (0, 0, 0, 0))
        rows.append(row)
    return rows


def bmp_entry(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    # The AND mask: all zero (the alpha channel decides), rows padded to 32 bits.
    mask = bytes(((size + 31) // 32 * 4) * size)
    return header + pixels + mask


def png_entry(rows):
    size = len(rows)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    entries = []
    for size in (16, 32, 48, 256):
        rows = draw(size)
        entries.append((size, png_entry(rows) if size == 256 else bmp_entry(rows)))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        dim = size % 256  # 0 means 256
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in entries)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
