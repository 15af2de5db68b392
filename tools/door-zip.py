#!/usr/bin/env python3
"""Packs a door ZIP as door sysops expect it: the program, FILE_ID.DIZ, the
sysop's guide (tools/sysop-guide.py), the licence, a sample configuration
for each drop-file family, the sample Wildcat-style node tree and, for
Windows, RUNDOOR.BAT; every text file with CR LF line ends, every name in
capitals and 8.3 where DOS needs it.

Usage: door-zip.py dos|win64|win32 PROGRAM VERSION SOURCE_DIR OUTPUT
"""
import os
import subprocess
import sys
import tempfile
import zipfile

# Every drop-file family: the configuration's type (its file name) and the drop file.
FAMILIES = [("GAP", "DOOR.SYS"), ("DOOR32", "DOOR32.SYS"), ("PCB", "PCBOARD.SYS"), ("SF", "SFDOORS.DAT"),
            ("RBBS", "DORINFO1.DEF"), ("WC", "CALLINFO.BBS"), ("TRIBBS", "TRIBBS.SYS"), ("WWIV", "CHAIN.TXT")]
# The time stamp of every member, so that the same sources give the same ZIP.
STAMP = (2027, 1, 1, 0, 0, 0)
DIZ_LINES, DIZ_WIDTH = 10, 45

PLATFORMS = {
    "dos": ("VELLAMOR.COM", "DOS 3.1 or later, 386 or later", "dos", ""),
    "win64": ("VELLAMORE.EXE", "64-bit Windows 7 or later", "windows", "64-bit Windows (x64)"),
    "win32": ("VELLAMORE.EXE", "32-bit Windows 7 or later", "windows", "32-bit Windows (x86; it runs on 64-bit Windows too)"),
}


def crlf(text):
    return "".join(line + "\r\n" for line in text.replace("\r\n", "\n").rstrip("\n").split("\n")).encode("ascii")


def file_id_diz(version, system):
    lines = [f"Vellamore {version} - BBS door",
             f"for {system}.",
             "Gives the caller back the minutes the",
             "call has used so far. Reads DOOR.SYS,",
             "DOOR32.SYS, PCBOARD.SYS, SFDOORS.DAT,",
             "DORINFO1.DEF, CALLINFO.BBS, TRIBBS.SYS",
             "and CHAIN.TXT; COM ports and telnet.",
             "Sysop guide, sample configurations and",
             "node tree inside. Free software (MIT)."]
    assert len(lines) <= DIZ_LINES and all(len(line) <= DIZ_WIDTH for line in lines), lines
    return crlf("\n".join(lines))


def sample_config(family, drop_file):
    return crlf("\n".join([family, ".", "Your Name", f"Vellamore for a BBS that writes {drop_file}", "0"]))


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    platform, program, version, source, output = sys.argv[1:]
    program_name, system, guide_kind, width = PLATFORMS[platform]
    with tempfile.TemporaryDirectory() as work:
        guide = os.path.join(work, "VELLAMOR.TXT")
        subprocess.run([sys.executable, os.path.join(source, "tools", "sysop-guide.py"), guide_kind,
                        os.path.join(source, "README.md"), version, width, guide], check=True)
        with open(guide, "rb") as file:
            guide_text = file.read()
    with open(os.path.join(source, "LICENSE"), encoding="ascii") as file:
        licence = crlf(file.read())
    with open(os.path.join(source, "examples", "r", "wc30", "wcwork", "node1", "userinfo.dat"), "rb") as file:
        user_info = file.read()
    with open(program, "rb") as file:
        program_bytes = file.read()

    members = [(program_name, program_bytes), ("FILE_ID.DIZ", file_id_diz(version, system)),
               ("VELLAMOR.TXT", guide_text), ("LICENSE.TXT", licence)]
    if guide_kind == "windows":
        with open(os.path.join(source, "examples", "windows", "rundoor.bat"), encoding="ascii") as file:
            members.append(("RUNDOOR.BAT", crlf(file.read())))
    members += [(f"{family}.CFG", sample_config(family, drop_file)) for family, drop_file in FAMILIES]
    members.append(("WC30/WCWORK/NODE1/USERINFO.DAT", user_info))

    partial = output + ".part"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, data)
    os.replace(partial, output)


if __name__ == "__main__":
    main()
