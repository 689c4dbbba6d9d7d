#!/usr/bin/env python3
"""Writes the benchmark report (RESULTS.md) from the measurements of ptybench.py, search.py and
the soak."""
import argparse
import json

from ptybench import EDITORS, median

PHASES = ("Right", "Down", "hex digit", "PgDn", "PgUp")
# The least a blocking editor can do for each figure of section 2: read the key, read the page
# (one read), write the update (one write); a save of one typed byte: three keys read, two
# echoes written, one write to the file and one sync; nothing while waiting.
SYSCALL_LIMITS = ("3", "1", "1", "7", "1", "1", "0")


def spread(values, fmt="{:.0f}"):
    values = [v for v in values if v is not None]
    if not values:
        return "failed"
    if len(values) == 1:
        return fmt.format(values[0])
    return f"{fmt.format(median(values))} ({fmt.format(min(values))}–{fmt.format(max(values))})"


def med(values):
    values = [v for v in values if v is not None]
    return median(values) if values else None


def verdict(ok):
    return "met" if ok else "**not met**"


def paired_ratios(mine, theirs, key):
    """The ratio of two programs' figures run by run (they ran side by side in each run)."""
    return [a[key] / b[key] for a, b in zip(mine, theirs)
            if a.get(key) is not None and b.get(key)]


MODEL = """\
The floor of bytes per key is the fewest bytes that any writer of the model below could send
for the screen change the editor made at that key, worked out for each key from the terminal's
cells before and after it (bench/bytes_floor.py, a dynamic programme; the screens come from
libvterm fed with the editor's output) and averaged like the measured figure. The page moves
are also checked against the pages' bytes: every cell of the 16 data rows must show the page
as described (row label, hex pairs, code page 437 glyphs, the cyan control letters, the
magenta blocks, in their VGA colours); a full block may stand on a background of its own
colour. The model:
- every cell that looks different afterwards is written once, as its glyph in UTF-8, in its
  colours; a cell looks different when its glyph or background changed, or its text colour
  where its glyph shows one; unchanged cells may be written again to bridge a gap, in the
  colours current then;
- colours change by SGR in its shortest form (3x/4x, 9x/10x, 38;5;n / 48;5;n, both in one
  sequence where both change), starting from the terminal's pen as the key found it;
- cells are written in screen order, except that a run of cells in other colours than most,
  or a changed cell alone between unchanged ones, may wait for a pass of its colours after the
  others (one SGR for the pass; a column of lone cells costs a line feed and a backspace per
  cell); the first pass steps over a waiting cell with one byte or moves over it; a pass's
  first move is counted as the cheapest from any cell where the pass before it could end;
- the cursor moves by the cheapest of xterm-256color's cup (ESC [ H, ESC [ n H, ESC [ n ; m H),
  hpa, vpa, cuf, cub, cuu, cud, cuf1, cub1 (BS), ri, cr and line feeds that keep the column
  (output processing off), and their combinations;
- not counted as means: tab stops (the writer does not own them), REP, ECH, EL, insertions,
  deletions and scrolling (on these keys no changed run repeats one glyph or is a shifted copy
  of cells on the screen, and cells turn blank only one or two at a time, cheaper written than
  erased).
It is a floor for writers of this kind, not for every conceivable writer: one that ordered
its passes differently might still save a few bytes, and one that owned the tab stops more.

Start-up is the time from the spawn of the program to the read from the pseudo-terminal after
which the terminal (libvterm) first shows the screen it shows once the output has settled:
every cell, colour and the cursor, whatever order the program draws in. Peak memory is VmHWM,
read from /proc after that. Every program starts with every signal at its default and none
blocked. In each run every program is measured once per size, one after another, the start
of the order moving on by one program each run, and the ratio to hexedit is taken run by run
before its median. Start-up waits for the screen each program shows once its output has settled,
taken once for each program and file before the rounds. The floor of the first screen's I/O is
bench/floor.c: it opens the file for reading and writing, sets the terminal's modes, reads the
page, writes the very bytes the editor wrote for its first screen of that file (recorded
beforehand) in one write, and waits for a key; it is dynamically linked as the editors are, and
the same program linked statically is the least any program costs here. The floor of the
editor's work is floor.c built with FLOOR_WORK: it also reads the terminfo entry from the
first folder that holds it and sets a handler for every signal the editor catches, one call
each. The editor's static build (the C library linked in, `cmake --preset static`) is
measured beside the release build in the full run. The exit is timed from the write of the key to the moment the process has ended (a
pidfd becomes readable); the floors give the terminal back as the editor does, the way back
and then the user's modes once the output has drained. Every program runs on one processor,
the same for all (the last this harness may use), and the harness on another: no figure takes
in a move between processors; what else loads the machine falls on all programs of a round
alike, and the ratios are taken within the round. Peak memory varies from run to run by up to
some 200 KiB for every dynamically linked program alike: the C library's code is mapped 64 KiB
at a time around each page touched, and where those windows fall depends on the address the
library is loaded at, which changes every run."""


# What the goals of start-up, memory and exit are up against, found with callgrind, strace
# and /proc/PID/smaps on the release build (the commands are named in the text);
# written down with the code it describes, and to be taken again when that changes.
WHERE = """\
Start-up. To its first wait for a key the editor runs 0.63 million instructions (`valgrind
--tool=callgrind --dump-before=poll`, counted the same on every run; 1.21 million before the
cuts below), the floor 0.14 million to its read of a key (`--dump-before=read`): the screen
writer's first update 0.20 million (after the terminal's clear every cell is known to
differ, and a run of cells that fit the colours in force goes out as its glyphs), the dynamic
loader 0.19 million (the floor's 0.13; the editor binds its 81 library symbols at start-up,
-z now, the hardening a Debian build asks for, the floor its 17), the terminal's set-up 0.12
million (the terminfo entry read and parsed, its names looked up as numbers, the key table,
the screen strings, the glyph table), the frame and the page drawn into the grid 0.11
million. Up to its first wait it makes 115 system calls, execve included (the floor 37): 57
set the signal dispositions, one call each, as the floor of the editor's work does too; the
terminfo search opens four places and looks at two folders. Page faults cost more than
instructions here: on this machine a first write to a page takes some 2.5 microseconds, a
file page mapped with its neighbours some 5 (`perf record -e page-faults`): the editor takes
79 faults to its first screen, the floor 55 (minflt in /proc/PID/stat), most of the
difference in the pages of its heap (the screen writer's two mirrors of the screen and its
glyph table, the terminfo entry, the C++ runtime's emergency exception pool) and its stack
(the console's grid and the editor in main). What is left is the editor's own work, which
the floor, handed the finished bytes, does not do: reading the terminal's description,
drawing the page into the grid and turning the grid into the terminal's bytes. The cuts: -O2
as Debian builds, the code the first screen never runs linked apart (cmake/rarely-run.ld),
packed relocations, tables without pointers, the writer's and grid's runs of cells, and
screens of cells filled whole rather than cell by cell. The start-up ratio moves by some 0.05
from one run of this bench to the next, and by as much from one size to another within a
run, though every size starts the same way.

Pages. Of the editor's peak resident set, 204 KiB are its own binary (the floor's: 20): its
code is loaded at a 64 KiB boundary and what the first screen and leaving never run (find,
paste, saving, the help, the dialogs, the C++ runtime's exception and demangling code) is
linked after the rest (cmake/rarely-run.ld), so that of its 196 KiB of code the kernel maps
the first two 64 KiB windows; 72 KiB are its headers, read-only data and the relocated
tables, 4 KiB its data. The heap holds 60 KiB (the writer's mirrors and tables, the C++
runtime's emergency exception pool, the entry's text; the undo list's rings are made at the
first edit), the stack 24 KiB (the console and the editor in main; the floor's 12). The C
library's pages are 0.8 to 1.1 MiB for the editor and the floor alike, with the address the
library is loaded at; the editor touches more of it (the memory allocator, the signal calls,
the string functions), in windows the floor may or may not have mapped. The static build (the C library linked
in) has none of the loader's and few of the library's pages: about 1.1 MiB, below the dynamic
floor.

Exit. After F10 the editor sends the last screen's clear and the way back in one write (the
clear alone first only while answers to its questions may still come, so that it shows
during that wait), puts back the terminal's modes once the output has drained and ends: 7
system calls after the key is read, the floor 6. The dispositions are not put back one by
one and the wake-up pipe is not closed, since the process ends next with the ending signals
held; the memory freed on the way out is not trimmed off the heap (two brk calls that cost
some 37 microseconds here), and the bytes the end of the process runs (_fini) lie beside the
code it runs rather than in a window of their own. On a terminal that never answered,
leaving waits for answers only as long as the link could still bring one (see the man page,
TERMINALS): on a pseudo-terminal with nothing between, 100 ms after the questions and the
bytes' time at the line's speed; behind ssh or while a line is still sending, the whole 3 s."""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pty", required=True)
    parser.add_argument("--soak")
    parser.add_argument("--search", help="the JSON of search.py")
    parser.add_argument("--date", required=True)
    parser.add_argument("--nproc", required=True)
    parser.add_argument("--command", default="bench/run")
    parser.add_argument("--seconds", type=float)
    parser.add_argument("--notes", default="")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    data = json.load(open(args.pty))
    soak = {}
    if args.soak:
        soak = dict(line.split() for line in open(args.soak) if len(line.split()) == 2)
    editors = data["editors"]
    sizes = data["sizes"]
    took = ""
    if args.seconds is not None:
        took = f" It took {int(args.seconds // 60)} min {int(args.seconds % 60)} s."
    lines = ["# Benchmark results", "",
             f"Measured by `{args.command}` on {args.date}, on a machine with {args.nproc} cores "
             f"(`nproc`).{took} Start-up, memory, exit and search figures are the median of "
             f"{data['runs']} "
             "interleaved "
             f"rounds, output per key and system calls of {data['steady_runs']} (they come out "
             "the same each time), with the minimum and maximum in brackets. Every editor runs "
             "in an 80 × 25 pseudo-terminal with TERM=xterm-256color and LANG=LC_ALL=C.UTF-8.",
             ""]
    if args.notes:
        lines += [args.notes, ""]
    goals = []

    keys = data["keys"]
    if keys:
        lines += ["## 1. Terminal output per key", "",
                  "Bytes written to the terminal per key, on a 64 KiB seeded random file: 64 Right, "
                  "32 Down, 64 hex digits typed over bytes, 20 PgDn, 20 PgUp, then leaving without "
                  "saving; the output is left to settle after each key. The physical limit is the "
                  "floor of morvant's screen changes (see the end of this file).", "",
                  "| editor | Right | Down | hex digit | PgDn | PgUp | rows shown | PgDn per shown row |",
                  "|---|---|---|---|---|---|---|---|"]
        per_row = {}
        for name in editors:
            samples = keys.get(name, [])
            rows = EDITORS[name]["rows"]
            cells = [spread([s[p] for s in samples]) for p in PHASES]
            per_row[name] = med([s["PgDn"] / rows for s in samples])
            lines.append(f"| {name} | " + " | ".join(cells) +
                         f" | {rows} | {spread([s['PgDn'] / rows for s in samples])} |")
        floor = next((s["floor"] for s in keys.get("morvant", []) if "floor" in s), None)
        wrong = next((s["undescribed"] for s in keys.get("morvant", []) if "floor" in s), None)
        below = next((s["below_floor"] for s in keys.get("morvant", []) if "floor" in s), {})
        if floor:
            lines.append("| harness floor | 0 | 0 | 0 | 0 | 0 | | |")
            lines.append("| physical limit (floor of morvant's changes) | " +
                         " | ".join(f"{floor[p]:.0f}" for p in PHASES) +
                         f" | 16 | {floor['PgDn'] / 16:.0f} |")
        lines.append("")
        if floor:
            fewer = sum(below.values())
            lines += [f"Keys on which morvant sent fewer bytes than the floor: {fewer}"
                      + (" (the model misses a means it used)." if fewer else "."), ""]
        if "morvant" in keys:
            m = keys["morvant"]
            move = max(med([s["Right"] for s in m]), med([s["Down"] for s in m]))
            digit = med([s["hex digit"] for s in m])
            pgdn = med([s["PgDn"] for s in m])
            peers = [per_row[n] for n in editors if n != "morvant" and per_row.get(n) is not None]
            beside = f" (floor {floor['PgDn']:.0f})" if floor else ""
            goals.append(("at most 35 bytes per cursor move", f"{move:.0f}", verdict(move <= 35)))
            goals.append(("at most 35 bytes per typed digit", f"{digit:.0f}", verdict(digit <= 35)))
            goals.append(("at most 1,600 bytes per PgDn (16 rows)", f"{pgdn:.0f}{beside}",
                          verdict(pgdn <= 1600)))
            goals.append(("at most 1,300 bytes per PgDn", f"{pgdn:.0f}{beside}",
                          verdict(pgdn <= 1300)))
            if wrong is not None:
                count = sum(wrong.values())
                goals.append(("every data cell shown as described after each PgDn and PgUp",
                              f"{count} cells differ", verdict(count == 0)))
            if peers:
                goals.append(("fewer bytes per shown row on PgDn than every peer",
                              f"{per_row['morvant']:.0f} vs best peer {min(peers):.0f}",
                              verdict(per_row["morvant"] < min(peers))))

    calls = data["syscalls"]
    if calls:
        lines += ["## 2. System calls", "",
                  "strace -f around 20 PgDn, around 20 saves of one typed byte (two hex digits, "
                  "then the editor's save), and around 3 s of waiting for a key. Per PgDn and per "
                  "save: all system calls, the reads of the file, the write() calls to the "
                  "terminal (one PgDn is one screen update), the writes to the file and the "
                  "fsync/fdatasync calls. The physical limit: a PgDn reads its key and the page "
                  "and writes the update; a save reads its three keys, writes two echoes, the "
                  "byte and one sync.", "",
                  "| editor | calls per PgDn | file reads per PgDn | terminal writes per PgDn | "
                  "calls per save | file writes per save | syncs per save | calls while idle (3 s) |",
                  "|---|---|---|---|---|---|---|---|"]
        f1 = "{:.1f}"
        for name in editors:
            samples = calls.get(name, [])
            saves = [s["save"] for s in samples if "save" in s]
            save_cells = ([spread([s["total"] for s in saves], f1),
                           spread([s["file_writes"] for s in saves], f1),
                           spread([s["syncs"] for s in saves], f1)] if saves else
                          ["no save without leaving"] * 3)
            lines.append(f"| {name} | {spread([s['pgdn']['total'] for s in samples], f1)} | "
                         f"{spread([s['pgdn']['file_reads'] for s in samples], f1)} | "
                         f"{spread([s['pgdn']['tty_writes'] for s in samples], f1)} | "
                         + " | ".join(save_cells) +
                         f" | {spread([s['idle'] for s in samples])} |")
        lines.append("| harness floor | 0 | 0 | 0 | 0 | 0 | 0 | 0 |")
        lines.append("| physical limit | " + " | ".join(SYSCALL_LIMITS) + " |")
        lines.append("")
        if "morvant" in calls:
            m = calls["morvant"]
            reads = med([s["pgdn"]["file_reads"] for s in m])
            total = med([s["pgdn"]["total"] for s in m])
            tty = med([s["pgdn"]["tty_writes"] for s in m])
            writes = med([s["save"]["file_writes"] for s in m])
            syncs = med([s["save"]["syncs"] for s in m])
            idle = max(s["idle"] for s in m)
            goals += [("one file read per page move", f"{reads:.1f}", verdict(reads == 1)),
                      ("at most 8 system calls per PgDn", f"{total:.1f}", verdict(total <= 8)),
                      ("one write() per screen update", f"{tty:.1f}", verdict(tty <= 1)),
                      ("one write and one fdatasync per save of one run",
                       f"{writes:.1f} and {syncs:.1f}", verdict(writes == 1 and syncs == 1)),
                      ("no system call while waiting for a key", f"{idle}", verdict(idle == 0))]

    start = data["startup"]
    if start:
        rounds = data["runs"]
        lines += ["## 3. Start-up", "",
                  "Time from starting the program to its first complete screen, in milliseconds "
                  "(see the end of this file), on a 4 KiB seeded random file and sparse files "
                  f"made with truncate, over {rounds} interleaved rounds; for morvant also its "
                  "ratio to the floor of the first screen's I/O, to the floor of the editor's "
                  "work and to hexedit, each taken within the round before its median.",
                  "", "| program | " + " | ".join(sizes) + " |", "|---|" + "---|" * len(sizes)]
        floors = [("floor: the first screen's I/O (floor.c, dynamic)", "floor"),
                  ("floor: the first screen's I/O, linked statically", "floor (static)"),
                  ("floor: the editor's work (floor.c with FLOOR_WORK)", "floor (work)")]
        beside = [("floor", "of the I/O floor"), ("floor (work)", "of the work floor"),
                  ("hexedit", "of hexedit")]

        def ratio_of(size, key, other, name="morvant"):
            return paired_ratios(start[name][size], start[other][size], key)

        def table(key, fmt, scale=1.0):
            rows = []
            for label, name in floors:
                cells = [spread([s[key] / scale if s[key] is not None else None
                                 for s in start[name][size]], fmt) for size in sizes]
                rows.append(f"| {label} | " + " | ".join(cells) + " |")
            shown = editors[:1] + [n for n in ("morvant (static)",) if n in start] + editors[1:]
            for name in shown:
                cells = []
                for size in sizes:
                    samples = start.get(name, {}).get(size, [])
                    cell = spread([s[key] / scale if s[key] is not None else None
                                   for s in samples], fmt)
                    if name.startswith("morvant"):
                        for other, what in beside:
                            ratios = ratio_of(size, key, other, name)
                            if other in start and ratios:
                                cell += f"; ×{spread(ratios, '{:.2f}')} {what}"
                    cells.append(cell)
                label = "morvant, static build" if name == "morvant (static)" else name
                rows.append(f"| {label} | " + " | ".join(cells) + " |")
            return rows

        lines += table("ms", "{:.2f}")
        lines += ["", "Peak memory (VmHWM, read from /proc after the first complete screen), "
                  "in MiB:", "", "| program | " + " | ".join(sizes) + " |",
                  "|---|" + "---|" * len(sizes)]
        lines += table("hwm_kib", "{:.2f}", 1024.0)
        jump = start.get("morvant", {}).get("2 GiB, jump to its last page")
        if jump:
            lines += ["", "morvant, 2 GiB file, F4 and the address 2147483647 (the last page): "
                      f"the new page is complete {spread([s['jump_ms'] for s in jump], '{:.1f}')} ms "
                      "after the Enter; peak memory afterwards "
                      f"{spread([s['hwm_kib'] / 1024 for s in jump], '{:.2f}')} MiB."]
        lines.append("")
        if "morvant" in start:
            mine = start["morvant"]
            peak = max(s["hwm_kib"] for size in sizes for s in mine[size] if s["hwm_kib"]) / 1024
            for key, what, limit in (("ms", "start-up", 1.2), ("hwm_kib", "peak memory", 1.3)):
                ratios = {size: median(ratio_of(size, key, "floor")) for size in sizes}
                size, ratio = max(ratios.items(), key=lambda item: item[1])
                goals.append((f"{what} at most {limit} × the floor's (the first screen's I/O, "
                              "median of the ratios within each round) at every size",
                              f"worst ×{ratio:.2f} ({size})", verdict(ratio <= limit)))
            goals.append(("peak memory at most 2.5 MiB at every size", f"{peak:.2f} MiB",
                          verdict(peak <= 2.5)))
            if "hexedit" in start:
                for key, what in (("ms", "first screen"), ("hwm_kib", "peak memory")):
                    ratios = {size: median(ratio_of(size, key, "hexedit")) for size in sizes}
                    size, ratio = max(ratios.items(), key=lambda item: item[1])
                    goals.append((f"{what} at most 1.0 × hexedit's at every size",
                                  f"worst ×{ratio:.2f} ({size})", verdict(ratio <= 1.0)))

    exits = data.get("exit")
    if exits:
        kinds = ("answers", "never answers")
        programs = [name for name in exits["answers"]]
        lines += ["## 4. Leaving", "",
                  "Time from the key that leaves (F10; the floors' key; hexedit's Ctrl+C) to the "
                  "end of the process, in milliseconds, on the "
                  f"{exits['size']} file, the key sent {exits['after_s'] * 1000:.0f} ms after the "
                  f"start, over {rounds} interleaved rounds: on a terminal that answers the "
                  "editor's questions (the cursor shape and the device attributes, as an xterm "
                  "does, as soon as it reads them) and on one that never answers; for morvant "
                  "also its ratio to the floor's, taken within the round.", "",
                  "| program | terminal answers | terminal never answers |", "|---|---|---|"]
        for name in programs:
            cells = []
            for kind in kinds:
                samples = exits[kind][name]
                cell = spread(samples, "{:.2f}")
                if name.startswith("morvant") and "floor" in exits[kind]:
                    ratios = [a / b for a, b in zip(samples, exits[kind]["floor"])
                              if a is not None and b]
                    if ratios:
                        cell += f"; ×{spread(ratios, '{:.2f}')} of the floor's"
                cells.append(cell)
            label = {"floor": "floor (the first screen's I/O)",
                     "morvant (static)": "morvant, static build"}.get(name, name)
            lines.append(f"| {label} | " + " | ".join(cells) + " |")
        lines.append("")
        if "morvant" in exits["answers"] and "floor" in exits["answers"]:
            for kind in kinds:
                ratios = [a / b for a, b in zip(exits[kind]["morvant"], exits[kind]["floor"])
                          if a is not None and b]
                worst = max(v for v in exits[kind]["morvant"] if v is not None)
                ratio = median(ratios) if ratios else float("inf")
                goals.append((f"leaving on a terminal that {kind}: at most 1.2 × the floor's "
                              "exit, and never more than the 3 s window",
                              f"×{ratio:.2f}, slowest {worst:.1f} ms",
                              verdict(ratio <= 1.2 and worst <= 3000)))

    search = json.load(open(args.search)) if args.search else None
    goal_search = "search of a 1 GiB file, pattern absent, within 1.2 × the memmem floor"
    goal_memory = "memory stays under 3 MiB during a search"
    if search:
        seconds, peaks = search["seconds"], search["peak_kib"]
        size = "1 GiB" if search["mib"] == 1024 else f"{search['mib']} MiB"
        short = "" if search["mib"] == 1024 else (
            " (`--quick`, to stay within its two minutes; the full run searches 1 GiB)")
        pattern = " ".join(search["pattern"][i:i + 2] for i in range(0, len(search["pattern"]), 2))
        lines += ["## 5. Search", "",
                  f"A {size} file{short} of seeded pseudo-random bytes in the page cache, the "
                  f"{len(pattern.split())}-byte pattern `{pattern}` absent, searched in "
                  f"{search['runs']} interleaved rounds (bench/search.py): the floor "
                  "(bench/search_floor.c: memmem over 1 MiB preads, the pattern's length less "
                  "one byte carried from one read to the next), morvant's F8 and hexedit's `/`. "
                  "Milliseconds: each editor in an 80 × 25 pseudo-terminal, from the Enter that "
                  "starts the search to the read after which the screen says \"not found\"; the "
                  "floor its whole run, from its spawn to its end. The ratios are taken within "
                  "each round before their median. Peak memory is the editor's VmHWM, read from "
                  "/proc once the search is over: the most it held at any time, the search "
                  "included (the floor's is not taken).", "",
                  "| program | time, ms | × the floor's | × hexedit's | peak memory, MiB |",
                  "|---|---|---|---|---|"]
        labels = {"floor": "floor: memmem over 1 MiB preads", "morvant": "morvant, F8",
                  "hexedit": "hexedit, /"}

        def within(name, other):
            if name == other or other not in seconds:
                return None
            return [a / b for a, b in zip(seconds[name], seconds[other]) if b]

        for name in [n for n in ("floor", "morvant", "hexedit") if n in seconds]:
            cells = [spread([v * 1000 for v in seconds[name]], "{:.1f}")]
            for other in ("floor", "hexedit"):
                ratios = within(name, other)
                cells.append(f"×{spread(ratios, '{:.2f}')}" if ratios else "")
            cells.append(spread([v / 1024 for v in peaks[name]], "{:.2f}")
                         if peaks.get(name) else "")
            lines.append(f"| {labels[name]} | " + " | ".join(cells) + " |")
        lines.append("")
        ratio = median(within("morvant", "floor"))
        most = max(peaks["morvant"]) / 1024
        on = "" if search["mib"] == 1024 else f", on {size} (`--quick`)"
        goals.append((goal_search, f"×{ratio:.2f}{on}", verdict(ratio <= 1.2)))
        goals.append((goal_memory, f"{most:.2f} MiB at most", verdict(most < 3)))
    else:
        goals += [(goal_search, "", "not measured"), (goal_memory, "", "not measured")]

    pty_soak = data.get("pty_soak")
    if soak or pty_soak:
        lines += ["## 6. Soak", ""]
    if soak:
        growth = float(soak["growth_percent"])
        lines += [f"{int(soak['keys']):,} seeded random keys on the scripted console (bench/soak.cpp), "
                  "save prompts answered at random, the invariants of the editor state checked "
                  "before every key.", "",
                  "| keys | editor runs (F10 starts a new one) | prompt answers | saves answered yes | "
                  "VmHWM after 1,000 keys | VmHWM at the end | growth | invariants |",
                  "|---|---|---|---|---|---|---|---|",
                  f"| {int(soak['keys']):,} | {soak['runs']} | {soak['answers']} | "
                  f"{soak['saves_asked']} | {int(soak['hwm_kib_after_1000'])} KiB | "
                  f"{int(soak['hwm_kib_after_all'])} KiB | {growth:.2f} % | all held |", ""]
        goals.append((f"soak: peak memory after {int(soak['keys']):,} keys within 5 % of after "
                      "a thousand", f"{growth:.2f} %", verdict(growth <= 5)))
    if pty_soak:
        samples = pty_soak["samples"]
        first_hwm = samples[0]["hwm_kib"]
        last = samples[-1]
        growth = 100.0 * (last["hwm_kib"] - first_hwm) / first_hwm
        rate = pty_soak["keys"] / pty_soak["seconds"]
        lines += [f"The release binary in an 80 × 25 pseudo-terminal under {pty_soak['keys']:,} "
                  "seeded random keys (bench/ptybench.py), through the terminal backend, the key "
                  "decoder and the screen writer: digits, moves, page moves and saves answered "
                  "y or n, F3, F4, F5 to F7 and F9, made never to be refused, and sent at "
                  "most 128 bytes ahead of the editor; memory read from /proc after 1,000 keys "
                  "and at every tenth of the run, once the editor has taken every key sent. A "
                  "beep means a key was taken otherwise than it was made for: under load on the "
                  "machine a key sequence may reach the editor in two reads further apart than "
                  "the 25 ms Escape timeout, as over a slow link.", "",
                  "| keys | keys per second | bytes to the terminal | beeps | VmHWM after 1,000 keys | "
                  "VmRSS at each tenth (KiB) | VmHWM at the end | growth | left with F10 |",
                  "|---|---|---|---|---|---|---|---|---|",
                  f"| {pty_soak['keys']:,} | {rate:,.0f} | {pty_soak['out_bytes']:,} | "
                  f"{pty_soak['bells']} | {first_hwm} KiB | "
                  + " ".join(str(s["rss_kib"]) for s in samples[1:]) +
                  f" | {last['hwm_kib']} KiB | {growth:.2f} % | "
                  f"{'status 0' if pty_soak['exited_with_0'] else '**not with status 0**'} |", ""]
        goals.append((f"pseudo-terminal soak: peak memory after {pty_soak['keys']:,} keys within "
                      "5 % of after a thousand, and status 0 at the end",
                      f"{growth:.2f} % ({pty_soak['bells']} beeps)",
                      verdict(growth <= 5 and pty_soak["exited_with_0"])))

    lines += ["## Goals", "", "| goal | morvant | |", "|---|---|---|"]
    lines += [f"| {g} | {v} | {ok} |" for g, v, ok in goals]
    lines += ["", "## Where the start-up, the pages and the exit go", "", WHERE]
    lines += ["", "## How the figures are taken", "", MODEL, ""]
    with open(args.out, "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
