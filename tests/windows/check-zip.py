#!/usr/bin/env python3
"""Fails unless a Windows door ZIP holds exactly the files named, the
program as a Windows console program for its processor (amd64 or i386)
that loads only Windows's own DLLs, and the batch file and configuration
with CR LF line ends.

Usage: check-zip.py ZIP amd64|i386 FILE..."""
import struct
import sys
import zipfile

# What Windows itself ships; a DLL of the compiler's run-time is not among them.
WINDOWS_DLLS = {"KERNEL32.DLL", "MSVCRT.DLL", "WS2_32.DLL", "WINMM.DLL", "USER32.DLL", "ADVAPI32.DLL"}
MACHINES = {"amd64": 0x8664, "i386": 0x14C}
SUBSYSTEM_CONSOLE = 3


def imported_dlls(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0", "no PE signature"
    machine, sections = struct.unpack_from("<HH", image, pe + 4)
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    subsystem = struct.unpack_from("<H", image, optional + 68)[0]
    # The data directories follow the optional header's fields, which are
    # 16 bytes longer in PE32+ (64-bit) than in PE32.
    pe32_plus = struct.unpack_from("<H", image, optional)[0] == 0x20B
    import_rva = struct.unpack_from("<I", image, optional + (120 if pe32_plus else 104))[0]
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            entry = table + 40 * i
            size, address, _, raw = struct.unpack_from("<IIII", image, entry + 8)
            if address <= rva < address + max(size, 1):
                return rva - address + raw
        raise ValueError("address outside the sections")

    names = set()
    descriptor = offset(import_rva)
    while True:
        name_rva = struct.unpack_from("<I", image, descriptor + 12)[0]
        if name_rva == 0:
            break
        start = offset(name_rva)
        names.add(image[start:image.index(b"\0", start)].decode().upper())
        descriptor += 20
    return machine, subsystem, names


def main():
    path, processor, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
    with zipfile.ZipFile(path) as archive:
        names = sorted(archive.namelist())
        if names != sorted(expected):
            sys.exit(f"FAIL: the ZIP holds {names}, not {sorted(expected)}")
        machine, subsystem, dlls = imported_dlls(archive.read("VELLAMORE.EXE"))
        for text in ("RUNDOOR.BAT", "DOOR32.CFG"):
            content = archive.read(text)
            if content.count(b"\n") != content.count(b"\r\n"):
                sys.exit(f"FAIL: {text} has lines without CR LF")
    if machine != MACHINES[processor] or subsystem != SUBSYSTEM_CONSOLE:
        sys.exit(f"FAIL: VELLAMORE.EXE is machine {machine:#x}, subsystem {subsystem}: not a {processor} console program")
    if not dlls <= WINDOWS_DLLS:
        sys.exit(f"FAIL: VELLAMORE.EXE loads {sorted(dlls - WINDOWS_DLLS)}, which Windows does not ship")
    print(f"the ZIP holds {', '.join(names)}; VELLAMORE.EXE loads {', '.join(sorted(dlls))}")


main()
