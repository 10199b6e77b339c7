#!/usr/bin/env python3
"""Writes the textures of DATA/gfx/: a framed panel, the four looks of a
button, the check box with and without its tick, the scroll bar's thumb and
track, four frames of a turning star and a plain white square. Run it from
examples/gui; the PNGs are committed, so only changes need it."""
import math
import struct
import zlib


def png(path, width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y))
        rows.append(bytes(row))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def framed(fill, rim, size=32, border=8, radius=6):
    """A rounded box: a `rim` border of `border` pixels around `fill`."""
    def pixel(x, y):
        # Distance outside the rounded corner.
        cx = min(max(x, radius), size - 1 - radius)
        cy = min(max(y, radius), size - 1 - radius)
        if math.hypot(x - cx, y - cy) > radius + 0.5:
            return (0, 0, 0, 0)
        edge = min(x, y, size - 1 - x, size - 1 - y)
        if edge < 2:
            return rim
        if edge < border:
            t = (edge - 2) / (border - 2)
            return tuple(r + (f - r) * t for r, f in zip(rim, fill))
        return fill
    return pixel


png("DATA/gfx/panel.png", 32, 32, framed((24, 32, 56, 230), (150, 170, 230, 255)))
png("DATA/gfx/button_normal.png", 32, 32, framed((50, 80, 140, 255), (120, 160, 230, 255)))
png("DATA/gfx/button_selected.png", 32, 32, framed((70, 110, 190, 255), (190, 215, 255, 255)))
png("DATA/gfx/button_pressed.png", 32, 32, framed((30, 50, 100, 255), (240, 200, 90, 255)))
png("DATA/gfx/button_disabled.png", 32, 32, framed((60, 60, 66, 255), (100, 100, 110, 255)))


def check(ticked, light):
    box = framed((30, 40, 70, 255), (190, 215, 255, 255) if light else (130, 150, 200, 255))

    def pixel(x, y):
        if ticked:
            # A tick: two strokes.
            d1 = abs((y - 16) - (x - 8)) if 8 <= x <= 14 else 99
            d2 = abs((y - 22) + (x - 14)) if 14 <= x <= 25 else 99
            if min(d1, d2) <= 1.5:
                return (120, 240, 140, 255)
        return box(x, y)
    return pixel


png("DATA/gfx/check_off.png", 32, 32, check(False, False))
png("DATA/gfx/check_off_selected.png", 32, 32, check(False, True))
png("DATA/gfx/check_on.png", 32, 32, check(True, False))
png("DATA/gfx/check_on_selected.png", 32, 32, check(True, True))
png("DATA/gfx/thumb.png", 16, 16, framed((230, 200, 90, 255), (255, 240, 180, 255), 16, 4, 3))
png("DATA/gfx/thumb_pressed.png", 16, 16, framed((255, 150, 60, 255), (255, 230, 170, 255), 16, 4, 3))
png("DATA/gfx/track.png", 16, 16, framed((20, 24, 40, 255), (70, 80, 120, 255), 16, 4, 3))


def star(turn, colour):
    def pixel(x, y):
        dx, dy = x - 15.5, y - 15.5
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx) + turn
        # Five points: the radius of the outline swings between 6 and 15.
        outline = 10.5 + 4.5 * math.cos(5 * a)
        if r <= outline:
            shade = 1.0 - 0.4 * r / 16
            return tuple(c * shade for c in colour) + (255,)
        return (0, 0, 0, 0)
    return pixel


for i, colour in enumerate([(255, 220, 80), (255, 170, 60), (255, 120, 90), (255, 170, 60)]):
    png("DATA/gfx/star%d.png" % (i + 1), 32, 32, star(i * math.pi / 10, colour))
png("DATA/gfx/white.png", 8, 8, lambda x, y: (255, 255, 255, 255))
png("DATA/gfx/backdrop.png", 64, 64, lambda x, y: (16 + y // 4, 24 + y // 3, 48 + y // 2, 255))
