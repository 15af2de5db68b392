#!/usr/bin/env python3
"""A tiny BBS to try the door with: it takes one telnet caller, writes the
drop file for node 1 and runs the door for the caller, the way a BBS does.

  door32  DOOR32.SYS, comm type 2: the door inherits the connected socket and
          takes the caller from its handle (door32/door.cfg).
  stdio   DOOR.SYS for COM1, the caller's socket as the door's standard input
          and output, VELLAMORE_COM1=stdio,telnet (stdio/door.cfg). ",telnet"
          is right only because the caller's telnet connection itself is the
          door's standard I/O, as inetd gives it: a BBS that runs its doors on
          its own standard I/O (WWIV's STDIO mode, ENiGMA's io: stdio) keeps
          telnet to itself, and there the line is plain "stdio".

The node's user-information file is a copy of r/ in a scratch directory; the
caller logged on 25 minutes ago, so the door adds 25 to its line 8."""
import argparse
import datetime
import os
import shutil
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def dos_text(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def door32_sys(handle):
    return dos_text([
        "2",               # comm type: telnet
        str(handle),       # the connected socket's handle
        "115200",          # rate
        "Tiny BBS 1.0",    # the BBS's name
        "1",               # the caller's record
        "JOHN SMITH",      # real name
        "Johnny",          # alias
        "100",             # security level
        "59",              # minutes left
        "1",               # emulation: ANSI
        "1",               # node
    ])


def door_sys():
    lines = [""] * 52
    lines[0] = "COM1:"
    lines[1] = "115200"
    lines[2] = "8"
    lines[3] = "1"           # node
    lines[9] = "JOHN SMITH"
    lines[10] = "SPRINGFIELD, IL"
    lines[14] = "100"        # security level
    lines[18] = "59"         # minutes left
    lines[19] = "GR"         # ANSI
    lines[35] = "Johnny"
    return dos_text(lines)


def line8(path):
    with open(path, "rb") as f:
        return f.read().split(b"\r\n")[7].decode("cp437")


def prepare_node(work):
    shutil.copytree(os.path.join(HERE, "r"), os.path.join(work, "r"))
    userinfo = os.path.join(work, "r", "wc30", "wcwork", "node1", "userinfo.dat")
    os.chmod(userinfo, 0o644)
    with open(userinfo, "rb") as f:
        lines = f.read().split(b"\r\n")
    logon = datetime.datetime.now() - datetime.timedelta(minutes=25)
    lines[6] = logon.strftime("%H:%M:%S").encode()
    with open(userinfo, "wb") as f:
        f.write(b"\r\n".join(lines))
    node = os.path.join(work, "node1")
    os.mkdir(node)
    return node, userinfo


def run_door(mode, caller, door, work):
    node, userinfo = prepare_node(work)
    env = dict(os.environ, VELLAMORE_DRIVE_R=os.path.join(work, "r"))
    # The door takes file names of at most 79 characters, as DOS does: a
    # copy in the scratch directory keeps the name short wherever this is.
    config = os.path.join(work, "door.cfg")
    shutil.copyfile(os.path.join(HERE, mode, "door.cfg"), config)
    print("Line 8 before:", line8(userinfo), flush=True)
    if mode == "door32":
        # The door is started in the node's directory (configuration line 2
        # is "."), with the caller's socket open in it.
        with open(os.path.join(node, "door32.sys"), "wb") as f:
            f.write(door32_sys(caller.fileno()))
        env.pop("VELLAMORE_COM1", None)
        status = subprocess.call([door, config], cwd=node, env=env, pass_fds=[caller.fileno()])
    else:
        with open(os.path.join(node, "DOOR.SYS"), "wb") as f:
            f.write(door_sys())
        env["VELLAMORE_COM1"] = "stdio,telnet"
        status = subprocess.call([door, config], cwd=node, env=env, stdin=caller, stdout=caller)
    print("Door exit code:", status, flush=True)
    print("Line 8 after:", line8(userinfo), flush=True)
    return status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["door32", "stdio"])
    parser.add_argument("--port", type=int, default=2323, help="the telnet port (default 2323)")
    parser.add_argument("--door", default="vellamore", help="the door program (default: vellamore on PATH)")
    args = parser.parse_args()
    door = os.path.abspath(args.door) if os.sep in args.door else shutil.which(args.door)
    if door is None:
        sys.exit("tiny-bbs: no door program %s on PATH (give --door)" % args.door)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(1)
    print("Tiny BBS: telnet 127.0.0.1 %d" % listener.getsockname()[1], flush=True)
    caller, _ = listener.accept()
    listener.close()
    work = tempfile.mkdtemp(prefix="tiny-bbs-")
    try:
        status = run_door(args.mode, caller, door, work)
    finally:
        # The BBS takes the caller back and, having nothing else, hangs up.
        caller.close()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
