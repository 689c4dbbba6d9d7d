#!/usr/bin/env python3
"""The static editor on the real Linux console, as a rescue system has it.

Debian's kernel boots in QEMU from an initramfs that holds only busybox, the editor, a test file
and the script that drives it (no terminal database, no locale). The editor runs on tty1 with
TERM=linux; keys go in through the emulated PC keyboard; the console's cells and colours are read
from /dev/vcsa1 inside the machine and sent out over the serial port, which carries every question
and answer between this script and the machine. Two boots:

- the VGA text console of 80 x 25: the first screen cell by cell with its colours (every one of
  the 256 glyphs, since the console is in UTF-8 mode and the locale says nothing), the cursor a
  block while the editor runs and the console's own afterwards, hex typing and F2 with the file's
  bytes read back, a kernel message over the page and Ctrl+L, F10, and the shell's colours kept
  after F10 (the console's default light grey on black, then a blue the shell set);
- a framebuffer console of 64 x 24 (a 16 x 32 font on 1024 x 768): the notice, a refused key,
  and F10 leaving.

Exits 77 with the reason where this machine cannot boot it (no QEMU, no kernel to be had).
Usage: linux_console_test.py --editor build/static/morvant --kit build/console-kit
"""

import argparse
import json
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
# A healthy KVM reaches the script in about a second, emulation in a few; a KVM that does not
# (a nested one that hangs) is given up for emulation after this, for every boot of the run.
KVM_BOOT_SECONDS = 10
BOOT_SECONDS = 90
STEP_SECONDS = 60

TEST_FILE = bytes(range(256))
NAME = "test.bin"

# The machine's side: mounts, then answers one command a line from the serial port.
INIT = r"""#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
exec </dev/ttyS0 >/dev/ttyS0 2>&1
stty 115200 -echo -onlcr
crtc() {
    printf "\\$(printf %03o "$1")" | dd of=/dev/port bs=1 seek=980 count=1 2>/dev/null
    dd if=/dev/port bs=1 skip=981 count=1 2>/dev/null | od -An -tu1 | tr -d ' '
}
echo "MORVANT READY $(stty -F /dev/tty1 size)"
while read -r command argument; do
    case "$command" in
    start)
        # The shell's own colours first, where it has set some (setterm's --store).
        if [ "$argument" != default ]; then
            printf '\033[0;37;%sm\033[8]\033[H\033[2J' "$argument" >/dev/tty1
        fi
        rm -f /tmp/stderr
        setsid sh -c 'exec </dev/tty1 >/dev/tty1 2>/tmp/stderr; cd /
            env -i TERM=linux /morvant test.bin; echo "EXIT $?" >/dev/ttyS0' &
        echo STARTED ;;
    screen) echo "SCREEN $(od -An -v -tx1 /dev/vcsa1 | tr -d ' \n')" ;;
    file) echo "FILE $(od -An -v -tx1 /test.bin | tr -d ' \n')" ;;
    stderr) echo "STDERR $(od -An -v -tx1 /tmp/stderr | tr -d ' \n')" ;;
    kmsg) echo "<3>$argument" >/dev/kmsg; echo KMSG ;;
    cursor) echo "CURSOR $(crtc 10) $(crtc 11)" ;;
    off) poweroff -f ;;
    esac
done
"""


def skip(reason):
    print(f"linux console: skipped: {reason}")
    sys.exit(SKIP)


class Failure(Exception):
    pass


def newc(entries):
    """An initramfs: a cpio archive in the newc format of (name, mode, data)."""
    out = bytearray()
    for number, (name, mode, data) in enumerate(entries + [("TRAILER!!!", 0, b"")], start=1):
        fields = (number, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0)
        out += b"070701" + "".join(f"{v:08X}" for v in fields).encode()
        out += name.encode() + b"\0"
        out += b"\0" * (-len(out) % 4)
        out += data + b"\0" * (-len(data) % 4)
    return bytes(out)


def make_initramfs(path, busybox, editor):
    folder = stat.S_IFDIR | 0o755
    with open(busybox, "rb") as f:
        busybox_bytes = f.read()
    with open(editor, "rb") as f:
        editor_bytes = f.read()
    entries = [(d, folder, b"") for d in ("bin", "dev", "proc", "sys", "tmp")]
    entries += [
        ("bin/busybox", stat.S_IFREG | 0o755, busybox_bytes),
        ("init", stat.S_IFREG | 0o755, INIT.encode()),
        ("morvant", stat.S_IFREG | 0o755, editor_bytes),
        (NAME, stat.S_IFREG | 0o644, TEST_FILE),
    ]
    with open(path, "wb") as f:
        f.write(newc(entries))


def kvm_usable():
    try:
        os.close(os.open("/dev/kvm", os.O_RDWR))
        return True
    except OSError:
        return False


class Screen:
    """The console as /dev/vcsa1 has it: its size, the cursor, and per cell a code of the
    console's font (code page 437) and a VGA attribute."""

    def __init__(self, data):
        self.lines, self.columns, self.x, self.y = data[0], data[1], data[2], data[3]
        self.cells = data[4:]

    def code(self, column, row):
        return self.cells[2 * ((row - 1) * self.columns + column - 1)]

    def attribute(self, column, row):
        return self.cells[2 * ((row - 1) * self.columns + column - 1) + 1]

    def fg(self, column, row):
        return self.attribute(column, row) & 15

    def bg(self, column, row):
        return self.attribute(column, row) >> 4 & 7

    def text(self, column, row, length):
        return bytes(self.code(column + i, row) for i in range(length)).decode("cp437")

    def row_text(self, row):
        return self.text(1, row, self.columns)

    def dump(self):
        return "\n".join(self.row_text(row) for row in range(1, self.lines + 1))

    def same_as(self, other):
        return self.cells == other.cells


class Machine:
    """One boot of the kernel in QEMU, its serial port read line by line."""

    def __init__(self, work, kit, initramfs, append, accelerator):
        self.lines = []
        self.changed = threading.Condition()
        qmp_path = os.path.join(work, f"qmp-{time.monotonic_ns()}.sock")
        command = [
            "qemu-system-x86_64", "-accel", accelerator, "-m", "256", "-no-reboot",
            "-kernel", os.path.join(kit, "vmlinuz"), "-initrd", initramfs, "-append", append,
            "-display", "none", "-vga", "std", "-nic", "none", "-serial", "stdio",
            "-monitor", "none", "-qmp", f"unix:{qmp_path},server=on,wait=off",
        ]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()
        self.qmp_path = qmp_path
        self.qmp = None

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            with self.changed:
                self.lines.append(line)
                self.changed.notify_all()
        with self.changed:
            self.lines.append(None)  # QEMU has ended
            self.changed.notify_all()

    def wait_line(self, prefix, since, seconds):
        """The first line from `since` on that starts with `prefix`."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while True:
                for line in self.lines[since:]:
                    if line is None:
                        raise Failure(f"QEMU ended while waiting for {prefix!r}"
                                      f"{self._stderr_tail()}")
                    if line.startswith(prefix):
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"no {prefix!r} from the machine within {seconds} s")
                self.changed.wait(left)

    def _stderr_tail(self):
        try:
            self.process.wait(timeout=2)
            return ": " + self.process.stderr.read().decode("utf-8", "replace")[-500:]
        except subprocess.TimeoutExpired:
            return ""

    def ask(self, command, answer, seconds=STEP_SECONDS):
        since = len(self.lines)
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()
        return self.wait_line(answer, since, seconds)[len(answer):].strip()

    def screen(self):
        return Screen(bytes.fromhex(self.ask("screen", "SCREEN ")))

    def file(self):
        return bytes.fromhex(self.ask("file", "FILE "))

    def stderr(self):
        return bytes.fromhex(self.ask("stderr", "STDERR ")).decode("utf-8", "replace")

    def cursor_scanlines(self):
        """The VGA cursor's first and last scan line (CRTC registers 10 and 11)."""
        start, end = (int(v) for v in self.ask("cursor", "CURSOR ").split())
        return start & 31, end & 31

    def wait_screen(self, ready, what, seconds=STEP_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if ready(screen):
                return screen
            if time.monotonic() > deadline:
                raise Failure(f"{what}: not within {seconds} s; the console shows\n"
                              f"{screen.dump()}")
            time.sleep(0.05)

    def _connect_qmp(self):
        deadline = time.monotonic() + 10
        while True:
            try:
                sock = socket.socket(socket.AF_UNIX)
                sock.connect(self.qmp_path)
                break
            except OSError:
                sock.close()
                if time.monotonic() > deadline:
                    raise Failure("QEMU's control socket did not open")
                time.sleep(0.05)
        self.qmp = sock.makefile("rw")
        self.qmp.readline()  # the greeting
        self._execute("qmp_capabilities")

    def _execute(self, command, arguments=None):
        message = {"execute": command}
        if arguments is not None:
            message["arguments"] = arguments
        self.qmp.write(json.dumps(message) + "\n")
        self.qmp.flush()
        while True:
            reply = json.loads(self.qmp.readline())
            if "error" in reply:
                raise Failure(f"QEMU refused {command}: {reply['error']}")
            if "return" in reply:
                return reply["return"]

    def press(self, *keys):
        """One key on the PC keyboard, modifiers first ("ctrl", "l"): QEMU key codes."""
        if self.qmp is None:
            self._connect_qmp()
        events = []
        for down, order in ((True, keys), (False, reversed(keys))):
            for key in order:
                events.append({"type": "key",
                               "data": {"down": down, "key": {"type": "qcode", "data": key}}})
        self._execute("input-send-event", {"events": events})

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
        self.process.wait()

    def screenshot(self, path):
        """The machine's display as QEMU shows it, a PPM picture."""
        if self.qmp is None:
            self._connect_qmp()
        self._execute("screendump", {"filename": path})

    def close(self):
        """Powers the machine off, or ends QEMU where it does not."""
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"off\n")
                self.process.stdin.flush()
                self.process.wait(timeout=10)
            except (OSError, subprocess.TimeoutExpired):
                pass
        self.kill()


def boot(work, kit, initramfs, append, report, accelerators):
    """A machine whose script is ready, and the size of tty1 it reported; `accelerators` are
    tried in order, and one that fails to boot is taken out of the list."""
    for accelerator in list(accelerators):
        started = time.monotonic()
        machine = Machine(work, kit, initramfs, append, accelerator)
        seconds = KVM_BOOT_SECONDS if accelerator == "kvm" else BOOT_SECONDS
        try:
            ready = machine.wait_line("MORVANT READY", 0, seconds)
        except Failure as failure:
            machine.kill()
            if accelerator == "kvm":
                report(f"KVM did not boot the kernel ({failure}); emulation instead")
                accelerators.remove(accelerator)
                continue
            raise
        report(f"booted with {accelerator} in {time.monotonic() - started:.1f} s")
        return machine, tuple(int(v) for v in ready.split()[2:4])
    raise Failure("no way to boot")


# The editor's first screen, as code page 437 codes and PC colours (None: not looked at).
BLACK, BLUE, CYAN, RED, MAGENTA, BROWN, GREY = 0, 1, 3, 4, 5, 6, 7


def first_screen(name, content):
    cells = {}

    def put(column, row, codes, fg, bg):
        for i, code in enumerate(codes):
            cells[(column + i, row)] = (code, fg, bg)

    def text(s):
        return s.encode("cp437")

    for row in range(1, 26):
        put(1, row, b" " * 80, None, GREY)
    put(1, 1, text(f" File `{name}`;   Length:{len(content)}"), BLUE, GREY)
    line, bar = 0xC4, 0xB3
    put(1, 2, bytes([0xDA] + [line] * 11 + [0xC2] + [line] * 49 + [0xC2] + [line] * 16 + [0xBF]),
        BROWN, GREY)
    data = bytes([bar]) + b"HEX:" + b" " * 7 + bytes([bar]) + b" " * 49 + bytes([bar]) + \
        b" " * 16 + bytes([bar])
    for row in range(3, 19):
        put(1, row, data, BROWN, GREY)
    put(1, 19, bytes([0xC3] + [line] * 11 + [0xC1] + [line] * 5 + [0xC2] + [line] * 43 + [0xC1] +
                     [line] * 16 + [0xB4]), BROWN, GREY)
    box = bytes([bar]) + b" " * 60 + bytes([bar])
    put(1, 20, bytes([bar]) + b" current" + b" " * 9 + box, BROWN, GREY)
    put(1, 21, bytes([bar]) + b" addr:" + b" " * 11 + box, BROWN, GREY)
    put(1, 22, bytes([bar]) + b" code:" + b" " * 11 + box, BROWN, GREY)
    put(1, 23, bytes([0xC0] + [line] * 17 + [0xC1] + [line] * 60 + [0xD9]), BROWN, GREY)
    for r in range(16):
        put(6, r + 3, text(f"{r:06X}0"), BLACK, GREY)
        for k in range(16):
            byte = content[16 * r + k]
            put(15 + 3 * k, r + 3, text(f"{byte:02X}"), BLACK, GREY)
            if 7 <= byte <= 13:
                put(64 + k, r + 3, bytes([byte + 64]), BLACK, CYAN)
            elif byte == 0:
                put(64 + k, r + 3, b" ", BLACK, GREY)
            elif byte == 0xDB:
                # A full block stands on its own colour.
                put(64 + k, r + 3, bytes([byte]), BLACK, BLACK)
            else:
                put(64 + k, r + 3, bytes([byte]), BLACK, GREY)
    put(9, 21, b"0", BLACK, GREY)
    put(9, 22, text(str(content[0])), BLACK, GREY)
    put(1, 25, text("F2-save  F3-switch  F4-address  F5-integer  F6-real  F7-input  F9-new  "
                    "F10-exit"), BLUE, CYAN)
    return cells


def screen_differences(screen, expected):
    wrong = []
    for (column, row), (code, fg, bg) in sorted(expected.items(), key=lambda i: (i[0][1], i[0][0])):
        got = (screen.code(column, row), screen.fg(column, row), screen.bg(column, row))
        blank = code == 0x20
        if got[0] != code or got[2] != bg or (fg is not None and not blank and got[1] != fg):
            wrong.append(f"column {column}, row {row}: code {got[0]:#04x} colours {got[1]}/{got[2]}"
                         f", not {code:#04x} {fg}/{bg}")
    return wrong


SCREENSHOTS = None  # a folder for pictures of the display at each step, when asked for


def picture(machine, name):
    if SCREENSHOTS is not None:
        machine.screenshot(os.path.join(SCREENSHOTS, name + ".ppm"))


def check(condition, what):
    if not condition:
        raise Failure(what)


def shows(text):
    return lambda screen: text in screen.dump()


def leave(machine, since):
    machine.press("f10")
    status = machine.wait_line("EXIT ", since, STEP_SECONDS).split()[1]
    check(status == "0", f"F10 ended the editor with status {status}")
    stderr = machine.stderr()
    check(stderr == "", f"the editor wrote to standard error: {stderr!r}")


def text_console(machine, size, report):
    """The VGA text console of 80 x 25."""
    check(size == (25, 80), f"tty1 is {size[1]} x {size[0]}, not 80 x 25")
    before = machine.cursor_scanlines()
    since = len(machine.lines)
    machine.ask("start default", "STARTED")
    started = machine.wait_screen(shows("F10-exit"), "the editor's first screen")
    wrong = screen_differences(started, first_screen(NAME, TEST_FILE))
    check(not wrong, "the first screen differs:\n" + "\n".join(wrong[:20]) + "\n" + started.dump())
    check((started.x, started.y) == (14, 2), f"the cursor is at {started.x}, {started.y}")
    picture(machine, "1-first-screen")
    report("first screen: every cell and colour, the 256 glyphs among them")
    start, end = machine.cursor_scanlines()
    check(start <= 2 and end >= 13, f"the cursor covers scan lines {start}..{end}, not a block")
    report(f"cursor: scan lines {start}..{end} (the console's own was {before[0]}..{before[1]})")

    machine.press("4")
    machine.wait_screen(lambda s: s.text(15, 3, 1) == "4", "typing 4")
    machine.press("1")
    typed = machine.wait_screen(lambda s: s.text(15, 3, 2) == "41" and s.code(64, 3) == 0x41,
                                "typing 41")
    machine.press("f2")
    deadline = time.monotonic() + STEP_SECONDS
    while machine.file() != b"A" + TEST_FILE[1:]:
        check(time.monotonic() < deadline, "F2 did not write 41 into the file")
        time.sleep(0.05)
    report("hex typing and F2: the file holds 41 where it held 00")

    machine.ask("kmsg morvant-test: I/O error, dev sda, sector 2048", "KMSG")
    machine.wait_screen(shows("I/O error, dev sda"), "the kernel message on the console")
    picture(machine, "2-kernel-message")
    machine.press("ctrl", "l")
    machine.wait_screen(typed.same_as, "Ctrl+L bringing the page back")
    picture(machine, "3-after-ctrl-l")
    report("a kernel message over the page, then Ctrl+L: the page as it was")

    leave(machine, since)
    after = machine.screen()
    check(all(after.code(c, r) == 0x20 and after.attribute(c, r) == 0x07
              for r in range(1, 26) for c in range(1, 81)),
          "F10 did not leave the console cleared in its own light grey on black\n" + after.dump())
    check(machine.cursor_scanlines() == before, "the console's own cursor is not back")
    report("F10: cleared in light grey on black, the console's own cursor back")

    # A shell that set its own colours (setterm --background blue --store) keeps them.
    since = len(machine.lines)
    machine.ask("start 44", "STARTED")
    machine.wait_screen(shows("F10-exit"), "the editor's first screen on a blue console")
    leave(machine, since)
    picture(machine, "4-after-f10-blue")
    after = machine.screen()
    check(all(after.bg(c, r) == BLUE for r in range(1, 26) for c in range(1, 81)),
          "F10 did not leave the console in the shell's blue")
    report("F10 on a console the shell made blue: blue again")


def small_console(machine, size, report):
    """A framebuffer console of 64 x 24."""
    check(size == (24, 64), f"tty1 is {size[1]} x {size[0]}, not 64 x 24")
    since = len(machine.lines)
    machine.ask("start default", "STARTED")
    notice = machine.wait_screen(shows("F10 leaves"), "the notice")
    check(notice.row_text(1).startswith("needs 80 "), "the notice:\n" + notice.dump())
    picture(machine, "5-notice-64x24")
    # A digit typed behind the notice is refused: had it been taken, F10 would ask to save.
    machine.press("4")
    leave(machine, since)
    check(machine.file() == TEST_FILE, "the file changed behind the notice")
    after = machine.screen()
    check(all(after.code(c, r) == 0x20 and after.attribute(c, r) == 0x07
              for r in range(1, 25) for c in range(1, 65)),
          "F10 did not leave the console cleared in its own colours\n" + after.dump())
    report("64 x 24: the notice names F10, a digit is refused, and F10 leaves a clear console")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--editor", required=True)
    parser.add_argument("--kit", required=True)
    parser.add_argument("--screenshots", help="a folder for pictures of the display (PPM)")
    args = parser.parse_args()
    global SCREENSHOTS
    SCREENSHOTS = args.screenshots

    if shutil.which("qemu-system-x86_64") is None:
        skip("qemu-system-x86_64 is not installed (Debian: qemu-system-x86)")
    reason_file = os.path.join(args.kit, "unavailable")
    if os.path.exists(reason_file):
        with open(reason_file) as f:
            skip(f.read().strip())
    for needed in ("vmlinuz", "busybox"):
        if not os.path.exists(os.path.join(args.kit, needed)):
            skip(f"no {needed} in {args.kit} (tests/e2e/console-kit fetches it)")
    if not os.path.exists(args.editor):
        skip(f"no static editor at {args.editor} (cmake --preset static builds it)")

    started = time.monotonic()

    def report(what):
        print(f"linux console: {time.monotonic() - started:5.1f} s  {what}", flush=True)

    with tempfile.TemporaryDirectory(prefix="morvant-console-") as work:
        initramfs = os.path.join(work, "initramfs.cpio")
        make_initramfs(initramfs, os.path.join(args.kit, "busybox"), args.editor)
        common = "rdinit=/init console=ttyS0 console=tty1 loglevel=4 panic=-1"
        accelerators = (["kvm"] if kvm_usable() else []) + ["tcg"]
        for name, append, run in (
                ("VGA text console", common, text_console),
                ("framebuffer console", common + " vga=791 fbcon=font:TER16x32", small_console)):
            machine, size = boot(work, args.kit, initramfs, append, report, accelerators)
            try:
                report(f"{name}: tty1 is {size[1]} x {size[0]}")
                run(machine, size, report)
            except Failure as failure:
                print(f"linux console: {name}: FAILED: {failure}", flush=True)
                tail = [line for line in machine.lines[-30:] if line and
                        not line.startswith(("SCREEN", "FILE"))]
                print("the serial port's last lines:\n" + "\n".join(tail), flush=True)
                return 1
            finally:
                machine.close()
    report("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
