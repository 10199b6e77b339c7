#!/usr/bin/env python3
"""Composes a mock-up of the main screen (800 x 600) from the rendered
textures, cutting frames and buttons the way the GUI's draw schemes do,
so the art can be judged in place.

    python3 tools/art/mockup.py GFXDIR OUT.svg   (then rsvg-convert OUT.svg -o OUT.png)
"""
import sys

gfx, out = sys.argv[1], sys.argv[2]
parts = []


def quad(tex, tw, th, sx, sy, sw, sh, x, y, w, h):
    """One quad: texture rectangle (sx, sy, sw, sh) in pixels onto the screen rectangle."""
    if w <= 0 or h <= 0:
        return
    parts.append(
        f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{sx} {sy} {sw} {sh}" '
        f'preserveAspectRatio="none"><image width="{tw}" height="{th}" href="{gfx}/{tex}.png"/></svg>')


def scheme1(tex, tw, th, x, y, w, h, tc=(0, 0, 1, 1)):
    quad(tex, tw, th, tc[0] * tw, tc[1] * th, (tc[2] - tc[0]) * tw, (tc[3] - tc[1]) * th, x, y, w, h)


def scheme2(tex, tw, th, cw, x, y, w, h):
    quad(tex, tw, th, 0, 0, cw, th, x, y, cw, h)
    quad(tex, tw, th, cw, 0, tw - 2 * cw, th, x + cw, y, w - 2 * cw, h)
    quad(tex, tw, th, tw - cw, 0, cw, th, x + w - cw, y, cw, h)


def scheme4(tex, tw, th, cw, ch, x, y, w, h):
    xs = [(0, cw, x, cw), (cw, tw - 2 * cw, x + cw, w - 2 * cw), (tw - cw, cw, x + w - cw, cw)]
    ys = [(0, ch, y, ch), (ch, th - 2 * ch, y + ch, h - 2 * ch), (th - ch, ch, y + h - ch, ch)]
    for sy, sh, qy, qh in ys:
        for sx, sw, qx, qw in xs:
            quad(tex, tw, th, sx, sy, sw, sh, qx, qy, qw, qh)


def text(x, y, s, size=16, fill="#ffffff", weight="normal", anchor="start", family="DejaVu Sans"):
    parts.append(f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="{weight}" '
                 f'fill="{fill}" text-anchor="{anchor}">{s}</text>')


# Background picture: the whole 800 x 600 texture.
scheme1("background", 800, 600, 0, 0, 800, 600, (0, 0, 1, 1))

# Board: 9 x 9 cells of 56 pixels at (36, 52), in a panel.
ox, oy, cell = 36, 52, 56
scheme4("panel", 64, 64, 16, 16, ox - 14, oy - 14, 9 * cell + 28, 9 * cell + 28)
barriers = {(2, 1), (6, 2), (0, 5), (4, 4), (7, 7), (3, 7), (8, 0)}
covered = {(1, 3), (1, 4), (1, 5), (1, 6), (2, 6), (3, 6), (4, 6), (5, 6), (5, 5), (5, 4), (5, 3)}
for r in range(9):
    for c in range(9):
        scheme1("cell2" if (c, r) in covered else "cell1", 64, 64, ox + c * cell, oy + r * cell, cell, cell)
for (c, r) in barriers:
    scheme1("piece1", 64, 64, ox + c * cell, oy + r * cell, cell, cell)
scheme1("piece2", 64, 64, ox + 5 * cell, oy + 3 * cell, cell, cell)

# Right column: title, panels, buttons.
scheme1("title", 512, 128, 560, 14, 224, 56)
scheme4("panel", 64, 64, 16, 16, 576, 96, 200, 76)
text(596, 126, "Moves", 16, "#5fd0c4")
text(756, 156, "14", 32, "#ffffff", "bold", "end")
scheme4("panel", 64, 64, 16, 16, 576, 184, 200, 100)
text(596, 214, "Best result", 16, "#5fd0c4")
text(596, 244, "Morag", 16, "#ffffff")
text(756, 270, "27 moves", 16, "#f2cf7a", anchor="end")
for i, (label, state) in enumerate([("New game", "selected"), ("Help", "normal"), ("Exit", "pressed")]):
    y = 404 + i * 60
    scheme2(f"btn_wide_{state}", 256, 64, 32, 576, y, 200, 48)
    text(676, y + 31, label, 18, "#fff3c4" if state != "disabled" else "#9aa3a6", "bold", "middle")
text(676, 588, "F2: frame rate", 11, "#6f8f96", anchor="middle")

# A dialog over it: the completion window with a text box and an OK button.
wx, wy, ww, wh = 180, 170, 440, 250
scheme4("frame", 128, 128, 32, 32, wx, wy, ww, wh)
text(wx + ww / 2, wy + 62, "Well swum!", 30, "#f2cf7a", "bold", "middle", "DejaVu Serif")
text(wx + ww / 2, wy + 100, "A new best result. Your name:", 16, "#cfe8ee", anchor="middle")
scheme4("textbox", 128, 32, 8, 8, wx + 60, wy + 118, ww - 120, 32)
text(wx + 72, wy + 140, "Morag|", 16, "#ffffff")
scheme2("btn_ok_normal", 128, 64, 32, wx + ww / 2 - 60, wy + 172, 120, 44)
text(wx + ww / 2, wy + 200, "OK", 18, "#fff3c4", "bold", "middle")
scheme2("btn_ok_disabled", 128, 64, 32, wx + ww - 150, wy + 172, 120, 44)
text(wx + ww - 90, wy + 200, "Later", 18, "#9aa3a6", "bold", "middle")

scheme1("cursor", 32, 32, 420, 390, 32, 32)

with open(out, "w") as f:
    f.write('<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600">\n')
    f.write("\n".join(parts))
    f.write("\n</svg>\n")
