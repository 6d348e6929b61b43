#!/usr/bin/env python3
"""Draws the wizard skin's pictures as PNG files beside this script.

Only the standard library: shapes are signed-distance functions, covered
with one pixel of anti-aliasing, composited over a transparent canvas and
written as 8-bit RGBA PNG with zlib. Run it after changing a picture and
commit the PNG files it writes.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE = (0x2F, 0x6F, 0xEB)
BLUE_HOT = (0x4A, 0x84, 0xF5)
BLUE_PUSHED = (0x23, 0x5B, 0xC9)
BLUE_DISABLED = (0xA9, 0xC3, 0xF2)
GREEN = (0x22, 0xB5, 0x73)
AMBER = (0xF0, 0x9A, 0x1A)
WHITE = (0xFF, 0xFF, 0xFF)


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def blend(self, x, y, color, coverage, alpha=1.0):
        a = max(0.0, min(1.0, coverage)) * alpha
        if a <= 0.0:
            return
        p = self.px[y * self.w + x]
        for i in range(3):
            p[i] = color[i] / 255.0 * a + p[i] * (1.0 - a)
        p[3] = a + p[3] * (1.0 - a)

    def fill(self, sdf, color, alpha=1.0, shader=None):
        """Covers every pixel whose centre lies inside |sdf| (distance < 0)."""
        for y in range(self.h):
            for x in range(self.w):
                d = sdf(x + 0.5, y + 0.5)
                cov = 0.5 - d
                if cov > 0.0:
                    c = shader(x + 0.5, y + 0.5) if shader else color
                    self.blend(x, y, c, cov, alpha)

    def png(self, name):
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                rows += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


def round_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def sdf(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return sdf


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def segment(ax, ay, bx, by, width):
    def sdf(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * t, py - dy * t) - width / 2
    return sdf


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


def logo(size, name):
    """The product mark: a rounded tile with a circular arrow around a dot."""
    c = Canvas(size, size)
    s = size / 28.0
    c.fill(round_rect(0, 0, size, size, 7 * s), None,
           shader=vertical((0x5B, 0x9B, 0xFF), BLUE_PUSHED, 0, size))
    arc_r, arc_w = 7.5 * s, 2.4 * s
    start, end = math.radians(-60), math.radians(230)

    def arc(x, y):
        ang = math.atan2(y - size / 2, x - size / 2)
        if ang < start:
            ang += 2 * math.pi
        if start <= ang <= end:
            return abs(math.hypot(x - size / 2, y - size / 2) - arc_r) - arc_w / 2
        ends = [(size / 2 + arc_r * math.cos(a), size / 2 + arc_r * math.sin(a)) for a in (start, end)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - arc_w / 2
    c.fill(arc, WHITE)
    # Arrow head at the arc's start.
    hx, hy = size / 2 + arc_r * math.cos(start), size / 2 + arc_r * math.sin(start)
    c.fill(segment(hx - 3.2 * s, hy - 1.2 * s, hx, hy, 2.2 * s), WHITE)
    c.fill(segment(hx + 0.6 * s, hy - 3.4 * s, hx, hy, 2.2 * s), WHITE)
    c.fill(circle(size / 2, size / 2, 2.6 * s), WHITE)
    c.png(name)


GLYPH = (0x4A, 0x55, 0x68)


def glyph_min():
    c = Canvas(16, 16)
    c.fill(segment(3.5, 8.5, 12.5, 8.5, 1.4), GLYPH)
    c.png("min.png")


def glyph_close(color, name):
    c = Canvas(16, 16)
    c.fill(segment(4, 4, 12, 12, 1.4), color)
    c.fill(segment(12, 4, 4, 12, 1.4), color)
    c.png(name)


def done():
    c = Canvas(72, 72)
    c.fill(circle(36, 36, 35), GREEN, alpha=0.14)
    c.fill(circle(36, 36, 28), None, shader=vertical((0x34, 0xC7, 0x86), (0x1C, 0xA0, 0x64), 8, 64))
    c.fill(segment(24, 37, 32.5, 45.5, 5), WHITE)
    c.fill(segment(32.5, 45.5, 48.5, 28, 5), WHITE)
    c.png("done.png")


def buttons(name, fills, border=None, text_area=None):
    """Four 60x40 states side by side: normal, hot, pushed, disabled."""
    c = Canvas(240, 40)
    for i, fill in enumerate(fills):
        x = i * 60
        if border:
            c.fill(round_rect(x, 0, x + 60, 40, 6), border[i])
            c.fill(round_rect(x + 1, 1, x + 59, 39, 5), fill)
        else:
            c.fill(round_rect(x, 0, x + 60, 40, 6), None,
                   shader=vertical(mix(fill, WHITE, 0.10), fill, 0, 40))
    c.png(name)


def bullet():
    c = Canvas(18, 18)
    c.fill(circle(9, 9, 8.5), BLUE, alpha=0.12)
    c.fill(segment(5.5, 9.3, 8, 11.8, 1.8), BLUE)
    c.fill(segment(8, 11.8, 12.8, 6.6, 1.8), BLUE)
    c.png("item.png")


def info():
    c = Canvas(18, 18)
    c.fill(circle(9, 9, 8.5), AMBER)
    c.fill(segment(9, 4.8, 9, 10.2, 2.0), WHITE)
    c.fill(circle(9, 13.2, 1.2), WHITE)
    c.png("info.png")


def header(name, top, accent):
    """The band behind a page's heading: a soft wash with two faint rings."""
    w, h = 600, 132
    c = Canvas(w, h)
    c.fill(lambda x, y: -1.0, None, shader=vertical(top, WHITE, 0, h))
    c.fill(ring(540, 10, 70, 18), accent, alpha=0.06)
    c.fill(ring(600, 110, 46, 10), accent, alpha=0.05)
    c.png(name)


if __name__ == "__main__":
    logo(28, "logo.png")
    logo(64, "app.png")
    glyph_min()
    glyph_close(GLYPH, "close.png")
    glyph_close(WHITE, "close_hot.png")
    done()
    buttons("btn_primary.png", [BLUE, BLUE_HOT, BLUE_PUSHED, BLUE_DISABLED])
    buttons("btn_secondary.png", [WHITE, (0xF3, 0xF6, 0xFB), (0xE6, 0xEC, 0xF5), (0xF5, 0xF5, 0xF5)],
            border=[(0xD0, 0xD7, 0xE2), (0xB8, 0xC4, 0xD6), (0xA8, 0xB6, 0xCC), (0xE4, 0xE4, 0xE4)])
    bullet()
    info()
    header("bg_welcome.png", (0xEA, 0xF2, 0xFF), BLUE)
    header("bg_progress.png", (0xEE, 0xF4, 0xFF), BLUE)
    header("bg_complete.png", (0xE8, 0xF8, 0xF0), GREEN)
