#!/usr/bin/env python3
"""Measures how faithfully tools/screen-to-png.py pictures a screen, against
what the host's terminal view shows for the same cells.

A test screen holds every character code (on light grey), a full block in
every attribute (its foreground colour) and a blank in every attribute (its
background colour). It is rendered to PNG and each 8x16 cell is read back:

- colours: the cell's pixels against the terminal view's palette, for the
  foreground (attribute bits 0-3) and the background (bits 4-6; the view
  shows bit 7 as blinking, a picture cannot);
- glyphs: the cell's bitmap against the glyph that the Linux console's
  default 8x16 font (console-data) draws for the Unicode character the
  terminal view writes for that code. Two fonts of one code page differ in
  design (the console's zero is slashed, its M and W have other serifs), so
  glyph differences are reported, not failed.

Prints one line per measure and the codes whose glyphs differ; exits 1 when
a colour differs or the picture is not 640 x 400."""
import gzip
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, "tools", "screen-to-png.py")
sys.path.insert(0, os.path.join(ROOT, "tools"))
from terminal_view_tables import view_tables  # noqa: E402
FONT = "/usr/share/consolefonts/default8x16.psf.gz"
COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 80, 25, 8, 16
FULL_BLOCK, BLANK, LIGHT_GREY = 0xDB, 0x20, 0x07


def console_font():
    """Glyph bitmaps by Unicode character, from a PSF1 font with its table."""
    data = gzip.open(FONT).read()
    magic, mode, height = struct.unpack("<HBB", data[:4])
    assert magic == 0x0436 and mode & 0x02 and height == CELL_HEIGHT
    count = 512 if mode & 0x01 else 256
    glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
    table = data[4 + count * height:]
    by_unicode = {}
    index, position = 0, 0
    while index < count and position + 1 < len(table):
        value = struct.unpack("<H", table[position:position + 2])[0]
        position += 2
        if value == 0xFFFF:
            index += 1
        elif value != 0xFFFE:
            by_unicode.setdefault(value, glyphs[index])
    return by_unicode


def test_screen():
    cells = [(code, LIGHT_GREY) for code in range(256)]
    cells += [(FULL_BLOCK, attribute) for attribute in range(256)]
    cells += [(BLANK, attribute) for attribute in range(256)]
    cells += [(BLANK, LIGHT_GREY)] * (COLUMNS * ROWS - len(cells))
    return bytes(byte for cell in cells for byte in cell)


def read_png(path):
    """Width, height and rows of RGB triples of an indexed or RGB PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    position, idat, palette = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    channels = {3: 1, 2: 3}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    rows, previous, offset = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        if colour == 2:
            rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        else:
            per_byte = 8 // depth
            indices = [(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                       for x in range(width)]
            rows.append([palette[i] for i in indices])
    return width, height, rows


def cell_pixels(rows, index):
    x0, y0 = (index % COLUMNS) * CELL_WIDTH, (index // COLUMNS) * CELL_HEIGHT
    return [rows[y0 + y][x0:x0 + CELL_WIDTH] for y in range(CELL_HEIGHT)]


def main():
    glyph_table, palette = view_tables()
    font = console_font()
    with tempfile.TemporaryDirectory() as work:
        dump, png = os.path.join(work, "screen.bin"), os.path.join(work, "screen.png")
        open(dump, "wb").write(test_screen())
        subprocess.run([TOOL, dump, png], check=True)
        width, height, rows = read_png(png)
    print("picture: %d x %d" % (width, height))
    faults = width != COLUMNS * CELL_WIDTH or height != ROWS * CELL_HEIGHT

    foreground_right = background_right = 0
    for attribute in range(256):
        block = cell_pixels(rows, 256 + attribute)
        blank = cell_pixels(rows, 512 + attribute)
        if all(p == palette[attribute & 0x0F] for line in block for p in line):
            foreground_right += 1
        if all(p == palette[(attribute >> 4) & 0x07] for line in blank for p in line):
            background_right += 1
    print("foreground colours as the terminal view's: %d of 256 attributes" % foreground_right)
    print("background colours as the terminal view's: %d of 256 attributes" % background_right)
    faults = faults or foreground_right != 256 or background_right != 256

    background = palette[LIGHT_GREY >> 4]
    drawn = []
    for code in range(256):
        cell = cell_pixels(rows, code)
        drawn.append([sum(0x80 >> x for x in range(CELL_WIDTH) if cell[y][x] != background)
                      for y in range(CELL_HEIGHT)])

    def distance(bitmap, reference):
        return sum(bin(bitmap[y] ^ reference[y]).count("1") for y in range(CELL_HEIGHT))

    same, differing, missing, pixels_off = 0, [], [], 0
    for code in range(256):
        reference = font.get(glyph_table[code])
        if reference is None:
            missing.append(code)
            continue
        off = distance(drawn[code], reference)
        pixels_off += off
        if off == 0:
            same += 1
        else:
            differing.append("%02X:%d" % (code, off))
    print("glyphs as the console font draws the view's character: %d of 256" % same)
    print("glyphs that differ in design (code:pixels): %s" % (" ".join(differing) or "none"))
    print("pixels that differ: %d of %d" % (pixels_off, 256 * CELL_WIDTH * CELL_HEIGHT))
    if missing:
        print("characters the console font lacks: %s" % " ".join("%02X" % c for c in missing))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
