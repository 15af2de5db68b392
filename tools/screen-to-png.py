#!/usr/bin/env python3
"""Renders a VELLAMORE_SCREEN_DUMP file (4000 bytes: character and attribute
pairs, 80 x 25) to a 640 x 400 PNG: each cell in the IBM VGA 8x16 code page
437 font and the PC's sixteen text colours, by ansilove's renderer of this
very format (a "binary" screen of 80 columns).

A picture cannot blink: a blinking cell shows its foreground on its
background, as the screen does half of the time. The blink bit is taken off
before rendering, since ansilove would otherwise paint a blinking cell on
black as dark grey."""
import os
import subprocess
import sys
import tempfile

SCREEN_BYTES = 80 * 25 * 2
BLINK_BIT = 0x80


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: %s SCREEN_DUMP OUTPUT.png" % sys.argv[0])
    dump, png = sys.argv[1], sys.argv[2]
    screen = bytearray(open(dump, "rb").read())
    if len(screen) != SCREEN_BYTES:
        sys.exit("%s: %s has %d bytes, not the %d of an 80 x 25 screen" % (sys.argv[0], dump, len(screen), SCREEN_BYTES))
    for attribute in range(1, SCREEN_BYTES, 2):
        screen[attribute] &= ~BLINK_BIT & 0xFF
    with tempfile.TemporaryDirectory() as work:
        steady = os.path.join(work, "screen.bin")
        open(steady, "wb").write(screen)
        subprocess.run(["ansilove", "-q", "-t", "bin", "-c", "80", "-f", "80x25", "-b", "8", "-o", png, steady],
                       check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
