#!/usr/bin/env python3
"""Draws Quarvel's icon, a small calculator with a Q on its screen, and writes
it as a Windows icon with a 32 x 32 and a 16 x 16 image of 16 colours each.
With --png DIR it also writes PNGs for desktop icon themes: the two images as
drawn, and larger sizes (48, 64, 128, 256) scaled up from them pixel for pixel.

Usage: make_icon.py OUT.ico [--png DIR]
"""
import struct
import sys
import zlib

# The 16 standard colours.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, RED, LIME, YELLOW, WHITE = 0, 4, 7, 9, 10, 11, 15

Q_5x7 = ["01110", "10001", "10001", "10001", "10101", "10010", "01101"]
Q_4x5 = ["0110", "1001", "1001", "1011", "0111"]


def draw(size):
    """Returns rows of palette indices, None for transparent."""
    px = [[None] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    def glyph(x0, y0, rows, colour):
        for dy, row in enumerate(rows):
            for dx, bit in enumerate(row):
                if bit == "1":
                    px[y0 + dy][x0 + dx] = colour

    if size == 32:
        rect(5, 0, 26, 31, BLACK)       # outline
        rect(6, 1, 25, 30, NAVY)        # body
        rect(8, 3, 23, 13, BLACK)       # screen bezel
        rect(9, 4, 22, 12, LIME)        # screen
        glyph(13, 5, Q_5x7, BLACK)
        for row in range(4):
            for col in range(4):
                x, y = 8 + col * 4, 16 + row * 3
                colour = YELLOW if (row, col) == (0, 0) else RED if (row, col) == (3, 3) else SILVER
                rect(x, y, x + 2, y + 1, colour)
        rect(8, 28, 23, 28, WHITE)      # bottom highlight
    else:
        rect(2, 0, 13, 15, BLACK)
        rect(3, 1, 12, 14, NAVY)
        rect(4, 2, 11, 8, LIME)
        glyph(6, 3, Q_4x5, BLACK)
        for row in range(3):
            for col in range(3):
                x, y = 4 + col * 3, 10 + row * 2
                colour = RED if (row, col) == (2, 2) else SILVER
                rect(x, y, x + 1, y, colour)
    return px


def dib(px):
    size = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    xor_rows, and_rows = [], []
    for row in reversed(px):  # bottom-up
        nibbles = [0 if c is None else c for c in row]
        data = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(data + b"\0" * (-len(data) % 4))
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is None else 0)
        mask = bits.to_bytes(size // 8, "big")
        and_rows.append(mask + b"\0" * (-len(mask) % 4))
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for px in images:
        blob = dib(px)
        size = len(px)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def png(px, scale=1):
    size = len(px) * scale
    raw = b""
    for row in px:
        line = b"\0" + b"".join(
            (bytes(PALETTE[c]) + b"\xff" if c is not None else b"\0\0\0\0") * scale for c in row)
        raw += line * scale

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--png"):
        sys.exit(__doc__)
    images = [draw(32), draw(16)]
    with open(argv[1], "wb") as f:
        f.write(ico(images))
    if len(argv) == 4:
        small, large = images[1], images[0]
        for size, px, scale in ((16, small, 1), (32, large, 1), (48, small, 3),
                                (64, large, 2), (128, large, 4), (256, large, 8)):
            with open(f"{argv[3]}/quarvel-{size}.png", "wb") as f:
                f.write(png(px, scale))


if __name__ == "__main__":
    main(sys.argv)
