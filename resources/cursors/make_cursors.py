#!/usr/bin/env python3
"""Writes the five mouse-mode cursors of Grainbox as standard .cur files beside this script.

Each cursor is 32 x 32 pixels, 32-bit colour with alpha plus the 1-bit AND mask that older
readers use, with its hot spot in the directory entry. The shapes are defined below as
outlined primitives (polygons, circles, capsules) and rasterised with 4 x 4 supersampling.
After writing, every file is read back by the reader at the end of this script and checked.

Run: python3 resources/cursors/make_cursors.py [--show]   (--show prints each cursor as text)
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32
SAMPLES = 4  # supersamples per pixel along each axis

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
YELLOW = (244, 197, 66)
WOOD = (243, 215, 164)
PINK = (240, 138, 155)
GREY = (139, 146, 156)
DARK = (43, 47, 54)
BLUE = (58, 120, 212)
SAND = (210, 180, 140)
SKY = (191, 224, 247)
GREEN = (53, 161, 80)
SUN = (244, 197, 66)


# ---- shapes: each gives a signed distance, negative inside ----------------------------------


class Polygon:
    def __init__(self, points):
        self.points = points

    def distance(self, x, y):
        inside = False
        best = float("inf")
        pts = self.points
        for i in range(len(pts)):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                inside = not inside
            best = min(best, segment_distance(x, y, x1, y1, x2, y2))
        return -best if inside else best


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def distance(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.r


class Capsule:
    """A line segment of the given width with round ends."""

    def __init__(self, x1, y1, x2, y2, width):
        self.seg = (x1, y1, x2, y2)
        self.half = width / 2

    def distance(self, x, y):
        return segment_distance(x, y, *self.seg) - self.half


class Difference:
    """The part of one shape outside another (a frame, a ring)."""

    def __init__(self, outer, hole):
        self.outer, self.hole = outer, hole

    def distance(self, x, y):
        return max(self.outer.distance(x, y), -self.hole.distance(x, y))


def segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((px - x1) * dx + (py - y1) * dy) / length2))
    return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))


def box(x0, y0, x1, y1):
    return Polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def rotated(points, cx, cy, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


# ---- layers ---------------------------------------------------------------------------------
# A layer is (shape, colour, alpha, grow): it covers the samples whose distance is at most
# grow. Later layers paint over earlier ones; a shape's outline is the same shape grown by
# one pixel, painted before it.


def outlined(shape, colour, outline=BLACK, width=1.0, alpha=1.0):
    return [(shape, outline, 1.0, width), (shape, colour, alpha, 0.0)]


def rasterise(layers):
    """Returns SIZE x SIZE rows of (r, g, b, a), straight (not premultiplied) alpha."""
    pixels = []
    step = 1 / SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) * step
                    y = py + (sy + 0.5) * step
                    colour = None
                    alpha = 0.0
                    for shape, c, a, grow in layers:
                        if shape.distance(x, y) <= grow:
                            # Paint over what lies below with this layer's opacity.
                            if colour is None:
                                colour, alpha = c, a
                            else:
                                colour = tuple(c[i] * a + colour[i] * (1 - a) for i in range(3))
                                alpha = a + alpha * (1 - a)
                    if colour is not None:
                        for i in range(3):
                            acc[i] += colour[i] * alpha
                        acc[3] += alpha
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(a * 255),))
        pixels.append(row)
    return pixels


# ---- the cursors ----------------------------------------------------------------------------


def cursor_draw():
    """A pencil whose graphite tip is the hot spot, at the lower left."""
    tip = (1.5, 30.5)
    angle = -45  # the pencil runs up and to the right from its tip
    h = 3.6
    length = 30

    def along(points):
        return Polygon(rotated([(tip[0] + x, tip[1] + y) for x, y in points], tip[0], tip[1],
                               angle))

    layers = []
    layers += outlined(along([(0, 0), (7, -h), (7, h)]), WOOD)
    layers += [(along([(0, 0), (2.6, -1.4), (2.6, 1.4)]), DARK, 1.0, 0.0)]
    layers += outlined(along([(7, -h), (length - 7, -h), (length - 7, h), (7, h)]), YELLOW)
    layers += outlined(along([(length - 7, -h), (length - 5, -h), (length - 5, h),
                              (length - 7, h)]), GREY)
    layers += outlined(along([(length - 5, -h), (length - 1, -h), (length - 1, h),
                              (length - 5, h)]), PINK)
    return layers, (1, 30)


def cursor_erase():
    """A see-through square eraser frame with a centre dot on the hot spot."""
    c = 15.5
    r = 11
    layers = []
    inner = box(c - r + 3, c - r + 3, c + r - 3, c + r - 3)
    layers.append((inner, PINK, 0.25, 0.0))  # a faint tint over the area that is erased
    layers += outlined(Difference(box(c - r, c - r, c + r, c + r), inner), PINK)
    # The blue paper sleeve of the eraser along the frame's right side.
    layers.append((box(c + r - 3, c - r, c + r, c + r), BLUE, 1.0, 0.0))
    layers += outlined(Circle(c, c, 1.2), WHITE)
    return layers, (15, 15)


def cursor_spout():
    """A tap whose nozzle spans the seven columns of a new spout; the hot spot is the first
    cell under the nozzle's left edge."""
    layers = []
    pipe = Polygon([(1.5, 4.5), (21.5, 4.5), (21.5, 16.5), (11.5, 16.5), (11.5, 11.5),
                    (1.5, 11.5)])
    layers += outlined(pipe, GREY)
    layers += outlined(box(4, 5.5, 6, 10.5), (200, 205, 212))  # a band round the pipe
    # The nozzle: its inside is exactly the columns 13 to 19 that the new spout covers.
    layers += outlined(box(13, 16.5, 20, 21), WHITE)
    for x, y in ((14.5, 25.5), (18.5, 28.5)):
        layers += outlined(Circle(x, y, 1.3), SAND, width=0.8)
    return layers, (13, 22)


def crosshair(c):
    """A crosshair centred on pixel (c, c) with a gap round the centre pixel."""
    m = c + 0.5
    arms = [Capsule(m, m - 13, m, m - 3, 1), Capsule(m, m + 3, m, m + 13, 1),
            Capsule(m - 13, m, m - 3, m, 1), Capsule(m + 3, m, m + 13, m, 1)]
    layers = [(arm, WHITE, 1.0, 1.0) for arm in arms]
    layers += [(arm, BLACK, 1.0, 0.0) for arm in arms]
    layers += [(box(c, c, c + 1, c + 1), WHITE, 1.0, 1.0), (box(c, c, c + 1, c + 1), BLACK, 1.0, 0)]
    return layers


def cursor_image():
    """A crosshair on the point where the picture's centre lands, with a picture beside it."""
    layers = crosshair(12)
    frame = box(19.5, 19.5, 30.5, 28.5)
    layers += outlined(frame, SKY)
    layers += [(Polygon([(20, 28), (23.5, 23), (26, 26), (27.5, 24.5), (30, 28)]), GREEN, 1.0, 0)]
    layers += [(Circle(27.5, 22.5, 1.3), SUN, 1.0, 0)]
    return layers, (12, 12)


def cursor_select():
    """A crosshair on the selection's first corner, with a dashed frame beside it."""
    layers = crosshair(12)
    # A frame of whole pixels from (19, 19) to (30, 28): white under everything, then black
    # dashes of two pixels with one-pixel gaps along its edge, and a light fill inside.
    layers.append((box(18, 18, 32, 30), WHITE, 1.0, 0))
    layers.append((box(20, 20, 30, 28), (215, 231, 251), 1.0, 0))
    edge = [(x, 19) for x in range(19, 31)] + [(30, y) for y in range(20, 29)]
    edge += [(x, 28) for x in range(29, 18, -1)] + [(19, y) for y in range(27, 19, -1)]
    for i, (x, y) in enumerate(edge):
        if i % 3 != 2:
            layers.append((box(x, y, x + 1, y + 1), BLACK, 1.0, 0))
    return layers, (12, 12)


CURSORS = {
    "xcurerase": cursor_erase,
    "xcurdraw": cursor_draw,
    "xcurspout": cursor_spout,
    "xcurimage": cursor_image,
    "xcurselect": cursor_select,
}


# ---- the file format ------------------------------------------------------------------------
# ICONDIR (reserved 0, type 2 = cursor, count), one ICONDIRENTRY (width, height, colour count,
# reserved, hot spot x, hot spot y, byte count, offset), then the image: a BITMAPINFOHEADER
# whose height counts both the colour rows and the mask rows, the 32-bit BGRA rows bottom-up,
# and the AND mask rows bottom-up (1 = transparent), each padded to 32 bits.


def encode_cursor(pixels, hotspot):
    width = height = SIZE
    colour = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, hotspot[0], hotspot[1], len(image),
                        6 + 16)
    return directory + entry + image


def decode_cursor(data):
    """Reads a one-image 32-bit cursor file back: (pixels, hotspot). Raises ValueError."""
    if len(data) < 22:
        raise ValueError("too short")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 2 or count != 1:
        raise ValueError("not a one-image cursor file")
    w, h, _, _, hx, hy, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    w, h = w or 256, h or 256
    if offset + size > len(data):
        raise ValueError("image runs past the end")
    hsize, bw, bh, planes, bits = struct.unpack_from("<IiiHH", data, offset)
    if hsize != 40 or bw != w or bh != 2 * h or planes != 1 or bits != 32:
        raise ValueError("unexpected bitmap header")
    start = offset + 40
    mask_start = start + w * h * 4
    mask_stride = ((w + 31) // 32) * 4
    if mask_start + mask_stride * h > offset + size:
        raise ValueError("mask runs past the image")
    pixels = []
    for y in range(h):
        src_row = h - 1 - y
        row = []
        for x in range(w):
            b, g, r, a = data[start + (src_row * w + x) * 4: start + (src_row * w + x) * 4 + 4]
            masked = data[mask_start + src_row * mask_stride + x // 8] & (0x80 >> (x % 8))
            if bool(masked) != (a < 128):
                raise ValueError("mask disagrees with alpha at (%d, %d)" % (x, y))
            row.append((r, g, b, a))
        pixels.append(row)
    return pixels, (hx, hy)


def show(name, pixels, hotspot):
    print(name, "hot spot", hotspot)
    for y, row in enumerate(pixels):
        line = ""
        for x, (r, g, b, a) in enumerate(row):
            if (x, y) == hotspot:
                line += "@"
            elif a < 64:
                line += "."
            elif r + g + b < 150:
                line += "#"
            else:
                line += "o"
        print("  " + line)


def main():
    for name, make in CURSORS.items():
        layers, hotspot = make()
        pixels = rasterise(layers)
        data = encode_cursor(pixels, hotspot)
        path = os.path.join(HERE, name + ".cur")
        with open(path, "wb") as f:
            f.write(data)
        with open(path, "rb") as f:
            back, back_hotspot = decode_cursor(f.read())
        if back != pixels or back_hotspot != hotspot:
            raise SystemExit("%s: read back differs from what was written" % name)
        hx, hy = hotspot
        if not (0 <= hx < SIZE and 0 <= hy < SIZE):
            raise SystemExit("%s: hot spot outside the image" % name)
        if "--show" in sys.argv:
            show(name, back, back_hotspot)
    print("wrote %d cursors" % len(CURSORS))


if __name__ == "__main__":
    main()
