#!/usr/bin/env python3
"""Draws the wizard skin's pictures as PNG files beside this script, and the
program's icon.

Only the standard library: shapes are signed-distance functions, covered
with one pixel of anti-aliasing, composited over a transparent canvas and
written as 8-bit RGBA PNG with zlib. Every picture with edges is drawn
twice from the same shapes: "name.png" for 96 DPI and "name@2x.png" at twice
the size for 192 DPI (the toolkit picks the nearest and shrinks the 2x one
for the scales between). The icon "product.ico" holds the product mark at the sizes Windows asks for,
16 to 256 pixels.
Run it after changing a picture and commit the files it writes.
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
    """A picture of |width| x |height| skin pixels drawn at |scale| device
    pixels each: shapes and shaders take skin coordinates."""

    def __init__(self, width, height, scale=1):
        self.k = scale
        self.w, self.h = width * scale, height * scale
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]  # premultiplied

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
        k = self.k
        for y in range(self.h):
            for x in range(self.w):
                sx, sy = (x + 0.5) / k, (y + 0.5) / k
                # The distance in device pixels: one of them is anti-aliased
                # at any scale.
                cov = 0.5 - sdf(sx, sy) * k
                if cov > 0.0:
                    c = shader(sx, sy) if shader else color
                    self.blend(x, y, c, cov, alpha)

    def png_bytes(self):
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
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))

    def png(self, name):
        """Writes the picture as |name|, with "@2x" before the extension when
        it is drawn at twice the size."""
        if self.k != 1:
            stem, ext = os.path.splitext(name)
            name = "%s@%dx%s" % (stem, self.k, ext)
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(self.png_bytes())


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


def draw_logo(size, k=1):
    """The product mark: a rounded tile with a circular arrow around a dot."""
    c = Canvas(size, size, k)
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
    return c


def logo(size, name, k):
    draw_logo(size, k).png(name)


def icon(name, sizes):
    """The product mark as an icon file, one PNG frame per size (Windows
    Vista and later read PNG frames of any size; the uninstaller asks for
    administrator rights and so needs Vista anyway)."""
    frames = [draw_logo(size).png_bytes() for size in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, frame in zip(sizes, frames):
        side = size if size < 256 else 0  # 0 stands for 256
        data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(frame), offset)
        offset += len(frame)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data + b"".join(frames))


GLYPH = (0x4A, 0x55, 0x68)


def glyph_min(k):
    c = Canvas(16, 16, k)
    c.fill(segment(3.5, 8.5, 12.5, 8.5, 1.4), GLYPH)
    c.png("min.png")


def glyph_close(color, name, k):
    c = Canvas(16, 16, k)
    c.fill(segment(4, 4, 12, 12, 1.4), color)
    c.fill(segment(12, 4, 4, 12, 1.4), color)
    c.png(name)


def done(k):
    c = Canvas(72, 72, k)
    c.fill(circle(36, 36, 35), GREEN, alpha=0.14)
    c.fill(circle(36, 36, 28), None, shader=vertical((0x34, 0xC7, 0x86), (0x1C, 0xA0, 0x64), 8, 64))
    c.fill(segment(24, 37, 32.5, 45.5, 5), WHITE)
    c.fill(segment(32.5, 45.5, 48.5, 28, 5), WHITE)
    c.png("done.png")


def buttons(name, fills, k, border=None):
    """Four 60x40 states side by side: normal, hot, pushed, disabled."""
    c = Canvas(240, 40, k)
    for i, fill in enumerate(fills):
        x = i * 60
        if border:
            c.fill(round_rect(x, 0, x + 60, 40, 6), border[i])
            c.fill(round_rect(x + 1, 1, x + 59, 39, 5), fill)
        else:
            c.fill(round_rect(x, 0, x + 60, 40, 6), None,
                   shader=vertical(mix(fill, WHITE, 0.10), fill, 0, 40))
    c.png(name)


def bullet(k):
    c = Canvas(18, 18, k)
    c.fill(circle(9, 9, 8.5), BLUE, alpha=0.12)
    c.fill(segment(5.5, 9.3, 8, 11.8, 1.8), BLUE)
    c.fill(segment(8, 11.8, 12.8, 6.6, 1.8), BLUE)
    c.png("item.png")


def info(k):
    c = Canvas(18, 18, k)
    c.fill(circle(9, 9, 8.5), AMBER)
    c.fill(segment(9, 4.8, 9, 10.2, 2.0), WHITE)
    c.fill(circle(9, 13.2, 1.2), WHITE)
    c.png("info.png")


def header(name, top, accent, k):
    """The band behind a page's heading: a soft wash with two faint rings."""
    w, h = 600, 132
    c = Canvas(w, h, k)
    c.fill(lambda x, y: -1.0, None, shader=vertical(top, WHITE, 0, h))
    c.fill(ring(540, 10, 70, 18), accent, alpha=0.06)
    c.fill(ring(600, 110, 46, 10), accent, alpha=0.05)
    c.png(name)


if __name__ == "__main__":
    for k in (1, 2):
        logo(28, "logo.png", k)
        logo(64, "app.png", k)
        glyph_min(k)
        glyph_close(GLYPH, "close.png", k)
        glyph_close(WHITE, "close_hot.png", k)
        done(k)
        buttons("btn_primary.png", [BLUE, BLUE_HOT, BLUE_PUSHED, BLUE_DISABLED], k)
        buttons("btn_secondary.png",
                [WHITE, (0xF3, 0xF6, 0xFB), (0xE6, 0xEC, 0xF5), (0xF5, 0xF5, 0xF5)], k,
                border=[(0xD0, 0xD7, 0xE2), (0xB8, 0xC4, 0xD6), (0xA8, 0xB6, 0xCC),
                        (0xE4, 0xE4, 0xE4)])
        bullet(k)
        info(k)
    # The header bands at 1x only: soft washes without an edge, which the
    # toolkit enlarges without a visible difference.
    header("bg_welcome.png", (0xEA, 0xF2, 0xFF), BLUE, 1)
    header("bg_progress.png", (0xEE, 0xF4, 0xFF), BLUE, 1)
    header("bg_complete.png", (0xE8, 0xF8, 0xF0), GREEN, 1)
    icon("product.ico", (16, 24, 32, 48, 256))
