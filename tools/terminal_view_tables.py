"""The terminal view's code page 437 table and its sixteen colours, read from
its source so that the picture tools match what the sysop's terminal shows."""

import os
import re

PLATFORM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform")
VIEW = os.path.join(PLATFORM, "posix", "terminal", "terminal_palette.cpp")
GLYPHS = os.path.join(PLATFORM, "virtual_pc", "sysop", "cp437.cpp")


def view_tables():
    """The Unicode character of every code 0 to 255, and the palette as RGB triples."""
    source = open(VIEW).read()
    table = open(GLYPHS).read()
    table = table[table.index("Cp437 = {"):]
    table = table[:table.index("};")]
    glyphs = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{4})", table)]
    palette_text = source[source.index("Palette = {{"):]
    palette_text = palette_text[:palette_text.index("}};")]
    palette = [tuple(int(v, 16) for v in rgb)
               for rgb in re.findall(r"\{0x([0-9A-F]{2}), 0x([0-9A-F]{2}), 0x([0-9A-F]{2})\}", palette_text)]
    assert len(glyphs) == 256 and len(palette) == 16
    return glyphs, palette
