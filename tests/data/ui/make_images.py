#!/usr/bin/env python3
"""Writes the nine-slice test images next to this script.

corners.png  12 x 12: 4 x 4 red corners, green edges, a blue centre.
panel.9.png  14 x 14: the same picture inside a one-pixel border whose top row and left
             column mark the stretchable middle (image pixels 5 to 8 on both axes).
"""
import os
import struct
import zlib

RED = (255, 0, 0, 255)
GREEN = (0, 255, 0, 255)
BLUE = (0, 0, 255, 255)
MARK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def picture(x, y):
    edge_x = x < 4 or x >= 8
    edge_y = y < 4 or y >= 8
    if edge_x and edge_y:
        return RED
    if edge_x or edge_y:
        return GREEN
    return BLUE


def bordered(x, y):
    if 1 <= x <= 12 and 1 <= y <= 12:
        return picture(x - 1, y - 1)
    if (y == 0 and 5 <= x <= 8) or (x == 0 and 5 <= y <= 8):
        return MARK
    return CLEAR


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, size, pixel in (("corners.png", 12, picture), ("panel.9.png", 14, bordered)):
        with open(os.path.join(here, name), "wb") as out:
            out.write(png(size, size, pixel))


if __name__ == "__main__":
    main()
