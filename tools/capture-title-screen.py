#!/usr/bin/env python3
"""Takes the local screen of a real call while the title shows, as an 80 x 25
text-mode image (the 4000 bytes of a VELLAMORE_SCREEN_DUMP file), and with
--png renders it through tools/screen-to-png.py.

VELLAMORE_SCREEN_DUMP is written when the door ends, after the shut-down has
cleared the status rows; this takes the screen the sysop sees instead: the
door runs on a terminal of 80 x 25 inside tmux, a caller on a TCP line takes
the call, and once the title is up the terminal's cells are read back
(tmux capture-pane) and turned into character codes and attributes with the
terminal view's own tables (platform/posix/terminal/terminal_palette.cpp and
platform/virtual_pc/sysop/cp437.cpp). The
door itself runs as it does for every sysop."""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from terminal_view_tables import view_tables  # noqa: E402
COLUMNS, ROWS = 80, 25
PLAIN_FOREGROUND, PLAIN_BACKGROUND = 7, 0
BLINK_BIT = 0x80
TITLE = "Vellamore 1.00"


def view_codes():
    """Code page 437 codes by the character the view draws, and colour numbers by RGB."""
    glyphs, palette = view_tables()
    codes = {}
    for code, character in enumerate(glyphs):
        codes.setdefault(chr(character), code)
    codes[" "] = 0x20
    return codes, {rgb: index for index, rgb in enumerate(palette)}


def pane_to_screen(text, codes, colours):
    """The cells of `capture-pane -p -e -N` output as character, attribute pairs."""
    screen = bytearray()
    # The colours of one row go on into the next: tmux writes only changes.
    foreground, background, blink = PLAIN_FOREGROUND, PLAIN_BACKGROUND, False
    for line in text.split("\n")[:ROWS]:
        cells = []
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                values = [int(v) if v else 0 for v in part[2:-1].split(";")]
                i = 0
                while i < len(values):
                    value = values[i]
                    if value == 0:
                        foreground, background, blink = PLAIN_FOREGROUND, PLAIN_BACKGROUND, False
                    elif value == 5:
                        blink = True
                    elif value == 25:
                        blink = False
                    elif value == 39:
                        foreground = PLAIN_FOREGROUND
                    elif value == 49:
                        background = PLAIN_BACKGROUND
                    elif value in (38, 48) and i + 4 < len(values) and values[i + 1] == 2:
                        index = colours.get(tuple(values[i + 2:i + 5]))
                        if index is not None:
                            if value == 38:
                                foreground = index
                            else:
                                background = index & 0x07
                        i += 4
                    i += 1
                continue
            for character in part:
                attribute = foreground | background << 4 | (BLINK_BIT if blink else 0)
                cells.append((codes.get(character, ord("?")), attribute))
        cells = cells[:COLUMNS] + [(0x20, PLAIN_FOREGROUND)] * (COLUMNS - len(cells))
        screen += bytes(byte for cell in cells for byte in cell)
    screen += bytes([0x20, PLAIN_FOREGROUND]) * (COLUMNS * ROWS - len(screen) // 2)
    return bytes(screen)


def dos_text(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def prepare_call(work):
    shutil.copytree(os.path.join(ROOT, "examples", "r"), os.path.join(work, "r"))
    os.makedirs(os.path.join(work, "r", "drop"))
    open(os.path.join(work, "door.cfg"), "wb").write(dos_text(["GAP", "R:\\DROP\\", "Pat Sysop", "", "0"]))
    door_sys = [""] * 52
    door_sys[0], door_sys[1], door_sys[3] = "COM1:", "38400", "1"
    door_sys[9], door_sys[10], door_sys[14], door_sys[18], door_sys[19] = (
        "JOHN SMITH", "SPRINGFIELD, IL", "100", "59", "GR")
    open(os.path.join(work, "r", "drop", "DOOR.SYS"), "wb").write(dos_text(door_sys))


def caller(listener):
    """Takes the door's call and listens until the door hangs up."""
    line, _ = listener.accept()
    with line:
        while line.recv(4096):
            pass


def capture(door, patience):
    work = tempfile.mkdtemp(prefix="vellamore-capture-")
    server = "vellamore-capture-%d" % os.getpid()
    tmux = ["tmux", "-L", server, "-f", "/dev/null"]
    try:
        prepare_call(work)
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        threading.Thread(target=caller, args=(listener,), daemon=True).start()
        command = ("VELLAMORE_DRIVE_R='%s' VELLAMORE_SCREEN=tty VELLAMORE_COM1=tcp:127.0.0.1:%d '%s' '%s'; sleep 30"
                   % (os.path.join(work, "r"), listener.getsockname()[1], door, os.path.join(work, "door.cfg")))
        subprocess.run(tmux + ["new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS), "-s", "door",
                               "env TERM=xterm-256color COLORTERM=truecolor sh -c \"%s\"" % command.replace('"', '\\"')], check=True)
        deadline = time.monotonic() + patience
        while time.monotonic() < deadline:
            plain = subprocess.run(tmux + ["capture-pane", "-p", "-t", "door"], capture_output=True, text=True).stdout
            if TITLE in plain:
                return subprocess.run(tmux + ["capture-pane", "-p", "-e", "-N", "-t", "door"],
                                      capture_output=True, text=True, check=True).stdout
            time.sleep(0.05)
        sys.exit("capture-title-screen: the title never showed")
    finally:
        subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--door", default=os.path.join(ROOT, "build", "vellamore"))
    parser.add_argument("--dump", help="where the 4000-byte image goes")
    parser.add_argument("--png", help="where its picture goes")
    parser.add_argument("--patience", type=float, default=30, help="seconds to wait for the title")
    args = parser.parse_args()
    if not args.dump and not args.png:
        parser.error("give --dump, --png or both")
    codes, colours = view_codes()
    screen = pane_to_screen(capture(os.path.abspath(args.door), args.patience), codes, colours)
    with tempfile.TemporaryDirectory() as work:
        dump = args.dump or os.path.join(work, "screen.bin")
        open(dump, "wb").write(screen)
        if args.png:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "screen-to-png.py"), dump, args.png],
                           check=True)


if __name__ == "__main__":
    main()
