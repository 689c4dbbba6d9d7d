#!/usr/bin/env python3
"""Drives terminal hex editors in an 80 x 25 pseudo-terminal and measures them.

Measures: terminal output per key, system calls per page move and per save (strace), idle
system calls, start-up time to the first complete screen and peak memory. Prints one JSON
object with every sample; bench/report.py turns it into tables.
"""
import argparse
import curses
import fcntl
import json
import os
import random
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

COLS, ROWS = 80, 25
TERM = "xterm-256color"

curses.setupterm(TERM)


def cap(name):
    return curses.tigetstr(name)


RIGHT, DOWN, PGDN, PGUP = cap("kcuf1"), cap("kcud1"), cap("knp"), cap("kpp")
F2, F4, F10 = cap("kf2"), cap("kf4"), cap("kf10")

# How each editor is driven: its own keys for the same actions. rows: data rows one page shows.
# type_pre/type_post: keys around the typed digits that only switch a mode (not counted).
# save: the keys of one save of the typed byte, or None when the editor cannot save without
# leaving. quit_keys: leaving without saving after edits. marker: text of the screen's last row,
# which curses draws last, so its arrival marks the first complete screen.
EDITORS = {
    # After 64 Right morvant's cursor stands on the blank between two pairs, where a digit is
    # refused: one more Right puts it on a digit.
    # Its page moves ask to save edits first: a PgUp on page 0 answered n gives them up.
    "morvant": dict(rows=16, pgdn=PGDN, pgup=PGUP, type_pre=[RIGHT],
                    type_post=[PGUP, b"n", b"\r"],
                    quit_keys=[F10, b"n", b"\r"], save=[F2], jump=True, marker=rb"F10-exit"),
    "hexedit": dict(rows=24, pgdn=PGDN, pgup=PGUP, type_pre=[], type_post=[],
                    quit_keys=[b"\x03"], save=[F2], jump=False, marker=rb"--0x0/0x"),
    "bvi": dict(rows=24, pgdn=b"\x06", pgup=b"\x02", type_pre=[b"R"], type_post=[b"\x1b"],
                quit_keys=[b":q!\r"], save=[b"\x1b", b":w!\r", b"R"], jump=False,
                marker=rb"\\[0-7]{3}"),
    "dhex": dict(rows=23, pgdn=PGDN, pgup=PGUP, type_pre=[], type_post=[],
                 quit_keys=[F10, b"n"], save=None, jump=False, marker=rb"Quit"),
}

# dhex asks for its keys on a first start; this gives it the ones the driver sends.
DHEXRC = """KEYF1:1b 4f 50
KEYF2:1b 4f 51
KEYF3:1b 4f 52
KEYF4:1b 4f 53
KEYF5:1b 5b 31 35 7e
KEYF6:1b 5b 31 37 7e
KEYF7:1b 5b 31 38 7e
KEYF8:1b 5b 31 39 7e
KEYF9:1b 5b 32 30 7e
KEYF10:1b 5b 32 31 7e
KEYESC:1b
KEYBACKSPACE:7f
KEYDEL:1b 5b 33 7e
KEYENTER:0d
KEYTAB:09
KEYUP:1b 4f 41
KEYDOWN:1b 4f 42
KEYRIGHT:1b 4f 43
KEYLEFT:1b 4f 44
KEYPGUP:1b 5b 35 7e
KEYPGDOWN:1b 5b 36 7e
KEYHOME:1b 4f 48
KEYEND:1b 4f 46
"""


class Pty:
    """One program on the slave side of a new 80 x 25 pseudo-terminal."""

    def __init__(self, argv, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        slave_name = os.ttyname(slave)
        os.close(slave)
        self.started = time.monotonic()
        # A new session whose first opened terminal becomes its controlling terminal.
        self.pid = os.posix_spawnp(
            argv[0], argv, env, setsid=True,
            file_actions=[(os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
                          (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
        self.output = bytearray()
        self.status = None

    def read_quiet(self, quiet, first_timeout):
        """Reads until `quiet` seconds pass without output (after the first byte, which may
        take up to `first_timeout`); gives the bytes and the time of the last one."""
        got = bytearray()
        last = None
        deadline = time.monotonic() + first_timeout
        while True:
            now = time.monotonic()
            limit = deadline if last is None else last + quiet
            if now >= limit:
                break
            ready, _, _ = select.select([self.master], [], [], limit - now)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            last = time.monotonic()
            got += chunk
        self.output += got
        return bytes(got), last

    def read_until(self, marker, timeout):
        """Reads until the pattern `marker` has arrived; gives the time of the chunk that
        completed it."""
        got = bytearray()
        deadline = time.monotonic() + timeout
        pattern = re.compile(marker)
        while not pattern.search(got):
            left = deadline - time.monotonic()
            if left <= 0:
                self.output += got
                return None
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return None
            if not chunk:
                return None
            got += chunk
        self.output += got
        return time.monotonic()

    def send(self, data, quiet=0.04, first_timeout=0.5):
        os.write(self.master, data)
        return self.read_quiet(quiet, first_timeout)[0]

    def alive(self):
        if self.status is not None:
            return False
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == 0:
            return True
        self.status = status
        return False

    def finish(self, timeout=3.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if not self.alive():
                break
            self.read_quiet(0.02, 0.05)
        if self.alive():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -9
        os.close(self.master)


def vm_hwm_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2] if len(ordered) % 2 else (
        ordered[len(ordered) // 2 - 1] + ordered[len(ordered) // 2]) / 2


def editor_argv(name, args, path):
    return [args.morvant if name == "morvant" else name, path]


def editor_env(home):
    env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES")}
    # A lone Escape is told from a key's sequence after 25 ms in every curses program.
    env.update(TERM=TERM, HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8", ESCDELAY="25")
    return env


def start(name, args, path, home):
    pty = Pty(editor_argv(name, args, path), editor_env(home))
    pty.read_quiet(0.3, 20.0)
    return pty


def key_phases(name, args, path, home):
    """Bytes written to the terminal per key, phase by phase."""
    ed = EDITORS[name]
    pty = start(name, args, path, home)
    rng = random.Random(5)
    phases = [("Right", [RIGHT] * 64), ("Down", [DOWN] * 32),
              ("hex digit", [rng.choice(b"0123456789ABCDEF").to_bytes(1, "big") for _ in range(64)]),
              ("PgDn", [ed["pgdn"]] * 20), ("PgUp", [ed["pgup"]] * 20)]
    result = {}
    for phase, keys in phases:
        if phase == "hex digit":
            for key in ed["type_pre"]:
                pty.send(key)
        total = sum(len(pty.send(key)) for key in keys)
        if phase == "hex digit":
            for key in ed["type_post"]:
                pty.send(key, first_timeout=2.0)
        result[phase] = total / len(keys)
    for key in ed["quit_keys"]:
        pty.send(key, first_timeout=1.0)
    pty.finish()
    return result


STRACE_LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. (\w+) resumed>|(\w+)\()")


def strace_counts(log_path, file_path):
    """Counts completed system calls in an strace -f -yy log, in all and by kind."""
    total = 0
    file_reads = file_writes = syncs = tty_writes = 0
    unfinished = {}
    with open(log_path, errors="replace") as log:
        for line in log:
            match = STRACE_LINE.match(line)
            if not match:
                continue
            pid = match.group(1)
            if match.group(2):
                head = unfinished.pop(pid, None)
                if head is None or " = " not in line:
                    continue
                call, text = match.group(2), head + line
            else:
                call = match.group(3)
                if line.rstrip().endswith("<unfinished ...>"):
                    unfinished[pid] = line
                    continue
                if " = " not in line:
                    continue
                text = line
            total += 1
            on_file = f"<{file_path}>" in text
            on_tty = "</dev/pts/" in text
            if call in ("read", "pread64", "readv", "preadv", "preadv2") and on_file:
                file_reads += 1
            if call in ("write", "pwrite64", "writev", "pwritev", "pwritev2") and on_file:
                file_writes += 1
            if call in ("write", "writev") and on_tty:
                tty_writes += 1
            if call in ("fsync", "fdatasync", "sync_file_range", "msync") and on_file:
                syncs += 1
    return dict(total=total, file_reads=file_reads, file_writes=file_writes, syncs=syncs,
                tty_writes=tty_writes)


class Strace:
    def __init__(self, pid, log_path):
        self.proc = subprocess.Popen(["strace", "-f", "-yy", "-o", log_path, "-p", str(pid)],
                                     stderr=subprocess.PIPE)
        # Counting starts once strace says it is attached.
        ready, _, _ = select.select([self.proc.stderr], [], [], 10.0)
        if ready:
            self.proc.stderr.readline()
        time.sleep(0.1)

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.communicate(timeout=10)


def syscalls(name, args, path, home, work):
    ed = EDITORS[name]
    out = {}
    log = os.path.join(work, f"strace-{name}.log")

    pty = start(name, args, path, home)
    tracer = Strace(pty.pid, log)
    for _ in range(20):
        pty.send(ed["pgdn"], quiet=0.06)
    tracer.stop()
    counts = strace_counts(log, os.path.abspath(path))
    out["pgdn"] = {k: v / 20 for k, v in counts.items()}

    tracer = Strace(pty.pid, log)
    time.sleep(3.0)
    tracer.stop()
    out["idle"] = strace_counts(log, os.path.abspath(path))["total"]

    if ed["save"] is not None:
        if name == "bvi":
            pty.send(b"R")
        tracer = Strace(pty.pid, log)
        for i in range(20):
            pty.send(b"4", quiet=0.06)
            pty.send(b"0123456789ABCDEF"[i % 16:i % 16 + 1], quiet=0.06)
            for key in ed["save"]:
                pty.send(key, quiet=0.08, first_timeout=2.0)
        tracer.stop()
        counts = strace_counts(log, os.path.abspath(path))
        out["save"] = {k: v / 20 for k, v in counts.items()}
        if name == "bvi":
            pty.send(b"\x1b", first_timeout=2.0)
    for key in ed["quit_keys"]:
        pty.send(key, first_timeout=1.0)
    pty.finish()
    return out


def startup(name, args, path, home, jump_to=None):
    """Time to the last byte of the first screen, and peak memory before quitting."""
    argv = [args.floor] if name == "floor" else editor_argv(name, args, path)
    marker = rb"row 25" if name == "floor" else EDITORS[name]["marker"]
    pty = Pty(argv, editor_env(home))
    last = pty.read_until(marker, 20.0)
    result = dict(ms=None if last is None else (last - pty.started) * 1000.0)
    pty.read_quiet(0.3, 0.3)
    if jump_to is not None and last is not None:
        pty.send(F4, quiet=0.1)
        pty.send(str(jump_to).encode(), quiet=0.1)
        os.write(pty.master, b"\r")
        sent = time.monotonic()
        _, done = pty.read_quiet(0.3, 5.0)
        result["jump_ms"] = None if done is None else (done - sent) * 1000.0
    result["hwm_kib"] = vm_hwm_kib(pty.pid) if pty.alive() else None
    if name == "floor":
        os.write(pty.master, b"q")
    else:
        for key in EDITORS[name]["quit_keys"][:1]:
            os.write(pty.master, key)
        time.sleep(0.1)
        for key in EDITORS[name]["quit_keys"][1:]:
            os.write(pty.master, key)
    pty.finish()
    return result


def make_files(work):
    """The files, named relative to `work` (the current folder): bvi stops at a "Hit return"
    message when the name and length do not fit its status line."""
    files = {}
    rng = random.Random(64)
    files["random"] = "random-64k.bin"
    with open(files["random"], "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(65536)))
    files["4 KiB"] = "small-4k.bin"
    with open(files["4 KiB"], "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(4096)))
    for label, size in (("100 MiB", 100 << 20), ("2 GiB", 2 << 30), ("5 GiB", 5 << 30)):
        files[label] = f"sparse-{label.replace(' ', '')}.bin"
        with open(files[label], "wb") as f:
            f.truncate(size)
    return files


def fresh_random(files, work):
    """A new copy of the random file, so saves of one run never reach the next."""
    path = "edit-64k.bin"
    with open(files["random"], "rb") as src, open(path, "wb") as dst:
        dst.write(src.read())
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--morvant")
    parser.add_argument("--floor", required=True)
    parser.add_argument("--editors", default="morvant,hexedit,bvi,dhex")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--out", required=True)
    parser.add_argument("--measures", default="keys,syscalls,startup")
    args = parser.parse_args()

    editors = [e for e in args.editors.split(",") if e]
    work = tempfile.mkdtemp(prefix="morvant-bench-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    with open(os.path.join(home, ".dhexrc"), "w") as rc:
        rc.write(DHEXRC)
    here = os.getcwd()
    os.chdir(work)
    files = make_files(work)
    data = dict(editors=editors, runs=args.runs, keys={}, syscalls={}, startup={})
    measures = args.measures.split(",")
    try:
        for name in editors:
            if "keys" in measures:
                print(f"  {name}: output per key", file=sys.stderr, flush=True)
                data["keys"][name] = [key_phases(name, args, fresh_random(files, work), home)
                                      for _ in range(args.runs)]
            if "syscalls" in measures:
                print(f"  {name}: system calls", file=sys.stderr, flush=True)
                data["syscalls"][name] = [
                    syscalls(name, args, fresh_random(files, work), home, work)
                    for _ in range(args.runs)]
        for name in ["floor"] + editors if "startup" in measures else []:
            print(f"  {name}: start-up", file=sys.stderr, flush=True)
            data["startup"][name] = {}
            for label in ("4 KiB", "100 MiB", "2 GiB", "5 GiB"):
                data["startup"][name][label] = [startup(name, args, files[label], home)
                                                for _ in range(args.runs)]
                if name == "floor":
                    break
            if name != "floor" and EDITORS[name]["jump"]:
                data["startup"][name]["2 GiB, jump to its last page"] = [
                    startup(name, args, files["2 GiB"], home, jump_to=(2 << 30) - 1)
                    for _ in range(args.runs)]
    finally:
        os.chdir(here)
        subprocess.run(["rm", "-rf", work])
    with open(args.out, "w") as out:
        json.dump(data, out, indent=1)


if __name__ == "__main__":
    main()
