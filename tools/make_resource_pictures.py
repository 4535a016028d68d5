#!/usr/bin/env python3
"""Draws the program's icons, cursors and the about box's picture and writes them to src/res.

The pictures are small enough to keep as drawings here, so that changing
one is an edit and a rerun rather than a trip through a paint program.
"""
import math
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
    return multi_icon_file([pixels], bit_count, palette, hot_spot)


def multi_icon_file(images, bit_count, palette, hot_spot=None):
    """ICONDIR with one entry per picture, the images after the directory."""
    kind = 1 if hot_spot is None else 2
    planes, bits = (1, bit_count) if hot_spot is None else hot_spot
    directory = struct.pack("<HHH", 0, kind, len(images))
    data = b""
    offset = 6 + 16 * len(images)
    for pixels in images:
        image = dib(pixels, bit_count, palette)
        height, width = len(pixels), len(pixels[0])
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, len(palette) % 256, 0,
                                 planes, bits, len(image), offset + len(data))
        data += image
    return directory + data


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


# --- the terms document's icon: the copyleft sign -----------------------------

COPYLEFT_16 = [
    ".....######.....",
    "...##......##...",
    "..#..........#..",
    ".#............#.",
    ".#..######....#.",
    "#...#######....#",
    "#.........##...#",
    "#.........##...#",
    "#.........##...#",
    "#.........##...#",
    "#...#######....#",
    ".#..######....#.",
    ".#............#.",
    "..#..........#..",
    "...##......##...",
    ".....######.....",
]


def copyleft_icon(size):
    """A ring with a mirrored C inside, opening to the left, black on clear.

    The 16-pixel one is drawn by hand: computed at that size the strokes come
    out lumpy. The 32-pixel one is computed, coverage sampled 4 x 4 per pixel
    and thresholded at a half."""
    if size == 16:
        return [[BLACK if c == "#" else None for c in row] for row in COPYLEFT_16]
    centre = size / 2
    ring_outer = centre - 0.02
    ring_inner = ring_outer - size * 0.08
    c_outer = size * 0.3
    c_inner = c_outer - size * 0.1
    cut = size * 0.13  # half the height of the C's opening

    def inked(x, y):
        dx, dy = x - centre, y - centre
        r = math.hypot(dx, dy)
        if ring_inner <= r <= ring_outer:
            return True
        return c_inner <= r <= c_outer and (dx >= 0 or abs(dy) >= cut)

    samples = 4
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = sum(inked(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                       for i in range(samples) for j in range(samples))
            row.append(BLACK if hits * 2 >= samples * samples else None)
        pixels.append(row)
    return pixels


# --- the about box's picture: a hard disk drive with its cover off ------------

DRIVE_WIDTH, DRIVE_HEIGHT = 74, 80
BACKGROUND = 252  # near white: the tint turns it into the dialog's face colour


def drive_picture():
    """Grey levels 0..255, one per pixel, top row first.

    Shapes are painted in order onto a 4x supersampled canvas, each a test of
    a point and a grey (or a function of the point), then averaged down."""
    scale = 4
    w, h = DRIVE_WIDTH * scale, DRIVE_HEIGHT * scale
    canvas = [[BACKGROUND] * w for _ in range(h)]

    def paint(inside, grey):
        for py in range(h):
            y = (py + 0.5) / scale
            line = canvas[py]
            for px in range(w):
                x = (px + 0.5) / scale
                if inside(x, y):
                    line[px] = grey(x, y) if callable(grey) else grey

    def rounded_box(left, top, right, bottom, radius):
        def inside(x, y):
            if not (left <= x <= right and top <= y <= bottom):
                return False
            cx = min(max(x, left + radius), right - radius)
            cy = min(max(y, top + radius), bottom - radius)
            return math.hypot(x - cx, y - cy) <= radius
        return inside

    def disc(cx, cy, r):
        return lambda x, y: math.hypot(x - cx, y - cy) <= r

    def ring(cx, cy, r_in, r_out):
        return lambda x, y: r_in <= math.hypot(x - cx, y - cy) <= r_out

    def segment(x0, y0, x1, y1, half_width0, half_width1):
        """A stroke from (x0, y0) to (x1, y1) whose width tapers linearly."""
        length = math.hypot(x1 - x0, y1 - y0)
        ux, uy = (x1 - x0) / length, (y1 - y0) / length

        def inside(x, y):
            along = (x - x0) * ux + (y - y0) * uy
            if not 0 <= along <= length:
                return False
            across = abs(-(x - x0) * uy + (y - y0) * ux)
            return across <= half_width0 + (half_width1 - half_width0) * along / length
        return inside

    # The case: a dark rim, the cast frame, and the floor of the well.
    paint(rounded_box(3, 2, 71, 78, 5), 64)
    paint(rounded_box(4, 3, 70, 77, 4), lambda x, y: int(168 + 24 * (1 - y / 80)))
    paint(rounded_box(7, 6, 67, 74, 3), 120)
    # The platter: a mirror-bright disc with faint tracks and a soft sheen.
    px0, py0, radius = 37, 33, 28
    paint(disc(px0, py0, radius + 1), 72)

    def platter_grey(x, y):
        dx, dy = x - px0, y - py0
        sheen = math.cos(math.atan2(dy, dx) * 2 + 0.8)  # two bright sectors
        track = 6 if int(math.hypot(dx, dy)) % 4 == 0 else 0
        return int(max(0, min(255, 212 + 26 * sheen - track)))
    paint(disc(px0, py0, radius), platter_grey)
    # The spindle hub with its clamp screws.
    paint(disc(px0, py0, 8), 96)
    paint(disc(px0, py0, 7), 200)
    paint(disc(px0, py0, 3), 140)
    for k in range(6):
        a = k * math.pi / 3
        paint(disc(px0 + 5 * math.cos(a), py0 + 5 * math.sin(a), 0.9), 90)
    # The actuator: pivot at the lower right, arm reaching over the platter.
    pivot_x, pivot_y, head_x, head_y = 60, 66, 17, 42
    paint(segment(pivot_x, pivot_y, head_x, head_y, 4.5, 1.6), 56)
    paint(segment(pivot_x, pivot_y, head_x, head_y, 3.5, 0.8), 150)
    paint(segment(head_x + 2, head_y + 2, head_x - 1.5, head_y - 1.5, 2, 2), 40)  # the head
    paint(disc(pivot_x, pivot_y, 6.5), 56)
    paint(disc(pivot_x, pivot_y, 5.5), 176)
    paint(disc(pivot_x, pivot_y, 2), 80)
    # The voice-coil magnet behind the pivot and the lid screws in the corners.
    paint(rounded_box(52, 70, 70, 76, 1.5), 88)
    for sx, sy in ((7.5, 6.5), (66.5, 6.5), (7.5, 73.5), (66.5, 73.5)):
        paint(disc(sx, sy, 2.2), 70)
        paint(disc(sx, sy, 1.4), 196)

    pixels = []
    for y in range(DRIVE_HEIGHT):
        row = []
        for x in range(DRIVE_WIDTH):
            total = sum(canvas[y * scale + j][x * scale + i] for j in range(scale) for i in range(scale))
            row.append(int(round(total / (scale * scale))))
        pixels.append(row)
    return pixels


def grey_bitmap_file(pixels):
    """An 8-bit bottom-up BMP whose colour table is the full grey ramp."""
    height, width = len(pixels), len(pixels[0])
    stride = (width + 3) // 4 * 4
    rows = b"".join(bytes(row) + bytes(stride - width) for row in reversed(pixels))
    ramp = b"".join(struct.pack("<BBBB", i, i, i, 0) for i in range(256))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 0, 0, 256, 0)
    offset = 14 + len(info) + len(ramp)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    return header + info + ramp + rows


def main():
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src", "res")
    if len(sys.argv) > 1:
        res = sys.argv[1]
    files = {
        "mainicon.ico": icon_file(main_icon(), 4, VGA_PALETTE),
        "view.cur": icon_file(mono(view_cursor()), 1, MONO, hot_spot=(15, 15)),
        "hand.cur": icon_file(mono(hand_cursor()), 1, MONO, hot_spot=(13, 6)),
        "copyleft.ico": multi_icon_file([mono(copyleft_icon(16)), mono(copyleft_icon(32))], 1, MONO),
        "drive.bmp": grey_bitmap_file(drive_picture()),
    }
    for name, data in files.items():
        with open(os.path.join(res, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
