#!/usr/bin/env python3
"""When each end from outside takes effect: the door runs on a pty that is its
controlling terminal (its local screen drawn there), each signal or Ctrl-C
comes at one stage of a run, and the time from it to the door's exit is
measured, with the exit code.

    tools/signal-delays.py [--door build/vellamore] [--repeat 3]

Stages: the local logon's name prompt; the title while it is read (0.3 s
after it shows) and while it fades (1.5 s after); the RIP probe of a caller
who never answers (0.5 s into it); the title of that call (0.3 s after it
shows); a listen: line that waits for its caller.
"""
import argparse
import importlib.util
import os
import pty
import select
import shutil
import signal
import socket
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
_spec = importlib.util.spec_from_file_location("tiny_bbs", os.path.join(ROOT, "examples", "tiny-bbs.py"))
tiny_bbs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(tiny_bbs)

ENDS = [("Ctrl-C", None), ("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM), ("SIGQUIT", signal.SIGQUIT),
        ("SIGHUP", signal.SIGHUP)]
# The version on the title (its name may come in another write, with a move between).
TITLE = b"1.00"
PROMPT = b"Please enter your name:"
PATIENCE = 20.0


class Door:
    """The door on a new pty; everything it draws is kept."""

    def __init__(self, door, arguments, environment, cwd):
        self.output = b""
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve(door, [door] + arguments, environment)

    def read_until(self, text, deadline):
        while text not in self.output and time.monotonic() < deadline:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if ready:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    return False
        return text in self.output

    def end(self, how):
        if how is None:
            os.write(self.master, b"\x03")
        else:
            os.kill(self.pid, how)

    def wait(self, deadline):
        """The exit code, or None when the door did not end in time."""
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                return os.waitstatus_to_exitcode(status)
            ready, _, _ = select.select([self.master], [], [], 0.001)
            if ready:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    pass
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        return None


def environment(work, extra):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color", "COLORTERM": "truecolor",
           "VELLAMORE_DRIVE_R": os.path.join(work, "r"), "VELLAMORE_SCREEN": "tty"}
    env.update(extra)
    return env


def silent_caller(listener, connected):
    """A caller who answers the dial and never sends a byte."""
    line, _ = listener.accept()
    connected.set()
    try:
        while line.recv(4096):
            pass
    except OSError:
        pass
    line.close()


def run(door_path, stage, how):
    work = tempfile.mkdtemp(prefix="vellamore-signals-")
    try:
        node, _ = tiny_bbs.prepare_node(work)
        local = stage in ("name prompt", "title, read", "title, fade")
        if local:
            config = os.path.join(work, "door.cfg")
            shutil.copyfile(os.path.join(ROOT, "examples", "door.cfg"), config)
            door = Door(door_path, [config, "/L"], environment(work, {}), work)
        else:
            config = os.path.join(work, "door.cfg")
            shutil.copyfile(os.path.join(ROOT, "examples", "stdio", "door.cfg"), config)
            with open(os.path.join(node, "DOOR.SYS"), "wb") as f:
                f.write(tiny_bbs.door_sys())
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            port = listener.getsockname()[1]
            connected = threading.Event()
            if stage in ("RIP probe", "title, line"):
                listener.listen(1)
                threading.Thread(target=silent_caller, args=(listener, connected), daemon=True).start()
                link = "tcp:127.0.0.1:%d" % port
            else:
                listener.close()
                link = "listen:127.0.0.1:%d" % port
            door = Door(door_path, [config], environment(work, {"VELLAMORE_COM1": link}), node)
        deadline = time.monotonic() + PATIENCE
        if local:
            if not door.read_until(PROMPT, deadline):
                return None, None
            if stage != "name prompt":
                os.write(door.master, b"JOHN SMITH\r")
                if not door.read_until(TITLE, deadline):
                    return None, None
                time.sleep(0.3 if stage == "title, read" else 1.5)
        elif stage == "RIP probe":
            connected.wait(PATIENCE)
            time.sleep(0.5)
        elif stage == "title, line":
            if not door.read_until(TITLE, deadline):
                return None, None
            time.sleep(0.3)
        else:
            time.sleep(0.5)
        sent = time.monotonic()
        door.end(how)
        code = door.wait(sent + PATIENCE)
        return time.monotonic() - sent, code
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--door", default=os.path.join(ROOT, "build", "vellamore"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    door = os.path.abspath(args.door)
    print("%-13s %-8s %-22s %s" % ("stage", "end", "to the exit (s)", "exit code"))
    for stage in ("name prompt", "title, read", "title, fade", "RIP probe", "title, line", "listen: wait"):
        for name, how in ENDS:
            delays, codes = [], set()
            for _ in range(args.repeat):
                delay, code = run(door, stage, how)
                if delay is not None:
                    delays.append(delay)
                codes.add(code)
            if not delays:
                print("%-13s %-8s %-22s %s" % (stage, name, "never reached", ""))
                continue
            span = "%.3f" % min(delays) if len(delays) == 1 else "%.3f to %.3f" % (min(delays), max(delays))
            print("%-13s %-8s %-22s %s" % (stage, name, span, " ".join(str(c) for c in sorted(codes, key=str))),
                  flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
