#!/usr/bin/env python3
"""Writes the sysop's guide of a door ZIP: plain text, CR LF, lines of at
most 79 characters. The guide's reference parts are README.md's own
sections, taken by their headings, so that the guide says what the README
says; what only the ZIP has (its files, its installation) is written here.

Usage: sysop-guide.py dos|windows README VERSION WIDTH OUTPUT  (WIDTH: "64-bit", for Windows)
"""
import re
import sys
import textwrap

WIDTH = 79

# Characters of the README that plain text spells out.
PLAIN = {"\u00bd": "1/2", "\u2013": "-", "\u2014": "-", "\u2018": "'", "\u2019": "'", "\u201c": '"',
         "\u201d": '"', "\u2026": "...", "\u00d7": "x", "\u2192": "->", "\u2264": "<=", "\u2265": ">=",
         "\u00a0": " ", "\u00e9": "e"}


def sections(readme):
    """Heading -> body lines, for every ## and ### heading."""
    found, name, body = {}, None, []
    for line in readme.splitlines():
        heading = re.match(r"^(##+) (.*)$", line)
        if heading:
            if name is not None:
                found[name] = body
            name, body = heading.group(2).strip(), []
        elif name is not None:
            body.append(line)
    if name is not None:
        found[name] = body
    return found


def section(found, name):
    if name not in found:
        sys.exit(f"sysop-guide.py: README.md has no section \"{name}\"")
    return found[name]


def bold_paragraph(lines, start):
    """The paragraph of `lines` that begins with **start**."""
    text = "\n".join(lines)
    for paragraph in re.split(r"\n\s*\n", text):
        if paragraph.startswith("**" + start):
            return paragraph.splitlines()
    sys.exit(f"sysop-guide.py: README.md has no paragraph \"{start}\"")


def inline(text):
    for char, plain in PLAIN.items():
        text = text.replace(char, plain)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"(?<![\w*])\*([^*\s][^*]*)\*(?![\w*])", r"\1", text)
    text = text.replace("`", "")
    text = text.replace("\\|", "|")
    return text


def wrap(text, first="", rest=""):
    return textwrap.wrap(text, WIDTH, initial_indent=first, subsequent_indent=rest,
                         break_long_words=True, break_on_hyphens=False) or [first.rstrip()]


def code_line(line):
    """A command line indented as it stands; a longer one is broken at blanks
    with the continuation indented."""
    if len(line) <= WIDTH:
        return [line]
    indent = len(line) - len(line.lstrip())
    return textwrap.wrap(line.strip(), WIDTH, initial_indent=" " * indent, subsequent_indent=" " * (indent + 4),
                         break_long_words=True, break_on_hyphens=False)


def render(lines):
    """Markdown lines as plain text lines."""
    out, paragraph, item = [], [], None

    def flush():
        nonlocal paragraph, item
        if paragraph:
            text = inline(" ".join(part.strip() for part in paragraph))
            out.extend(wrap(text, "  - ", "    ") if item else wrap(text))
        paragraph, item = [], None

    table_header = None
    for line in lines:
        if line.startswith("    ") and not paragraph:
            out.extend(code_line(inline(line)))
            continue
        if line.startswith("|"):
            flush()
            if re.match(r"^\|[\s:|-]+$", line.strip()):
                continue
            cells = [inline(cell.strip()) for cell in re.split(r"(?<!\\)\|", line.strip().strip("|"))]
            if table_header is None:
                table_header = cells
                continue
            out.extend(wrap(" ".join(cells[1:]), f"  {cells[0]}: ", "      "))
            continue
        table_header = None
        if not line.strip():
            flush()
            if out and out[-1] != "":
                out.append("")
            continue
        if line.startswith("- "):
            flush()
            item = True
            paragraph = [line[2:]]
            continue
        paragraph.append(line)
    flush()
    while out and out[-1] == "":
        out.pop()
    return out


def heading(title, underline):
    return ["", "", title.upper() if underline == "=" else title, underline * len(title), ""]


# The files every door ZIP holds beside its program and this guide.
SAMPLE_FILES = """    FILE_ID.DIZ    the description for a file area
    LICENSE.TXT    the licence (MIT)
    *.CFG          a sample configuration for each drop-file family:
                   GAP.CFG (DOOR.SYS), DOOR32.CFG (DOOR32.SYS),
                   PCB.CFG (PCBOARD.SYS), SF.CFG (SFDOORS.DAT),
                   RBBS.CFG (DORINFO1.DEF), WC.CFG (CALLINFO.BBS),
                   TRIBBS.CFG (TRIBBS.SYS), WWIV.CFG (CHAIN.TXT)
    WC30\\WCWORK\\NODE1\\USERINFO.DAT
                   a sample Wildcat-style node tree with one node"""

INTRO = {
    "windows": """{opening}

Files in this ZIP:

    VELLAMORE.EXE  the door
    RUNDOOR.BAT    the command line for the BBS: finds the door in its own
                   folder and runs it in the node's directory
    VELLAMOR.TXT   this guide
{samples}

INSTALLATION

1. Unpack the ZIP into a folder of its own, say C:\\DOORS\\VELLAMORE\\ (any
   folder works: RUNDOOR.BAT finds the door beside itself).
2. Choose the configuration of the drop file your BBS writes (DOOR32.CFG
   for a BBS that passes the caller's socket in DOOR32.SYS) and put your
   name on its line 3. Line 2 is "." when the BBS starts the door in the
   node's directory, where it wrote the drop file.
3. Point drive R: at the folder that holds WC30\\WCWORK\\NODEn\\USERINFO.DAT
   for every node n: set VELLAMORE_DRIVE_R in RUNDOOR.BAT (or in
   VELLAMORE.INI beside the configuration). Unset, drive R: is the door's
   own folder with the sample tree, for a first try.
4. Have the BBS run, for a caller on a node:

       C:\\DOORS\\VELLAMORE\\RUNDOOR.BAT <node directory> [<configuration>]

   The configuration is DOOR32.CFG beside the batch unless named.
5. The door draws its local screen in the BBS's console window. A BBS that
   runs as a service, with no one at its console, sets VELLAMORE_SCREEN=none
   (in the environment, in RUNDOOR.BAT or in VELLAMORE.INI).

A first try without a BBS: in the door's folder,

    RUNDOOR.BAT . GAP.CFG /L

logs on locally (type a name) and gives the time back into the sample
node 1: see line 8 of WC30\\WCWORK\\NODE1\\USERINFO.DAT before and after.""",
    "dos": """Vellamore {version} for DOS BBSes: the door as a 16-bit DOS program
(VELLAMOR.COM, DOS 3.1 or later, an 80386 or later), with everything a
sysop needs to set it up.

Files in this ZIP:

    VELLAMOR.COM   the door
    VELLAMOR.TXT   this guide
{samples}

INSTALLATION

1. Unpack the ZIP into a directory of its own, say C:\\DOORS\\VELLAMOR\\.
2. Choose the configuration of the drop file your BBS writes and put your
   name on its line 3. Line 2 is "." when the BBS starts the door in the
   node's directory, where it wrote the drop file, or that directory
   (C:\\BBS\\NODE1\\).
3. Drive R: must hold WC30\\WCWORK\\NODEn\\USERINFO.DAT for every node n:
   SUBST R: C:\\ where Wildcat lives on C:. For a first try,
   SUBST R: C:\\DOORS\\VELLAMOR gives the door the sample tree.
4. Have the BBS's door menu run, for a caller on a node:

       C:\\DOORS\\VELLAMOR\\VELLAMOR.COM C:\\DOORS\\VELLAMOR\\GAP.CFG

   adding the IRQ for a port on a non-standard one.

A first try without a BBS: with R: on the door's directory,

    VELLAMOR.COM GAP.CFG /L

logs on locally (type a name) and gives the time back into the sample
node 1: see line 8 of R:\\WC30\\WCWORK\\NODE1\\USERINFO.DAT before and after.""",
}

TROUBLESHOOTING = {
    "windows": """The door reports a set-up problem on its local screen as a line beginning
with "ERROR:" and ends with exit code 0, so that the BBS goes on: run the
BBS's door command once with the local screen on and read the line (the
drop file not found, a handle that is no open socket, a node file that is
not there). A failing file operation ends with "Runtime error NNN" on
standard output and the error number as exit code (above, "How a BBS runs
it"). VELLAMORE_LOG names a file that gets one line per run: when, node,
caller, drop file, line, the minutes before and after, and how it ended.

The Linux program of the same release has a check that reads what a call
would read and names every problem with its mend; from a Linux machine
that sees the same BBS tree it helps here too:""",
    "dos": """The door reports a set-up problem on its local screen as a line beginning
with "ERROR:" and ends with exit code 0, so that the BBS goes on: run the
BBS's door command once and read the line (the drop file not found, a
node file that is not there). A failing file operation ends with "Runtime
error NNN" on standard output and the error number as exit code (above);
VELLAMOR.COM GAP.CFG >> VELLAMOR.LOG keeps that report.

The Linux program of the same release has a check that reads what a call
would read and names every problem with its mend; run under DOSEMU's or
DOSBox's host, or on a Linux machine that sees the same BBS tree, it helps
here too:""",
}


def guide(platform, readme, version, width):
    found = sections(readme)
    hooking = section(found, "Hooking it to your BBS")
    out = wrap(f"VELLAMORE {version} - SYSOP'S GUIDE ({'DOS' if platform == 'dos' else 'WINDOWS'})")
    out.append("=" * len(out[0]))
    out.append("")
    opening = wrap(f"Vellamore {version} for Windows BBSes: the door as a Windows console program for "
                   f"{width}, with everything a sysop needs to set it up.")
    out.extend(INTRO[platform].format(version=version, opening="\n".join(opening), samples=SAMPLE_FILES).splitlines())
    out += heading("What the door is", "=") + render(section(found, "What the door is"))
    out += heading("The command line and the exit codes", "=") + render(section(found, "How a BBS runs it"))
    out += heading("The configuration file", "=") + render(section(found, "The configuration file"))
    if platform == "windows":
        out += heading("The Windows program", "=") + render(section(found, "The Windows program"))
        out += heading("Setting it up on each BBS", "=") + render(hooking)
        out += heading("The settings", "=") + render(section(found, "Host settings"))
    else:
        out += heading("The DOS program", "=") + render(section(found, "The DOS program"))
        out += heading("Setting it up on each BBS", "=") + render(bold_paragraph(hooking, "What drive R: must hold"))
        out += [""] + render(bold_paragraph(hooking, "Several nodes"))
        out += [""] + render(bold_paragraph(hooking, "The DOS BBSes"))
    out += heading("Troubleshooting", "=") + TROUBLESHOOTING[platform].splitlines()
    out += [""] + render(bold_paragraph(hooking, "Trying a set-up"))
    out += ["", "", "Vellamore is free software under the MIT licence: see LICENSE.TXT."]
    for number, line in enumerate(out, 1):
        if len(line) > WIDTH:
            sys.exit(f"sysop-guide.py: line {number} is longer than {WIDTH} characters: {line}")
        if any(ord(char) > 126 or (ord(char) < 32) for char in line):
            sys.exit(f"sysop-guide.py: line {number} is not plain text: {line!r}")
    return "".join(line.rstrip() + "\r\n" for line in out)


def main():
    if len(sys.argv) != 6:
        sys.exit("usage: sysop-guide.py dos|windows README VERSION WIDTH OUTPUT")
    platform, readme, version, width, output = sys.argv[1:]
    with open(readme, encoding="utf-8") as file:
        text = guide(platform, file.read(), version, width)
    with open(output, "w", encoding="ascii", newline="") as file:
        file.write(text)


if __name__ == "__main__":
    main()
