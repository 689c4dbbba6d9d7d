#!/usr/bin/env python3
"""Drives terminal hex editors in an 80 x 25 pseudo-terminal and measures them.

Measures: terminal output per key (and, for morvant, the fewest bytes any writer could send for
each screen change, bench/bytes_floor.py), system calls per page move and per save (strace),
idle system calls, start-up time to the first complete screen and peak memory. Writes one JSON
object with every sample; bench/report.py turns it into tables.

Every program starts with every signal at its default disposition and none blocked, as from a
shell, whatever this Python process ignores. The start-up of every editor and of the harness
floors is measured in the same runs, interleaved, so load on the machine falls on all alike.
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

import bytes_floor
import screen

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
# leaving; save_at: which of them writes the file. quit_keys: leaving without saving after
# edits. marker: text that comes late in the editor's first screen (morvant's key bar, a peer's
# status line): once it has come, the output is read until it settles, and the first complete
# screen is found in what was read, whatever order the editor drew it in.
EDITORS = {
    # After 64 Right morvant's cursor stands on the blank between two pairs, where a digit is
    # refused: one more Right puts it on a digit.
    # Its page moves ask to save edits first: a PgUp on page 0 answered n gives them up.
    "morvant": dict(rows=16, pgdn=PGDN, pgup=PGUP, type_pre=[RIGHT],
                    type_post=[PGUP, b"n", b"\r"],
                    quit_keys=[F10, b"n", b"\r"], save=[F2], save_at=0, jump=True,
                    marker=rb"F10-exit"),
    "hexedit": dict(rows=24, pgdn=PGDN, pgup=PGUP, type_pre=[], type_post=[],
                    quit_keys=[b"\x03"], save=[F2], save_at=0, jump=False,
                    marker=rb"--0x0/0x"),
    "bvi": dict(rows=24, pgdn=b"\x06", pgup=b"\x02", type_pre=[b"R"], type_post=[b"\x1b"],
                quit_keys=[b":q!\r"], save=[b"\x1b", b":w!\r", b"R"], save_at=1, jump=False,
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


# The questions an editor may ask the terminal, with the answers of an xterm: the cursor
# shape (a steady block), then the device attributes (a VT220 with colour).
ANSWERS = [(b"\x1bP$q q\x1b\\", b"\x1bP1$r2 q\x1b\\"), (b"\x1b[c", b"\x1b[?62;22c")]

# Every signal a program can catch or ignore: a child starts with all of them at their
# defaults, as it would from a shell (Python ignores SIGPIPE and SIGXFSZ itself).
DEFAULT_SIGNALS = [sig for sig in signal.Signals if sig not in (signal.SIGKILL, signal.SIGSTOP)]


def processors():
    """The processor every measured program runs on and the one the harness runs on: the last
    two this process may use (one, twice, on a machine with a single processor)."""
    allowed = sorted(os.sched_getaffinity(0))
    return allowed[-1], allowed[-2] if len(allowed) > 1 else allowed[-1]


PROCESSORS = processors()


class Pty:
    """One program on the slave side of a new 80 x 25 pseudo-terminal. Every read from the
    master is kept with the time it returned."""

    def __init__(self, argv, env, answers=False):
        self.answers = answers
        self.answered = set()
        self.master, slave = os.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        slave_name = os.ttyname(slave)
        self.slave_name = slave_name
        os.close(slave)
        # Every program runs on one processor of its own and the harness on another, the same
        # ones for every program: no program's figure takes in a move between processors or
        # caches another program left warm. The child takes the processor set its parent has
        # when it is made.
        program_cpu, harness_cpu = PROCESSORS
        os.sched_setaffinity(0, {program_cpu})
        self.started = time.monotonic()
        try:
            # A new session whose first opened terminal becomes its controlling terminal.
            self.pid = os.posix_spawnp(
                argv[0], argv, env, setsid=True, setsigdef=DEFAULT_SIGNALS, setsigmask=[],
                file_actions=[(os.POSIX_SPAWN_OPEN, 0, slave_name, os.O_RDWR, 0),
                              (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
        finally:
            os.sched_setaffinity(0, {harness_cpu})
        self.output = bytearray()
        self.chunks = []  # (time the read returned, bytes)
        self.status = None

    def _read(self):
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return None
        if chunk:
            self.chunks.append((time.monotonic(), chunk))
            self.output += chunk
            if self.answers:
                self._answer()
        return chunk

    def _answer(self):
        """As a terminal that answers does, as soon as it reads them: each question once, in
        the order asked."""
        for question, answer in ANSWERS:
            if question not in self.answered and question in self.output:
                self.answered.add(question)
                os.write(self.master, answer)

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
            chunk = self._read()
            if not chunk:
                break
            last = self.chunks[-1][0]
            got += chunk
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
                return None
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            chunk = self._read()
            if not chunk:
                return None
            got += chunk
        return self.chunks[-1][0]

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
    # The peers' curses takes a lone Escape after ESCDELAY ms: 25, as morvant's own timeout.
    env.update(TERM=TERM, HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8", ESCDELAY="25")
    return env


def start(name, args, path, home):
    pty = Pty(editor_argv(name, args, path), editor_env(home))
    pty.read_quiet(0.3, 20.0)
    return pty


# The palette entries xterm-256color shows the PC colours with.
BLACK, BLUE, CYAN, MAGENTA, BROWN, LIGHT_GREY = 16, 19, 37, 127, 130, 145
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cp437_glyph(byte):
    if byte < 32:
        return LOW_GLYPHS[byte]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")


def described_rows(content, page):
    """The 16 data rows of morvant's screen showing page `page` of `content`, as 16 * 80
    (glyph, fg, bg) cells; a full block's background may be light grey or its own colour."""
    cells = []
    base = page * 256
    for r in range(16):
        row = [(" ", None, LIGHT_GREY)] * COLS
        def put(col, text, fg):
            for i, ch in enumerate(text):
                row[col - 1 + i] = (ch, fg, LIGHT_GREY)
        put(1, "│HEX:", BROWN)
        put(6, f"{base // 16 + r:06X}0", BLACK)
        put(13, "│", BROWN)
        put(63, "│", BROWN)
        put(80, "│", BROWN)
        for k in range(16):
            at = base + 16 * r + k
            present = at < len(content)
            byte = content[at] if present else 0
            put(15 + 3 * k, f"{byte:02X}", BLACK)
            if not present:
                row[63 + k] = ("█", MAGENTA, LIGHT_GREY)
            elif 7 <= byte <= 13:
                row[63 + k] = (chr(byte + 64), BLACK, CYAN)
            else:
                row[63 + k] = (cp437_glyph(byte), BLACK, LIGHT_GREY)
        cells += row
    return cells


def undescribed_cells(shown, content, page):
    """How many cells of the data rows (screen rows 3..18) differ from the description."""
    wanted = described_rows(content, page)
    wrong = 0
    for (glyph, fg, bg), (want_glyph, want_fg, want_bg) in zip(shown[2 * COLS:18 * COLS], wanted):
        block_background = want_glyph == "█" and bg == want_fg
        if glyph != want_glyph or (bg != want_bg and not block_background):
            wrong += 1
        elif want_fg is not None and glyph not in (" ", "\u00a0") and fg != want_fg:
            wrong += 1
    return wrong


def key_phases(name, args, path, home, floors=False):
    """Bytes written to the terminal per key, phase by phase; with `floors`, also the fewest
    bytes any writer could send for each screen change, and for page moves the cells that do
    not show the page as described."""
    ed = EDITORS[name]
    with open(path, "rb") as f:
        content = f.read()
    pty = start(name, args, path, home)
    terminal = screen.Terminal() if floors else None
    if terminal:
        terminal.feed(pty.output)
    rng = random.Random(5)
    phases = [("Right", [RIGHT] * 64), ("Down", [DOWN] * 32),
              ("hex digit", [rng.choice(b"0123456789ABCDEF").to_bytes(1, "big") for _ in range(64)]),
              ("PgDn", [ed["pgdn"]] * 20), ("PgUp", [ed["pgup"]] * 20)]
    result, floor, wrong, below = {}, {}, {}, {}
    page = 0
    for phase, keys in phases:
        if phase == "hex digit":
            for key in ed["type_pre"]:
                feed(terminal, pty.send(key))
        total = floor_total = 0
        before = terminal.snapshot() if terminal else None
        for key in keys:
            output = pty.send(key)
            total += len(output)
            if terminal:
                terminal.feed(output)
                after = terminal.snapshot()
                key_floor = bytes_floor.floor_bytes(bytes_floor.Change(
                    before[0], after[0], before[1], after[1], before[2]))
                floor_total += key_floor
                # A writer that beats the floor does something the model leaves out.
                if key_floor > len(output):
                    below[phase] = below.get(phase, 0) + 1
                if phase in ("PgDn", "PgUp"):
                    page += 1 if phase == "PgDn" else -1
                    wrong[phase] = wrong.get(phase, 0) + undescribed_cells(after[0], content, page)
                before = after
        if phase == "hex digit":
            for key in ed["type_post"]:
                feed(terminal, pty.send(key, first_timeout=2.0))
        result[phase] = total / len(keys)
        if terminal:
            floor[phase] = floor_total / len(keys)
    for key in ed["quit_keys"]:
        pty.send(key, first_timeout=1.0)
    pty.finish()
    if floors:
        result["floor"] = floor
        result["undescribed"] = wrong
        result["below_floor"] = below
    return result


def feed(terminal, output):
    if terminal:
        terminal.feed(output)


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


def wait_written(path, mtime_ns, timeout=5.0):
    """Polls until the file `path` has been modified after `mtime_ns`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.stat(path).st_mtime_ns != mtime_ns:
            return True
        time.sleep(0.001)
    return False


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
            saved = os.stat(path).st_mtime_ns
            for k, key in enumerate(ed["save"]):
                if k != ed["save_at"]:
                    pty.send(key, quiet=0.08, first_timeout=2.0)
                    continue
                # The save is done when the file has been written.
                os.write(pty.master, key)
                wait_written(path, saved)
                pty.read_quiet(0.02, 0.02)
        tracer.stop()
        counts = strace_counts(log, os.path.abspath(path))
        out["save"] = {k: v / 20 for k, v in counts.items()}
        if name == "bvi":
            pty.send(b"\x1b", first_timeout=2.0)
    for key in ed["quit_keys"]:
        pty.send(key, first_timeout=1.0)
    pty.finish()
    return out


def first_complete_screen(pty):
    """The time of the read after which the terminal first showed the screen it shows once the
    output has settled (every cell, its colours and the cursor), and the number of reads up to
    it; or (None, None)."""
    final = screen.Terminal()
    for _, chunk in pty.chunks:
        final.feed(chunk)
    wanted = final.cells(), final.cursor()
    replay = screen.Terminal()
    for count, (when, chunk) in enumerate(pty.chunks, start=1):
        replay.feed(chunk)
        if (replay.cells(), replay.cursor()) == wanted:
            return when, count
    return None, None


# The start-up floors (bench/floor.c): the I/O of the first screen, dynamically and statically
# linked, and the same with the rest of the editor's work before its first screen.
FLOORS = {"floor": "floor", "floor (static)": "floor_static", "floor (work)": "floor_work"}
# The programs whose way out is one key, so that the time from that key to the end is theirs.
QUIT_KEY = {"floor": b"q", "floor (work)": b"q", "morvant": F10, "morvant (static)": F10,
            "hexedit": b"\x03"}
# The editor's static build (the C library linked in), measured beside the release build.
STATIC = "morvant (static)"
# How long after its start a program is asked to leave when its exit is timed: a terminal that
# answers has answered by then.
EXIT_AFTER = 0.2


def first_screen_bytes(args, path, home):
    """What morvant writes up to its first complete screen of `path`: the floors write the same."""
    pty = Pty(editor_argv("morvant", args, path), editor_env(home))
    pty.read_until(EDITORS["morvant"]["marker"], 20.0)
    pty.read_quiet(0.3, 0.3)
    _, count = first_complete_screen(pty)
    for key in EDITORS["morvant"]["quit_keys"]:
        os.write(pty.master, key)
    pty.finish()
    if count is None:
        sys.exit(f"morvant showed no complete first screen of {path}")
    written = b"".join(chunk for _, chunk in pty.chunks[:count])
    if b"\0" in written:
        sys.exit("morvant's first screen holds a NUL byte, which the floor cannot be given")
    return written


def program(name, args, path, home, screens):
    """The argv, environment and marker of a program (a floor writes the screen `screens` holds
    for `path`)."""
    env = editor_env(home)
    if name in FLOORS:
        env["MORVANT_FLOOR_SCREEN"] = screens[path].decode("utf-8", "surrogateescape")
        return [os.path.join(args.programs, FLOORS[name]), path], env, EDITORS["morvant"]["marker"]
    if name == STATIC:
        return [args.morvant_static, path], env, EDITORS["morvant"]["marker"]
    return editor_argv(name, args, path), env, EDITORS[name]["marker"]


def settled_screen(name, args, path, home, screens):
    """The screen a program shows once its output has settled, taken once beforehand: a timed
    start then waits for that screen rather than for a quiet spell."""
    argv, env, marker = program(name, args, path, home, screens)
    pty = Pty(argv, env)
    pty.read_until(marker, 20.0)
    pty.read_quiet(0.3, 0.3)
    final = screen.Terminal()
    for _, chunk in pty.chunks:
        final.feed(chunk)
    wanted = final.cells(), final.cursor()
    os.kill(pty.pid, signal.SIGKILL)
    pty.finish()
    return wanted


def wait_exit(pty, pidfd, timeout=10.0):
    """Reads the terminal until the program has ended; gives the time it ended."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        ready, _, _ = select.select([pty.master, pidfd], [], [], deadline - time.monotonic())
        if pidfd in ready:
            return time.monotonic()
        if pty.master in ready and not pty._read():
            # The terminal is closed: the end comes at once.
            select.select([pidfd], [], [], deadline - time.monotonic())
            return time.monotonic()
    return None


def startup(name, args, path, home, screens, wanted, jump_to=None, time_exit=False,
            answers=False):
    """Time to the first complete screen (the screen `wanted` shows), peak memory after it,
    and with `time_exit` the time from the key that leaves, sent EXIT_AFTER s after the start,
    to the end of the process. With `answers` the terminal answers the editor's questions."""
    argv, env, marker = program(name, args, path, home, screens)
    pty = Pty(argv, env, answers=answers)
    pidfd = os.pidfd_open(pty.pid)
    last = pty.read_until(marker, 20.0)
    complete = None
    if last is not None:
        replay = screen.Terminal()
        fed = 0
        deadline = time.monotonic() + 5.0
        while True:
            for when, chunk in pty.chunks[fed:]:
                replay.feed(chunk)
                if complete is None and (replay.cells(), replay.cursor()) == wanted:
                    complete = when
            fed = len(pty.chunks)
            left = deadline - time.monotonic()
            if complete is not None or left <= 0:
                break
            ready, _, _ = select.select([pty.master], [], [], left)
            if ready and not pty._read():
                break
    result = dict(ms=None if complete is None else (complete - pty.started) * 1000.0)
    if jump_to is not None and complete is not None:
        pty.send(F4, quiet=0.1)
        pty.send(str(jump_to).encode(), quiet=0.1)
        # The time is taken before the write: a harness descheduled after it would otherwise
        # start the clock after the program had answered.
        sent = time.monotonic()
        os.write(pty.master, b"\r")
        _, done = pty.read_quiet(0.3, 5.0)
        result["jump_ms"] = None if done is None else (done - sent) * 1000.0
    result["hwm_kib"] = vm_hwm_kib(pty.pid) if pty.alive() else None
    if time_exit and complete is not None and pty.alive():
        pause = pty.started + EXIT_AFTER - time.monotonic()
        if pause > 0:
            pty.read_quiet(pause, pause)
        sent = time.monotonic()
        os.write(pty.master, QUIT_KEY[name])
        ended = wait_exit(pty, pidfd)
        result["exit_ms"] = None if ended is None else (ended - sent) * 1000.0
    if pty.alive():
        os.kill(pty.pid, signal.SIGKILL)
    os.close(pidfd)
    pty.finish()
    return result


HEX_DIGITS = b"0123456789abcdefABCDEF"
# Keys character mode takes as bytes without a beep: printable ASCII and the Ctrl letters but
# Escape, whose lone byte waits for what may follow it.
CHARACTER_KEYS = bytes(range(32, 127)) + bytes(c for c in range(1, 27))
HOME, END, LEFT, UP = cap("khome"), cap("kend"), cap("kcub1"), cap("kcuu1")
F3, F5, F6, F7, F9 = cap("kf3"), cap("kf5"), cap("kf6"), cap("kf7"), cap("kf9")


class SoakKeys:
    """Seeded random keys for morvant that never meet a refusal (a beep holds the keyboard for
    half a second): hex digits only in hex mode, and before every action that asks to save,
    an edit that makes it ask, so that the answer always meets the prompt."""

    def __init__(self, seed, path, other):
        self.rng = random.Random(seed)
        self.hex_mode = True
        self.names = [path.encode(), other.encode()]

    def typed(self):
        return bytes([self.rng.choice(HEX_DIGITS if self.hex_mode else CHARACTER_KEYS)])

    def asking(self, key):
        """An edit on the row's first byte (a digit there always edits), the key, the answer."""
        return [HOME, self.typed(), key, self.rng.choice([b"y", b"n"]), b"\r"]

    def next(self):
        """The keys of one action, each as the bytes the terminal sends."""
        r = self.rng.random()
        if r < 0.40:
            return [self.typed()]
        if r < 0.70:
            return [self.rng.choice([LEFT, RIGHT, UP, DOWN, HOME, END])]
        if r < 0.78:
            return self.asking(self.rng.choice([PGDN, PGUP]))
        if r < 0.80:
            return [F2]
        if r < 0.83:
            self.hex_mode = not self.hex_mode
            return [F3]
        if r < 0.85:
            return self.asking(F4) + [str(self.rng.randrange(65537)).encode(), b"\r"]
        if r < 0.90:
            return [self.rng.choice([F5, F6])]
        if r < 0.93:
            number = self.rng.choice([b"0", b"255", b"65536", b"-1", b"1.5", b"2147483647"])
            return [F7, self.rng.choice([b"I", b"R"]), number, b"\r"]
        if r < 0.94:
            return self.asking(F9) + [self.rng.choice(self.names), b"\r"]
        return [self.typed()]


def memory_kib(pid):
    """VmRSS and VmHWM of a process, in KiB."""
    values = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(("VmRSS:", "VmHWM:")):
                values[line.split(":")[0]] = int(line.split()[1])
    return values.get("VmRSS"), values.get("VmHWM")


def pty_soak(args, path, home, count):
    """The real binary in a pseudo-terminal under `count` seeded random keys, its memory read
    from /proc as it goes: after 1,000 keys, at every tenth of the run and at the end. The
    output is read as it comes and dropped; the beeps in it are counted: there should be none,
    and one means the editor took a key otherwise than the keys were made for."""
    other = "soak-other.bin"
    with open(other, "wb") as f:
        f.write(bytes(range(256)) * 2)
    pty = Pty([args.morvant, path], editor_env(home))
    if pty.read_until(EDITORS["morvant"]["marker"], 20.0) is None:
        sys.exit("morvant did not start for the soak")
    slave = os.open(pty.slave_name, os.O_RDWR | os.O_NOCTTY)
    flags = fcntl.fcntl(pty.master, fcntl.F_GETFL)
    fcntl.fcntl(pty.master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    keys = SoakKeys(29, path, other)
    out_bytes = bells = 0
    samples = []
    started = time.monotonic()

    def waiting():
        """How many bytes sent the editor has not read yet."""
        return struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def drain(timeout):
        """Reads what the editor wrote; gives whether anything came."""
        nonlocal out_bytes, bells
        ready, _, _ = select.select([pty.master], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(pty.master, 65536)
        except BlockingIOError:
            return False
        out_bytes += len(chunk)
        bells += chunk.count(b"\a")
        return bool(chunk)

    def idle():
        """Whether the editor waits for a key with every key sent taken: it has read them all
        and sits in poll() without a time-out."""
        if waiting():
            return False
        try:
            with open(f"/proc/{pty.pid}/syscall") as call:
                fields = call.read().split()
        except OSError:
            return not drain(0.002)
        # poll's time-out is an int: -1 in the register's low half.
        return fields[:1] == ["7"] and len(fields) > 3 and int(fields[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF

    ahead = 0  # bytes sent since the editor was last seen idle

    def send(action):
        """Writes one action's keys, never more than 128 bytes ahead of the editor: its key
        decoder holds 256, and a read that could take only part of a key sequence would leave
        the rest to a later read, which a slow key before it (a save's fdatasync) could push
        past the Escape timeout."""
        nonlocal ahead
        data = b"".join(action)
        if ahead + len(data) > 128:
            while not idle():
                drain(0.0002)
            ahead = 0
        ahead += len(data)
        while data:
            try:
                data = data[os.write(pty.master, data):]
            except BlockingIOError:
                drain(0.0005)
        drain(0)

    def settle():
        """Waits until the editor has read every key sent and its output has stopped."""
        quiet_since = None
        while waiting() or quiet_since is None or time.monotonic() - quiet_since < 0.05:
            if drain(0.01):
                quiet_since = None
            elif quiet_since is None:
                quiet_since = time.monotonic()

    sent = 0
    marks = sorted({1000, count} | {count * k // 10 for k in range(1, 10)})
    for mark in marks:
        while sent < mark:
            action = keys.next()
            sent += len(action)
            send(action)
        settle()
        rss, hwm = memory_kib(pty.pid)
        samples.append(dict(keys=sent, rss_kib=rss, hwm_kib=hwm))
    seconds = time.monotonic() - started
    send(keys.asking(F10)[:3] + [b"n", b"\r"])
    settle()
    fcntl.fcntl(pty.master, fcntl.F_SETFL, flags)
    os.close(slave)
    pty.finish()
    exited = pty.status >= 0 and os.WIFEXITED(pty.status) and os.WEXITSTATUS(pty.status) == 0
    return dict(keys=sent, seconds=seconds, out_bytes=out_bytes, bells=bells, samples=samples,
                exited_with_0=exited)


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


SIZES = ("4 KiB", "100 MiB", "2 GiB", "5 GiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--morvant")
    parser.add_argument("--morvant-static", help="the editor's static build, measured beside")
    parser.add_argument("--programs", required=True,
                        help="the folder of the bench programs (floor, floor_static)")
    parser.add_argument("--editors", default="morvant,hexedit,bvi,dhex")
    parser.add_argument("--runs", type=int, default=21,
                        help="interleaved rounds of the start-up, memory and exit measures")
    parser.add_argument("--steady-runs", type=int, default=3,
                        help="runs of the output per key and the system calls, which come out "
                        "the same each time")
    parser.add_argument("--soak-keys", type=int, default=1000000,
                        help="keys of the soak of the real binary in a pseudo-terminal")
    parser.add_argument("--sizes", default=",".join(SIZES))
    parser.add_argument("--out", required=True)
    parser.add_argument("--measures", default="keys,syscalls,startup,soak")
    args = parser.parse_args()
    args.programs = os.path.abspath(args.programs)
    if args.morvant:
        args.morvant = os.path.abspath(args.morvant)
    if args.morvant_static:
        args.morvant_static = os.path.abspath(args.morvant_static)

    editors = [e for e in args.editors.split(",") if e]
    sizes = [size for size in args.sizes.split(",") if size]
    work = tempfile.mkdtemp(prefix="morvant-bench-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    with open(os.path.join(home, ".dhexrc"), "w") as rc:
        rc.write(DHEXRC)
    here = os.getcwd()
    os.chdir(work)
    files = make_files(work)
    steady_runs = args.steady_runs
    data = dict(editors=editors, runs=args.runs, steady_runs=steady_runs, sizes=sizes, keys={},
                syscalls={}, startup={})
    measures = args.measures.split(",")
    try:
        for name in editors:
            if "keys" in measures:
                print(f"  {name}: output per key", file=sys.stderr, flush=True)
                data["keys"][name] = [
                    key_phases(name, args, fresh_random(files, work), home,
                               floors=name == "morvant" and run == 0)
                    for run in range(steady_runs)]
            if "syscalls" in measures:
                print(f"  {name}: system calls", file=sys.stderr, flush=True)
                data["syscalls"][name] = [
                    syscalls(name, args, fresh_random(files, work), home, work)
                    for _ in range(steady_runs)]
        if "startup" in measures:
            screens = {files[size]: first_screen_bytes(args, files[size], home) for size in sizes}
            programs = list(FLOORS) + editors
            if args.morvant_static and "morvant" in editors:
                programs.append(STATIC)
            wanted = {(name, size): settled_screen(name, args, files[size], home, screens)
                      for name in programs for size in sizes}
            for name in programs:
                data["startup"][name] = {size: [] for size in sizes}
            exits = [name for name in programs if name in QUIT_KEY]
            exit_size = sizes[0]
            data["exit"] = {"size": exit_size, "after_s": EXIT_AFTER, "answers": {},
                            "never answers": {}}
            for name in exits:
                data["exit"]["answers"][name] = []
                data["exit"]["never answers"][name] = []
            if "morvant" in editors:
                data["startup"]["morvant"]["2 GiB, jump to its last page"] = []
            for run in range(args.runs):
                print(f"  start-up and exit, round {run + 1} of {args.runs}", file=sys.stderr,
                      flush=True)
                # Each round starts with another program, so none is always first after a pause.
                order = programs[run % len(programs):] + programs[:run % len(programs)]
                for size in sizes:
                    for name in order:
                        timed = size == exit_size and name in QUIT_KEY
                        sample = startup(name, args, files[size], home, screens,
                                         wanted[name, size], time_exit=timed)
                        data["startup"][name][size].append(sample)
                        if timed:
                            data["exit"]["never answers"][name].append(sample.get("exit_ms"))
                for name in order:
                    if name in QUIT_KEY:
                        # A floor asks nothing: the questions it writes are the editor's bytes.
                        sample = startup(name, args, files[exit_size], home, screens,
                                         wanted[name, exit_size], time_exit=True,
                                         answers=name not in FLOORS)
                        data["exit"]["answers"][name].append(sample.get("exit_ms"))
                if "morvant" in editors and "2 GiB" in files:
                    data["startup"]["morvant"]["2 GiB, jump to its last page"].append(
                        startup("morvant", args, files["2 GiB"], home, screens,
                                wanted.get(("morvant", "2 GiB")) or
                                settled_screen("morvant", args, files["2 GiB"], home, screens),
                                jump_to=(2 << 30) - 1))
        if "soak" in measures and "morvant" in editors:
            print(f"  morvant: soak of {args.soak_keys} keys in a pseudo-terminal", file=sys.stderr,
                  flush=True)
            data["pty_soak"] = pty_soak(args, fresh_random(files, work), home, args.soak_keys)
    finally:
        os.chdir(here)
        subprocess.run(["rm", "-rf", work])
    with open(args.out, "w") as out:
        json.dump(data, out, indent=1)


if __name__ == "__main__":
    main()
