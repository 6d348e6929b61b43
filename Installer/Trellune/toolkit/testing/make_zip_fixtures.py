#!/usr/bin/env python3
"""Writes the ZIP archives the toolkit's tests read, made by independent tools
(Python's zipfile and Info-ZIP zip), plus damaged copies of them, and a small
test skin. Usage: make_zip_fixtures.py OUTPUT_DIR ZIP_PROGRAM"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HELLO = "你好, skin\n".encode("utf-8")
# Same bytes as the tests' Pattern(): i * 7 % 251, compressible but not trivial.
DATA = bytes((i * 7) % 251 for i in range(100000))


class Unseekable(io.RawIOBase):
    """A write-only stream without tell/seek: zipfile then writes data
    descriptors after each member."""

    def __init__(self):
        self.chunks = []

    def writable(self):
        return True

    def write(self, b):
        self.chunks.append(bytes(b))
        return len(b)

    def value(self):
        return b"".join(self.chunks)


def python_archive(compression):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as z:
        z.writestr("hello.txt", HELLO)
        z.writestr("dir/data.bin", DATA)
    return out.getvalue()


def python_descriptor_archive():
    sink = Unseekable()
    with zipfile.ZipFile(sink, "w", zipfile.ZIP_DEFLATED) as z:
        with z.open("hello.txt", "w") as f:
            f.write(HELLO)
        with z.open("dir/data.bin", "w") as f:
            f.write(DATA)
    return sink.value()


def infozip_archive(zip_program, extra):
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "dir"))
        with open(os.path.join(tmp, "hello.txt"), "wb") as f:
            f.write(HELLO)
        with open(os.path.join(tmp, "dir", "data.bin"), "wb") as f:
            f.write(DATA)
        target = os.path.join(tmp, "out.zip")
        subprocess.run([zip_program, "-q", "-X"] + extra + [target, "hello.txt", "dir/data.bin"],
                       cwd=tmp, check=True)
        with open(target, "rb") as f:
            return f.read()


def infozip_stream_archive(zip_program):
    """zip writing to a pipe: a member "-" read from standard input, with a
    data descriptor since the output cannot be sought."""
    done = subprocess.run([zip_program, "-q", "-fz-", "-", "-"], input=DATA, stdout=subprocess.PIPE,
                          check=True)
    return done.stdout


def eocd_offset(data):
    return data.rindex(b"PK\x05\x06")


def central_offset(data):
    return struct.unpack_from("<I", data, eocd_offset(data) + 16)[0]


def patch(data, offset, fmt, value):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, value)
    return bytes(out)


def central_entry(data, name):
    """Offset of the central directory header of member |name|."""
    at = central_offset(data)
    while data[at:at + 4] == b"PK\x01\x02":
        name_len, extra_len, comment_len = struct.unpack_from("<HHH", data, at + 28)
        if data[at + 46:at + 46 + name_len] == name:
            return at
        at += 46 + name_len + extra_len + comment_len
    raise KeyError(name)


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def test_skin():
    """The sample window of the screenshot test: a title bar, a picture with
    alpha, a label, buttons, a check box and a progress bar."""
    layout = """<?xml version="1.0" encoding="utf-8"?>
<Window size="320,200" caption="0,0,0,40">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout name="title" height="40" bkcolor="#FF2060C0" inset="8,0,8,0">
      <Control name="badge" width="24" height="24" padding="0,8,0,8" bkimage="badge.png"/>
      <Label name="caption" text="卸载向导 Title" textcolor="#FFFFFFFF" font="1" textpadding="8,0,0,0"/>
      <Button name="closebtn" width="30" height="30" padding="0,5,0,5" bkcolor="#FF2060C0" hotbkcolor="#FFE04040"/>
    </HorizontalLayout>
    <VerticalLayout inset="16,12,16,12" childpadding="8">
      <Label name="text" text="中文文本 Text" height="24" textcolor="#FF000000"/>
      <CheckBox name="check" text="选项" height="22"/>
      <Progress name="bar" height="12" min="0" max="100" value="50" bkcolor="#FFDDDDDD" forecolor="#FF00A050"/>
      <HorizontalLayout height="32" childpadding="8">
        <Button name="ok" text="确定" width="100" bkcolor="#FF3070E0" hotbkcolor="#FF5090F0" pushedbkcolor="#FF1040A0" textcolor="#FFFFFFFF"/>
        <Button name="off" text="停用" width="100" bkcolor="#FF3070E0" disabledbkcolor="#FFC0C0C0" enabled="false"/>
      </HorizontalLayout>
    </VerticalLayout>
  </VerticalLayout>
</Window>
"""
    res = """<?xml version="1.0" encoding="utf-8"?>
<Res>
  <Font id="0" name="Microsoft YaHei" size="13" default="true"/>
  <Font id="1" name="Microsoft YaHei" size="15" bold="true"/>
</Res>
"""
    # Left half opaque red, right half red at half alpha over the title bar;
    # drawn for 192 DPI in blue, so that a screenshot tells which was used.
    badge = png(24, 24, lambda x, y: (255, 0, 0, 255 if x < 12 else 128))
    badge_2x = png(48, 48, lambda x, y: (0, 0, 255, 255 if x < 24 else 128))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("Sample.xml", layout.encode("utf-8"))
        z.writestr("res.xml", res.encode("utf-8"))
        z.writestr("badge.png", badge)
        z.writestr("badge@2x.png", badge_2x)
    return out.getvalue()


def main():
    out_dir, zip_program = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    stored = python_archive(zipfile.ZIP_STORED)
    deflated = python_archive(zipfile.ZIP_DEFLATED)
    fixtures = {
        "py_stored.zip": stored,
        "py_deflated.zip": deflated,
        "py_descriptor.zip": python_descriptor_archive(),
        "infozip_deflated.zip": infozip_archive(zip_program, []),
        "infozip_stored.zip": infozip_archive(zip_program, ["-0"]),
        "infozip_stream.zip": infozip_stream_archive(zip_program),
        # Damaged copies.
        "truncated.zip": deflated[: len(deflated) // 2],
        "bad_directory_offset.zip": patch(deflated, eocd_offset(deflated) + 16, "<I", 0x7FFFFF00),
        "bad_local_offset.zip": patch(deflated, central_entry(deflated, b"dir/data.bin") + 42, "<I",
                                      len(deflated) - 10),
        "huge_size.zip": patch(stored, central_entry(stored, b"hello.txt") + 24, "<I", 0xFFFFFFF0),
        "huge_stored_size.zip": patch(patch(stored, central_entry(stored, b"hello.txt") + 24, "<I", 60000000),
                                      central_entry(stored, b"hello.txt") + 20, "<I", 60000000),
        "bad_crc.zip": patch(stored, central_entry(stored, b"hello.txt") + 16, "<I", 0x12345678),
        "test_skin.zip": test_skin(),
    }
    for name, data in fixtures.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
