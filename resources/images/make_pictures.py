#!/usr/bin/env python3
"""Writes the sample pictures of Grainbox's picture toolbar beside this script.

Pure black is transparent when a picture is stamped onto the playfield, so every picture has
a pure black background and no pure black inside its shapes (dark parts are dark brown or
grey instead). The pictures come in three formats so that each decoder is used: PNG (written
here with zlib), BMP (24-bit, uncompressed) and SVG.

Run: python3 resources/images/make_pictures.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BLACK = (0, 0, 0)


class Canvas:
    """A picture of whole pixels; shapes are filled where they cover a pixel's centre."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[BLACK] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills columns x0 .. x1 - 1 of rows y0 .. y1 - 1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y][x] = colour

    def polygon(self, points, colour):
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.height, int(math.ceil(max(ys))) + 1)):
            cy = y + 0.5
            crossings = []
            for i in range(len(points)):
                (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
                if (y1 > cy) != (y2 > cy):
                    crossings.append(x1 + (cy - y1) * (x2 - x1) / (y2 - y1))
            crossings.sort()
            for a, b in zip(crossings[::2], crossings[1::2]):
                for x in range(max(0, math.ceil(a - 0.5)), min(self.width, math.ceil(b - 0.5))):
                    self.pixels[y][x] = colour

    def circle(self, cx, cy, r, colour):
        for y in range(max(0, int(cy - r - 1)), min(self.height, int(cy + r + 2))):
            for x in range(max(0, int(cx - r - 1)), min(self.width, int(cx + r + 2))):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.pixels[y][x] = colour

    def thick_line(self, x1, y1, x2, y2, width, colour):
        dx, dy = x2 - x1, y2 - y1
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny),
                      (x1 - nx, y1 - ny)], colour)

    def check(self, name):
        """Every picture needs shapes, and its background stays pure black at the top corners."""
        coloured = sum(1 for row in self.pixels for p in row if p != BLACK)
        if coloured == 0:
            raise SystemExit("%s: nothing drawn" % name)
        for x, y in ((0, 0), (self.width - 1, 0)):
            if self.pixels[y][x] != BLACK:
                raise SystemExit("%s: corner (%d, %d) is not background" % (name, x, y))


def write_png(path, canvas):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in canvas.pixels)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 2, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def write_bmp(path, canvas):
    stride = (canvas.width * 3 + 3) // 4 * 4
    rows = []
    for row in reversed(canvas.pixels):  # bottom-up
        line = bytes(c for r, g, b in row for c in (b, g, r))
        rows.append(line + b"\x00" * (stride - len(line)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(pixels),
                       2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(header + info + pixels)


# ---- the pictures ---------------------------------------------------------------------------


def funnel():
    """A funnel: two slanted walls that leave a narrow opening, and a short outlet pipe."""
    c = Canvas(120, 100)
    steel = (168, 178, 190)
    light = (214, 222, 230)
    c.thick_line(6, 8, 52, 66, 6, steel)
    c.thick_line(114, 8, 68, 66, 6, steel)
    c.thick_line(8, 7, 53, 64, 1.5, light)
    c.thick_line(112, 7, 67, 64, 1.5, light)
    c.rect(48, 64, 53, 92, steel)
    c.rect(67, 64, 72, 92, steel)
    c.rect(49, 64, 50, 92, light)
    c.rect(68, 64, 69, 92, light)
    c.rect(2, 5, 12, 9, steel)  # rims
    c.rect(108, 5, 118, 9, steel)
    return c


def staircase():
    """Brick steps going down to the right, for grains to tumble down."""
    c = Canvas(160, 120)
    brick = (178, 86, 52)
    mortar = (222, 196, 160)
    steps = 5
    w, h = 32, 20
    for i in range(steps):
        top = 20 + i * h
        x0 = i * w
        c.rect(x0, top, 160 if i == steps - 1 else x0 + w, 120, mortar)
    # Bricks: rows of 10 pixels, each brick 15 wide with one-pixel mortar joints, offset on
    # every other row, cut off where the step ends.
    for y in range(20, 120, 10):
        shift = 0 if (y // 10) % 2 == 0 else 8
        for x in range(-16 + shift, 160, 16):
            for yy in range(y, y + 9):
                for xx in range(x, x + 15):
                    if 0 <= xx < 160 and yy < 120 and c.pixels[yy][xx] == mortar:
                        c.pixels[yy][xx] = brick
    # A light edge on each tread.
    for i in range(steps):
        c.rect(i * w, 20 + i * h, 160 if i == steps - 1 else i * w + w, 20 + i * h + 2,
               (240, 180, 120))
    return c


def house():
    """A house with a pitched roof, a chimney, a door and two windows."""
    c = Canvas(100, 90)
    wall = (236, 222, 186)
    roof = (196, 62, 48)
    roof_edge = (150, 40, 32)
    c.rect(66, 10, 76, 32, (140, 120, 110))  # chimney
    c.rect(64, 8, 78, 12, (120, 100, 92))
    c.rect(14, 44, 86, 88, wall)
    c.polygon([(4, 46), (50, 8), (96, 46)], roof)
    c.thick_line(4, 46, 50, 8, 3, roof_edge)
    c.thick_line(50, 8, 96, 46, 3, roof_edge)
    c.rect(42, 60, 58, 88, (120, 72, 40))  # door
    c.rect(54, 73, 56, 76, (230, 190, 80))  # door knob
    for x in (22, 66):
        c.rect(x, 54, x + 13, 67, (110, 90, 70))  # window frame
        c.rect(x + 2, 56, x + 11, 65, (160, 214, 246))
        c.rect(x + 6, 56, x + 7, 65, (110, 90, 70))
        c.rect(x + 2, 60, x + 11, 61, (110, 90, 70))
    c.rect(0, 88, 100, 90, (90, 150, 60))  # grass
    return c


def tree():
    """A round leafy tree on a short trunk."""
    c = Canvas(80, 120)
    trunk = (122, 80, 46)
    c.polygon([(34, 118), (36, 60), (44, 60), (46, 118)], trunk)
    c.thick_line(40, 78, 24, 62, 4, trunk)
    c.thick_line(40, 72, 56, 58, 4, trunk)
    leaves = (58, 150, 62)
    dark = (36, 110, 44)
    for cx, cy, r in ((40, 34, 24), (20, 50, 16), (60, 50, 16), (28, 22, 14), (54, 24, 14)):
        c.circle(cx, cy, r + 1.5, dark)
    for cx, cy, r in ((40, 34, 24), (20, 50, 16), (60, 50, 16), (28, 22, 14), (54, 24, 14)):
        c.circle(cx, cy, r, leaves)
    for cx, cy in ((30, 30), (48, 20), (52, 44), (24, 48), (40, 50)):
        c.circle(cx, cy, 3, (120, 196, 96))
    c.rect(20, 116, 60, 120, (90, 150, 60))
    return c


SMILEY = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="64" height="64"
     viewBox="0 0 64 64">
  <rect x="0" y="0" width="64" height="64" fill="#000000"/>
  <circle cx="32" cy="32" r="28" fill="#ffd23c" stroke="#d08a10" stroke-width="3"/>
  <circle cx="22" cy="25" r="4.5" fill="#5a3214"/>
  <circle cx="42" cy="25" r="4.5" fill="#5a3214"/>
  <path d="M17 38 C21 48 43 48 47 38" fill="none" stroke="#5a3214" stroke-width="4"
        stroke-linecap="round"/>
</svg>
"""


def main():
    pictures = [("funnel.png", funnel, write_png), ("house.png", house, write_png),
                ("staircase.bmp", staircase, write_bmp), ("tree.bmp", tree, write_bmp)]
    for name, make, write in pictures:
        canvas = make()
        canvas.check(name)
        write(os.path.join(HERE, name), canvas)
    with open(os.path.join(HERE, "smiley.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(SMILEY)
    print("wrote %d pictures" % (len(pictures) + 1))


if __name__ == "__main__":
    main()
