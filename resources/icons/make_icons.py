#!/usr/bin/env python3
"""Writes the toolbar and window icons of Grainbox as 24 x 24 SVG files beside this script.

One flat style for all: dark outlines of one pixel, solid fills, no gradients, filters or
text, so that Qt's SVG renderer draws them the same as any other. Horizontal and vertical
edges sit on half-pixel coordinates, so that a one-pixel outline covers whole pixels at
24 x 24. The material icons take their fill from the default material colours of the options.

Run: python3 resources/icons/make_icons.py
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

OUTLINE = "#2b2f36"
BLUE = "#3a78d4"
GREEN = "#35a150"
ORANGE = "#e5862e"
RED = "#d8433b"
YELLOW = "#f4c542"
FOLDER_BACK = "#d99a2b"
FOLDER_FRONT = "#f6c85a"
GREY = "#8b929c"
LIGHT = "#dfe3e8"
WHITE = "#ffffff"
BARRIER = "#0000ff"  # the default barrier colour (pure blue)

# Default material colours, red-green-blue.
MATERIALS = {
    "sand": (210, 180, 140),
    "oil": (128, 128, 128),
    "water": (135, 206, 235),
    "seed": (0, 255, 0),
    "fire": (255, 0, 0),
    "salt": (255, 255, 255),
    "laser": (255, 0, 255),
    "cloud": (255, 228, 181),
    "virus": (128, 0, 128),
}


def hexcolour(rgb):
    return "#%02x%02x%02x" % tuple(max(0, min(255, round(c))) for c in rgb)


def shade(rgb, factor):
    """A darker (factor < 1) or lighter (factor > 1, towards white) tone of a colour."""
    if factor <= 1:
        return hexcolour(tuple(c * factor for c in rgb))
    t = factor - 1
    return hexcolour(tuple(c + (255 - c) * t for c in rgb))


def material_outline(rgb):
    # White salt needs a grey edge; every other material gets a dark tone of itself.
    if min(rgb) > 200:
        return "#7d848e"
    return shade(rgb, 0.5)


def num(v):
    text = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def arc(cx, cy, r, start_deg, end_deg, move=True):
    """Path data for a circular arc as cubic Bezier pieces of at most 90 degrees (SVG Tiny has
    no arc command). Angles in degrees, growing clockwise on screen; end < start runs
    counter-clockwise."""
    pieces = max(1, math.ceil(abs(end_deg - start_deg) / 90 - 1e-9))
    step = math.radians(end_deg - start_deg) / pieces
    k = 4 / 3 * math.tan(step / 4)
    a = math.radians(start_deg)
    out = []
    if move:
        out.append("M%s %s" % (num(cx + r * math.cos(a)), num(cy + r * math.sin(a))))
    for _ in range(pieces):
        b = a + step
        p1 = (cx + r * (math.cos(a) - k * math.sin(a)), cy + r * (math.sin(a) + k * math.cos(a)))
        p2 = (cx + r * (math.cos(b) + k * math.sin(b)), cy + r * (math.sin(b) - k * math.cos(b)))
        p3 = (cx + r * math.cos(b), cy + r * math.sin(b))
        out.append("C%s %s %s %s %s %s" % (num(p1[0]), num(p1[1]), num(p2[0]), num(p2[1]),
                                           num(p3[0]), num(p3[1])))
        a = b
    return " ".join(out)


def pts(points):
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in points)


def polygon(points, fill, stroke=OUTLINE, width=1, extra=""):
    return ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%s" '
            'stroke-linejoin="round"%s/>' % (pts(points), fill, stroke, num(width), extra))


def path(d, fill="none", stroke=OUTLINE, width=1, extra=""):
    return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round" '
            'stroke-linecap="round"%s/>' % (d, fill, stroke, num(width), extra))


def rect(x, y, w, h, fill, stroke=OUTLINE, width=1, rx=0, extra=""):
    corner = ' rx="%s"' % num(rx) if rx else ""
    return ('<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s" stroke="%s" '
            'stroke-width="%s"%s/>' % (num(x), num(y), num(w), num(h), corner, fill, stroke,
                                        num(width), extra))


def fillrect(x, y, w, h, fill):
    return '<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (
        num(x), num(y), num(w), num(h), fill)


def circle(cx, cy, r, fill, stroke=OUTLINE, width=1):
    if stroke == "none":
        return '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (num(cx), num(cy), num(r), fill)
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="%s"/>' % (
        num(cx), num(cy), num(r), fill, stroke, num(width))


def line(x1, y1, x2, y2, stroke=OUTLINE, width=1, cap="round"):
    return ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" '
            'stroke-linecap="%s"/>' % (num(x1), num(y1), num(x2), num(y2), stroke, num(width), cap))


def group(transform, *parts):
    return '<g transform="%s">%s</g>' % (transform, "".join(parts))


def svg(*parts):
    body = "\n  ".join(parts)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            'width="24" height="24" viewBox="0 0 24 24">\n  %s\n</svg>\n' % body)


# ---- shared pieces -------------------------------------------------------------------------


def pencil(tx, ty, length, angle):
    """A pencil whose graphite tip is at (tx, ty), lying along the given angle (degrees)."""
    h = 2.6  # half width
    body = [
        polygon([(0, 0), (4.5, -h), (4.5, h)], "#f3d7a4"),
        polygon([(0, 0), (1.7, -1.0), (1.7, 1.0)], OUTLINE, width=0.6),
        rect(4.5, -h, length - 8.5, 2 * h, YELLOW),
        line(4.8, 0, length - 4.3, 0, "#d9a521", 1, "butt"),
        rect(length - 4, -h, 1.5, 2 * h, GREY),
        rect(length - 2.5, -h, 2.5, 2 * h, "#f08a9b", rx=0.8),
    ]
    return group("translate(%s %s) rotate(%s)" % (num(tx), num(ty), num(angle)), *body)


def eraser(cx, cy, angle, length=12, height=6.5):
    """A rubber eraser block centred on (cx, cy): pink rubber with a blue paper sleeve."""
    x0 = -length / 2
    y0 = -height / 2
    sleeve = length * 0.55
    body = [
        rect(x0, y0, length, height, "#f28b9b", rx=1.2),
        fillrect(x0 + length - sleeve, y0 + 0.5, sleeve - 0.5, height - 1, "#4f86d9"),
        line(x0 + length - sleeve, y0 + 0.5, x0 + length - sleeve, y0 + height - 0.5,
             OUTLINE, 1, "butt"),
        rect(x0, y0, length, height, "none", rx=1.2),
    ]
    return group("translate(%s %s) rotate(%s)" % (num(cx), num(cy), num(angle)), *body)


def heap(rgb, left=2.5, right=21.5, base=20.5, top=10.5):
    mid = (left + right) / 2
    d = "M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        num(left), num(base),
        num(left + 3), num(base - 3), num(mid - 4.5), num(top), num(mid), num(top),
        num(mid + 4.5), num(top), num(right - 3), num(base - 3), num(right), num(base))
    return path(d, hexcolour(rgb), material_outline(rgb))


def drop_path(cx=12, top=3, bottom=21, half=6.5):
    r = half
    cy = bottom - r
    return "M%s %s C%s %s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        num(cx), num(top),
        num(cx + 1.5), num(top + 4), num(cx + r), num(cy - 3.5), num(cx + r), num(cy),
        arc(cx, cy, r, 0, 180, move=False),
        num(cx - r), num(cy - 3.5), num(cx - 1.5), num(top + 4), num(cx), num(top))


def brick_band(x, y, w, h):
    """A short piece of drawn barrier: pure blue with lighter mortar lines."""
    parts = [rect(x, y, w, h, BARRIER)]
    mid = y + h / 2
    parts.append(line(x + 0.5, mid, x + w - 0.5, mid, "#6f8cff", 1, "butt"))
    step = 4
    xs = x + 2.5
    while xs < x + w - 0.5:
        parts.append(line(xs, y + 0.5, xs, mid, "#6f8cff", 1, "butt"))
        if xs + 2 < x + w - 0.5:
            parts.append(line(xs + 2, mid, xs + 2, y + h - 0.5, "#6f8cff", 1, "butt"))
        xs += step
    parts.append(rect(x, y, w, h, "none"))
    return "".join(parts)


def grains(points, radius=1.35):
    out = []
    for x, y, rgb in points:
        out.append(circle(x, y, radius, hexcolour(rgb), material_outline(rgb), 0.7))
    return "".join(out)


def picture(x, y, w, h):
    """A small landscape picture: sky, a hill and a sun inside a frame."""
    return "".join([
        rect(x, y, w, h, "#bfe0f7"),
        path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (
            num(x + 0.5), num(y + h - 0.5), num(x + w * 0.35), num(y + h * 0.45),
            num(x + w * 0.6), num(y + h * 0.75), num(x + w * 0.75), num(y + h * 0.6),
            num(x + w - 0.5), num(y + h - 0.5)), GREEN, "#23703a", 0.8),
        circle(x + w * 0.75, y + h * 0.3, min(w, h) * 0.13, YELLOW, "#b8891a", 0.6),
        rect(x, y, w, h, "none"),
    ])


def gear(cx, cy, teeth=8, outer=10.5, root=7.8, hole=3.2):
    points = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step - math.pi / 2
        for da, r in ((-0.30, root), (-0.17, outer), (0.17, outer), (0.30, root)):
            ang = a + da * step * 1.55
            points.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    d = "M" + " L".join("%s %s" % (num(x), num(y)) for x, y in points) + " Z"
    d += " " + arc(cx, cy, hole, 0, 360) + " Z"
    return path(d, GREY, OUTLINE, 1, ' fill-rule="evenodd"')


def arc_arrow(cx, cy, r, start_deg, end_deg, colour, width=2.4):
    """An open circular arc from start to end (degrees, clockwise) with an arrow head at end."""
    s = math.radians(start_deg)
    e = math.radians(end_deg)
    x2, y2 = cx + r * math.cos(e), cy + r * math.sin(e)
    d = arc(cx, cy, r, start_deg, end_deg)
    # Arrow head: a triangle pointing along the tangent at the end of the arc.
    tx, ty = -math.sin(e), math.cos(e)  # clockwise tangent
    nx, ny = math.cos(e), math.sin(e)
    size = 4.2
    tip = (x2 + tx * size * 0.9, y2 + ty * size * 0.9)
    a = (x2 + nx * size * 0.75, y2 + ny * size * 0.75)
    b = (x2 - nx * size * 0.75, y2 - ny * size * 0.75)
    return "".join([
        path(d, "none", OUTLINE, width + 2),
        path(d, "none", colour, width),
        polygon([tip, a, b], colour, OUTLINE, 1),
    ])


# ---- the icons -----------------------------------------------------------------------------


def icon_help():
    q = "M8.9 9.4 C8.9 7.4 10.3 6.1 12.1 6.1 C14 6.1 15.3 7.4 15.3 9 C15.3 10.6 14.1 11.3 13.1 11.9 " \
        "C12.3 12.4 12 13 12 14.3"
    return svg(circle(12, 12, 10, BLUE), path(q, "none", WHITE, 2.6), circle(12, 17.9, 1.55, WHITE,
                                                                           "none"))


def icon_settings():
    return svg(gear(12, 12))


def icon_draw():
    return svg(pencil(3.5, 20.5, 21, -45), line(2.5, 22.5, 7.5, 22.5, BARRIER, 1.6))


def icon_erase():
    return svg(
        line(3, 20.5, 9, 20.5, GREY, 1.2), line(5, 17.5, 8, 17.5, GREY, 1.2),
        eraser(14, 11, -35, 15, 8))


def icon_sound():
    return svg(
        polygon([(2.5, 9.5), (6.5, 9.5), (11.5, 4.5), (11.5, 19.5), (6.5, 14.5), (2.5, 14.5)],
                GREY),
        path(arc(12.5, 12, 4, -50, 50), "none", BLUE, 2),
        path(arc(12.5, 12, 8, -50, 50), "none", BLUE, 2))


def icon_barriers():
    stroke = "M2.8 19.5 C5 15.5 7.5 15 9.5 17.2 C11 18.8 12.5 17.5 13.5 15.5"
    return svg(path(stroke, "none", OUTLINE, 4.4), path(stroke, "none", BARRIER, 2.6),
               pencil(13.5, 14.5, 15, -45))


def icon_compact():
    # A list with gaps, an arrow, the same list without them.
    left = [(2.5, 3.5, True), (2.5, 8.5, False), (2.5, 13.5, True), (2.5, 18.5, False)]
    parts = []
    for x, y, used in left:
        parts.append(rect(x, y, 6, 3, BLUE if used else WHITE,
                          OUTLINE, 1, extra=' stroke-dasharray="1.5 1"' if not used else ""))
    for i in range(2):
        parts.append(rect(15.5, 3.5 + 5 * i, 6, 3, BLUE))
    parts.append(polygon([(10, 10.5), (12.5, 10.5), (12.5, 8.5), (15, 12), (12.5, 15.5),
                          (12.5, 13.5), (10, 13.5)], GREEN))
    return svg(*parts)


def icon_print():
    return svg(
        rect(6.5, 2.5, 11, 7, WHITE),
        rect(2.5, 8.5, 19, 9, GREY, rx=1.5),
        fillrect(5, 11, 2, 1.5, "#5ed46f"),
        rect(6.5, 14.5, 11, 7, WHITE),
        line(8.5, 17, 15.5, 17, GREY, 1, "butt"),
        line(8.5, 19, 13.5, 19, GREY, 1, "butt"))


def icon_restart():
    return svg(arc_arrow(12, 12, 7.5, -60, 210, GREEN))


def icon_play():
    return svg(polygon([(6.5, 3.5), (20.5, 12), (6.5, 20.5)], GREEN))


def icon_plus():
    return svg(circle(12, 12, 10, GREEN),
               path("M12 6.5 V17.5 M6.5 12 H17.5", "none", WHITE, 3))


def icon_minus():
    return svg(circle(12, 12, 10, ORANGE), path("M6.5 12 H17.5", "none", WHITE, 3))


def icon_spout():
    sand = MATERIALS["sand"]
    return svg(
        path("M2.5 3.5 H13.5 V10.5 H9.5 V7.5 H2.5 Z", GREY),
        rect(8.5, 10.5, 6, 2, LIGHT),
        grains([(11.5, 15, sand), (11.5, 18.2, sand)], 1.2),
        heap(sand, 4.5, 19.5, 21.5, 18.8))


def icon_cut_target(target):
    return svg(target, eraser(16, 8.5, -35, 12, 6.5),
               line(15.5, 21.5, 21.5, 21.5, GREY, 1, "butt"))


def icon_cut_all():
    # Everything the eraser can take, side by side under it: a drawn barrier, a grain and an
    # imported picture.
    return svg(brick_band(1.5, 16.5, 6, 5), grains([(10.5, 19, MATERIALS["sand"])], 1.6),
               picture(13.5, 15.5, 9, 6), eraser(12, 7.5, -30, 13, 7))


def icon_cut_barriers():
    return icon_cut_target(brick_band(1.5, 15.5, 11, 6))


def icon_cut_particles():
    m = MATERIALS
    return icon_cut_target(grains([
        (3.5, 20, m["sand"]), (6.6, 20, m["water"]), (9.7, 20, m["sand"]),
        (5, 17, m["seed"]), (8.2, 17, m["fire"]), (6.6, 14, m["sand"])], 1.45))


def icon_cut_imports():
    return icon_cut_target(picture(1.5, 13.5, 11, 8))


def icon_open():
    return svg(
        path("M4.5 2.5 H13.5 L18.5 7.5 V21.5 H4.5 Z", WHITE),
        path("M13.5 2.5 V7.5 H18.5", "none"),
        polygon([(11.5, 10), (16, 14.5), (13, 14.5), (13, 19), (10, 19), (10, 14.5), (7, 14.5)],
                GREEN))


def icon_save():
    return svg(
        path("M3.5 3.5 H18 L20.5 6 V20.5 H3.5 Z", BLUE),
        rect(7.5, 3.5, 9, 6, LIGHT),
        fillrect(13, 4.5, 2, 4, OUTLINE),
        rect(6.5, 12.5, 11, 8, WHITE),
        line(8.5, 15, 15.5, 15, GREY, 1, "butt"),
        line(8.5, 17.5, 15.5, 17.5, GREY, 1, "butt"))


def icon_folder():
    return svg(
        path("M2.5 19.5 V5.5 H8.5 L10.5 7.5 H18.5 V10.5", FOLDER_BACK),
        path("M2.5 19.5 L5.5 10.5 H22 L19 19.5 Z", FOLDER_FRONT))


def icon_image():
    return svg(picture(2.5, 4.5, 19, 15))


def icon_sand():
    sand = MATERIALS["sand"]
    dark = shade(sand, 0.7)
    dots = "".join(circle(x, y, 0.8, dark, "none")
                   for x, y in ((8, 17.5), (12, 14.5), (15.5, 17), (11, 18.6), (13.8, 19.2)))
    return svg(heap(sand), dots, grains([(12, 2.8, sand), (12, 7.2, sand)], 1.3))


def icon_oil():
    oil = MATERIALS["oil"]
    return svg(path(drop_path(), hexcolour(oil), material_outline(oil)),
               path(arc(12, 14.5, 3.8, 180, 110), "none", shade(oil, 1.55), 1.5))


def icon_water():
    water = MATERIALS["water"]
    return svg(path(drop_path(), hexcolour(water), material_outline(water)),
               path(arc(12, 14.5, 3.8, 180, 110), "none", WHITE, 1.5))


def icon_seed():
    seed = MATERIALS["seed"]
    fill = hexcolour(seed)
    edge = material_outline(seed)
    return svg(
        path("M12 18 V10", "none", edge, 3), path("M12 18 V10", "none", fill, 1.4),
        path("M12 11 C11 6.5 7 4.5 3.5 5 C4 9 7.5 11.5 12 11 Z", fill, edge),
        path("M12 9.5 C13 5 16.5 3 20.5 3.5 C20 7.5 16.5 10 12 9.5 Z", fill, edge),
        '<ellipse cx="12" cy="19" rx="5.5" ry="2.8" fill="%s" stroke="%s" stroke-width="1"/>'
        % (fill, edge))


def icon_fire():
    fire = MATERIALS["fire"]
    outer = "M12 2.5 C13 6.5 18.5 9 18.5 14.5 C18.5 18.5 15.5 21.5 12 21.5 C8.5 21.5 5.5 18.5 " \
            "5.5 14.5 C5.5 11.5 7.5 9.5 8.5 7.5 C9 9.5 9.8 10.5 10.5 11 C10.5 8 11 5 12 2.5 Z"
    inner = "M12 11 C12.8 13.5 15.3 14.8 15.3 17.3 C15.3 19.3 13.8 20.5 12 20.5 C10.2 20.5 " \
            "8.7 19.3 8.7 17.3 C8.7 15.5 10.2 14.5 10.8 13.5 C11.2 14.3 11.5 14.6 11.8 14.8 " \
            "C11.6 13.5 11.7 12.2 12 11 Z"
    return svg(path(outer, hexcolour(fire), material_outline(fire)),
               path(inner, shade(fire, 1.55), "none", 0))


def icon_salt():
    salt = MATERIALS["salt"]
    edge = material_outline(salt)
    cubes = "".join(rect(x, y, 1.5, 1.5, "#c3c9d1", "none", 0)
                    for x, y in ((7.5, 17), (11, 14), (14.5, 16.5), (10.5, 18.5), (15.5, 19)))
    falling = "".join(rect(x - 1.25, y - 1.25, 2.5, 2.5, WHITE, edge, 0.8)
                      for x, y in ((12, 2.8), (12, 7.2)))
    return svg(heap(salt), cubes, falling)


def icon_laser():
    laser = MATERIALS["laser"]
    fill = hexcolour(laser)
    return svg(
        rect(1.5, 8.5, 7, 7, GREY, rx=1),
        fillrect(8.5, 10.5, 1.5, 3, OUTLINE),
        line(10, 12, 21.5, 12, material_outline(laser), 4.2, "round"),
        line(10, 12, 21.5, 12, fill, 2.6, "round"),
        line(10.5, 12, 18, 12, shade(laser, 1.6), 0.9, "round"),
        # A sparkle where the beam ends.
        line(19.5, 7, 19.5, 17, fill, 1.4), line(16, 8.5, 23, 15.5, fill, 1.4),
        line(16, 15.5, 23, 8.5, fill, 1.4), circle(19.5, 12, 2.2, WHITE, fill, 1.2))


def icon_cloud():
    cloud = MATERIALS["cloud"]
    fill = hexcolour(cloud)
    edge = material_outline(cloud)
    # An outlined union of round puffs: every puff drawn with a wide outline first, then all
    # fills on top, so only the outer edge of the union stays dark.
    puffs = ((6.5, 13.5, 3.8), (11.5, 10, 5), (17, 12, 4), (12, 14.5, 3.5))
    base = (6.5, 13, 10.5, 4.5)
    parts = [circle(x, y, r, edge, edge, 2) for x, y, r in puffs]
    parts.append(rect(base[0], base[1], base[2], base[3], edge, edge, 2))
    parts += [circle(x, y, r, fill, "none") for x, y, r in puffs]
    parts.append(fillrect(base[0], base[1], base[2], base[3], fill))
    parts += [circle(x, y, 1.1, fill, edge, 0.7) for x, y in ((8.5, 21), (14, 21))]
    return svg(*parts)


def icon_virus():
    virus = MATERIALS["virus"]
    fill = hexcolour(virus)
    edge = material_outline(virus)
    parts = []
    for i in range(8):
        a = i * math.pi / 4 + math.pi / 8
        x1, y1 = 12 + 5.5 * math.cos(a), 12 + 5.5 * math.sin(a)
        x2, y2 = 12 + 8.6 * math.cos(a), 12 + 8.6 * math.sin(a)
        parts.append(line(x1, y1, x2, y2, edge, 2.6))
        parts.append(line(x1, y1, x2, y2, fill, 1.2))
        parts.append(circle(12 + 9.2 * math.cos(a), 12 + 9.2 * math.sin(a), 1.5, fill, edge, 0.8))
    parts.append(circle(12, 12, 6.3, fill, edge))
    spots = shade(virus, 1.45)
    parts.append(circle(10, 10.5, 1.3, spots, "none"))
    parts.append(circle(14, 13.5, 1.0, spots, "none"))
    parts.append(circle(11.5, 15, 0.8, spots, "none"))
    return svg(*parts)


def icon_select():
    return svg(
        fillrect(3, 5, 18, 13, "#d7e7fb"),
        rect(3.5, 5.5, 17, 12, "none", OUTLINE, 1, extra=' stroke-dasharray="2 2"'),
        polygon([(14.5, 12.5), (21.5, 17.5), (18.3, 18), (20, 21.3), (18.6, 22), (17, 18.6),
                 (14.5, 20.5)], WHITE, OUTLINE, 1))


def icon_zoom():
    return svg(
        line(15.5, 15.5, 21, 21, OUTLINE, 4),
        line(15.5, 15.5, 20.6, 20.6, GREY, 1.6),
        circle(10, 10, 7, "#e3f0fc", OUTLINE, 2),
        path(arc(10, 10, 4, 190, 260), "none", WHITE, 1.5))


def logo_scene():
    """The falling-sand scene of the program's icons: a spout, a stream and a layered heap."""
    sand = MATERIALS["sand"]
    water = MATERIALS["water"]
    seed = MATERIALS["seed"]
    return [
        path("M3.5 3.5 H10.5 V8.5 H7.5 V6.5 H3.5 Z", GREY),
        grains([(9, 11, sand), (9, 14, sand)], 1.2),
        path("M2.5 20.5 C5 17 7 14.5 10 14.5 C13 14.5 16 17 21.5 20.5 Z",
             hexcolour(sand), material_outline(sand)),
        path("M5.3 18.8 C7 17 8.5 16.2 10 16.2 C12 16.2 14 17.3 17 18.8", "none",
             hexcolour(water), 1.4),
        line(3, 22.5, 21, 22.5, BARRIER, 2, "butt"),
        circle(15.5, 7, 1.3, hexcolour(seed), material_outline(seed), 0.7),
        circle(18.5, 10, 1.3, hexcolour(MATERIALS["fire"]), material_outline(MATERIALS["fire"]),
               0.7),
    ]


def icon_logo():
    return svg(*logo_scene())


def icon_aaa():
    sand = MATERIALS["sand"]
    return svg(
        rect(0.5, 0.5, 23, 23, "#1d2433", OUTLINE, 1, rx=4),
        path("M4.5 4.5 H11.5 V9.5 H8.5 V7.5 H4.5 Z", GREY, "#c7ccd3"),
        grains([(10, 12, sand), (10, 15, sand)], 1.2),
        path("M3.5 19.5 C6 16.5 8 15 11 15 C14 15 16.5 16.5 20.5 19.5 Z",
             hexcolour(sand), shade(sand, 0.8)),
        line(3.5, 20.5, 20.5, 20.5, "#3c5cff", 1.6, "butt"),
        circle(16.5, 6.5, 1.3, hexcolour(MATERIALS["water"]), "none"),
        circle(18.5, 10.5, 1.3, hexcolour(MATERIALS["seed"]), "none"),
        circle(15, 11, 1.1, hexcolour(MATERIALS["fire"]), "none"))


ICONS = {
    "xhelp": icon_help,
    "xsettings": icon_settings,
    "xdraw": icon_draw,
    "xerase": icon_erase,
    "xsound": icon_sound,
    "xbarriers": icon_barriers,
    "xcompact": icon_compact,
    "xxprint": icon_print,
    "xrestart": icon_restart,
    "xplay": icon_play,
    "xplus": icon_plus,
    "xminus": icon_minus,
    "xspout": icon_spout,
    "xcutb": icon_cut_barriers,
    "xcutp": icon_cut_particles,
    "xopen": icon_open,
    "xsave": icon_save,
    "xfolder": icon_folder,
    "xcut": icon_cut_all,
    "ximage": icon_image,
    "xsand": icon_sand,
    "xoil": icon_oil,
    "xwater": icon_water,
    "xseed": icon_seed,
    "xfire": icon_fire,
    "xsalt": icon_salt,
    "xlaser": icon_laser,
    "xcloud": icon_cloud,
    "xvirus": icon_virus,
    "xselect": icon_select,
    "xcuti": icon_cut_imports,
    "xzoom": icon_zoom,
    "logo": icon_logo,
    "aaa": icon_aaa,
}


def main():
    for name, make in ICONS.items():
        with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8", newline="\n") as f:
            f.write(make())
    print("wrote %d icons" % len(ICONS))


if __name__ == "__main__":
    main()
