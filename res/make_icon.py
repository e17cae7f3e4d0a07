#!/usr/bin/env python3
"""Draws Ferrowyn's emblem and writes it as res/ferrowyn.ico.

The emblem is a navy disc in an aqua ring carrying a white "F" with a
small yellow spark at its upper right.  It is drawn from one description
at each size, so the 16 and 32 pixel images stay alike; both use the
standard 16-colour palette (4 bits per pixel) with an AND mask for the
transparent corners, which every Windows version down to CE can show.

Run it again after changing the drawing: python3 res/make_icon.py
"""
import os
import struct
import sys

# The standard 16-colour palette in its usual order, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
NAVY, TEAL, YELLOW, AQUA, WHITE = 4, 6, 11, 14, 15
TRANSPARENT = None

# Rectangles of the letter, in fractions of the image: (left, top, right, bottom).
LETTER = [
    (0.31, 0.24, 0.45, 0.77),  # stem
    (0.31, 0.24, 0.69, 0.36),  # top bar
    (0.31, 0.46, 0.61, 0.57),  # middle bar
]
SPARK = (0.66, 0.46, 0.76, 0.57)


def inside(rect, u, v):
    left, top, right, bottom = rect
    return left <= u < right and top <= v < bottom


def colour_at(size, x, y):
    """Palette index of pixel (x, y), top-down, or TRANSPARENT."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    r = ((u - 0.5) ** 2 + (v - 0.5) ** 2) ** 0.5
    if r > 0.5:
        return TRANSPARENT
    ring = 0.42 if size < 32 else 0.45
    if r > ring:
        return AQUA
    if r > ring - 0.05 and size >= 32:
        return TEAL
    if any(inside(rect, u, v) for rect in LETTER):
        return WHITE
    if inside(SPARK, u, v):
        return YELLOW
    return NAVY


def row_bytes(bits_per_pixel, width):
    return ((bits_per_pixel * width + 31) // 32) * 4


def dib(size):
    """One icon image: BITMAPINFOHEADER, palette, colour bits, AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0,
                         (row_bytes(4, size) + row_bytes(1, size)) * size, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        pixels = [colour_at(size, x, y) for x in range(size)]
        line = bytearray(row_bytes(4, size))
        bits = bytearray(row_bytes(1, size))
        for x, index in enumerate(pixels):
            if index is TRANSPARENT:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += line
        mask += bits
    return header + palette + bytes(colour) + bytes(mask)


def ico(sizes):
    images = [dib(size) for size in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b''.join(images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, 'ferrowyn.ico')
    with open(target, 'wb') as f:
        f.write(ico([16, 32]))


if __name__ == '__main__':
    main()
