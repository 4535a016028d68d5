#!/usr/bin/env python3
"""Draws the program's icon and cursors and writes them to src/res.

The pictures are small enough to keep as drawings here, so that changing
one is an edit and a rerun rather than a trip through a paint program.
"""
import os
import struct
import sys

SIZE = 32

# The 16-colour palette every display has, as (r, g, b).
VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, GREEN, SILVER, GRAY, LIME, WHITE = 0, 2, 7, 8, 10, 15

# A pixel is a palette index, or None where the picture is transparent.


def row_bits(bits):
    """One mask row, most significant bit first, padded to 32 bits."""
    data = bytearray((len(bits) + 31) // 32 * 4)
    for x, bit in enumerate(bits):
        if bit:
            data[x // 8] |= 0x80 >> (x % 8)
    return bytes(data)


def row_nibbles(indices):
    data = bytearray((len(indices) * 4 + 31) // 32 * 4)
    for x, index in enumerate(indices):
        data[x // 2] |= index << (4 if x % 2 == 0 else 0)
    return bytes(data)


def dib(pixels, bit_count, palette):
    """BITMAPINFOHEADER, palette, XOR image and AND mask, rows bottom-up."""
    height = len(pixels)
    width = len(pixels[0])
    xor_rows, and_rows = [], []
    for row in reversed(pixels):
        indices = [0 if p is None else p for p in row]  # transparent: AND 1, XOR black
        xor_rows.append(row_nibbles(indices) if bit_count == 4 else row_bits(indices))
        and_rows.append(row_bits([p is None for p in row]))
    image = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bit_count, 0,
                         len(image), 0, 0, 0, 0)
    rgbquads = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + rgbquads + image


def icon_file(pixels, bit_count, palette, hot_spot=None):
    """ICONDIR with one entry; a hot spot makes it a cursor (type 2)."""
    image = dib(pixels, bit_count, palette)
    height, width = len(pixels), len(pixels[0])
    kind = 1 if hot_spot is None else 2
    planes, bits = (1, bit_count) if hot_spot is None else hot_spot
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, len(palette) % 256, 0,
                        planes, bits, len(image), 6 + 16)
    return directory + entry + image


def from_drawing(rows, colours):
    assert len(rows) == SIZE and all(len(r) == SIZE for r in rows), "drawings are 32 x 32"
    return [[colours[c] for c in row] for row in rows]


def outlined(white):
    """White pixels with a one-pixel black rim, so they show on any background."""
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y, x in white:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if 0 <= y + dy < SIZE and 0 <= x + dx < SIZE:
                    pixels[y + dy][x + dx] = BLACK
    for y, x in white:
        pixels[y][x] = WHITE
    return pixels


# --- the main icon: a light-grey slab in perspective, checkered on top -----

def main_icon():
    # Drawn at 45 degrees, one pixel back per row, so that the edges and the
    # checker cells stay crisp. The top face spans rows 10..19 and shifts right
    # as it recedes; the front and the right side are 6 pixels thick.
    top_rows, front_left, width, thickness = range(10, 20), 1, 22, 6
    bottom = top_rows.stop - 1
    pixels = [[None] * SIZE for _ in range(SIZE)]

    def put(x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            pixels[y][x] = colour

    for y in top_rows:
        back = bottom - y  # how far this row recedes
        for u in range(width):
            # Checker cells of 2 x 2 in the face's own coordinates.
            put(front_left + back + u, y, WHITE if (u // 2 + back // 2) % 2 == 0 else SILVER)
    for y in range(bottom + 1, bottom + 1 + thickness):
        for x in range(front_left, front_left + width):
            put(x, y, SILVER)
    right = front_left + width  # first column of the side face
    side_columns = range(right, min(SIZE, right + len(top_rows)))

    def side_top(x):  # the row just below the top face in column x
        return bottom - (x - right)

    for x in side_columns:
        for y in range(side_top(x), side_top(x) + thickness):
            put(x, y, GRAY)

    # Outline: the rim against the background, then the edges between faces.
    opaque = [[p is not None for p in row] for row in pixels]
    for y in range(SIZE):
        for x in range(SIZE):
            if opaque[y][x] and any(
                    not (0 <= y + dy < SIZE and 0 <= x + dx < SIZE and opaque[y + dy][x + dx])
                    for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1))):
                pixels[y][x] = BLACK
    for x in range(front_left, right):
        put(x, bottom + 1, BLACK)  # top face / front
    for y in range(bottom + 1, bottom + 1 + thickness):
        put(right - 1, y, BLACK)  # front / side
    for x in side_columns:
        put(x, side_top(x), BLACK)  # top face / side

    # The drive's activity light.
    put(18, 22, LIME)
    put(19, 22, LIME)
    put(18, 23, GREEN)
    put(19, 23, GREEN)
    return pixels


# --- the cursors -------------------------------------------------------------

def view_cursor():
    """A square frame around the hot spot with a stroke out of each corner."""
    centre, half, stroke = 15, 4, 4
    white = set()
    for i in range(-half, half + 1):
        for y, x in ((centre - half, centre + i), (centre + half, centre + i),
                     (centre + i, centre - half), (centre + i, centre + half)):
            white.add((y, x))
    for sy in (-1, 1):
        for sx in (-1, 1):
            for step in range(1, stroke + 1):
                white.add((centre + sy * (half + step), centre + sx * (half + step)))
    return outlined(white)


HAND = [
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "............###.................",
    "...........#ooo#................",
    "...........#ooo#................",
    "...........#ooo#................",
    "...........#ooo#................",
    "...........#ooo####.............",
    "...........#ooo#ooo####.........",
    "...........#ooo#ooo#ooo###......",
    "...........#ooo#ooo#ooo#oo#.....",
    "........####ooo#ooo#ooo#oo#.....",
    ".......#ooo#ooo#ooo#ooo#oo#.....",
    ".......#ooo#ooooooooooooooo#....",
    ".......#oooooooooooooooooooo#...",
    "........#ooooooooooooooooooo#...",
    ".........#oooooooooooooooooo#...",
    "..........#ooooooooooooooooo#...",
    "...........#oooooooooooooooo#...",
    "............#ooooooooooooooo#...",
    ".............#ooooooooooooo#....",
    ".............#ooooooooooooo#....",
    ".............#ooooooooooooo#....",
    ".............###############....",
    "................................",
    "................................",
    "................................",
    "................................",
]


def hand_cursor():
    return from_drawing(HAND, {".": None, "#": BLACK, "o": WHITE})


MONO = [(0, 0, 0), (0xFF, 0xFF, 0xFF)]
MONO_INDEX = {None: None, BLACK: 0, WHITE: 1}


def mono(pixels):
    return [[MONO_INDEX[p] for p in row] for row in pixels]


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src", "res")
    if len(sys.argv) > 1:
        res = sys.argv[1]
    files = {
        "mainicon.ico": icon_file(main_icon(), 4, VGA_PALETTE),
        "view.cur": icon_file(mono(view_cursor()), 1, MONO, hot_spot=(15, 15)),
        "hand.cur": icon_file(mono(hand_cursor()), 1, MONO, hot_spot=(13, 6)),
    }
    for name, data in files.items():
        with open(os.path.join(res, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
