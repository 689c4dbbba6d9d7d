#!/usr/bin/env python3
"""Writes bench/RESULTS.md from the measurements of ptybench.py and the soak."""
import argparse
import json

from ptybench import EDITORS, median

SIZES = ("4 KiB", "100 MiB", "2 GiB", "5 GiB")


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pty", required=True)
    parser.add_argument("--soak", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--nproc", required=True)
    parser.add_argument("--notes", default="")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    data = json.load(open(args.pty))
    soak = dict(line.split() for line in open(args.soak) if len(line.split()) == 2)
    editors = data["editors"]
    runs = data["runs"]
    lines = ["# Benchmark results", "",
             f"Measured by `bench/run` on {args.date}, on a machine with {args.nproc} cores "
             f"(`nproc`). Each figure is the median of {runs} runs, with the minimum and maximum "
             "in brackets. Every editor runs in an 80 × 25 pseudo-terminal with "
             "TERM=xterm-256color.", ""]
    if args.notes:
        lines += [args.notes, ""]
    goals = []

    keys = data["keys"]
    if keys:
        lines += ["## 1. Terminal output per key", "",
                  "Bytes written to the terminal per key, on a 64 KiB seeded random file: 64 Right, "
                  "32 Down, 64 hex digits typed over bytes, 20 PgDn, 20 PgUp, then leaving without "
                  "saving; the output is left to settle after each key.", "",
                  "| editor | Right | Down | hex digit | PgDn | PgUp | rows shown | PgDn per shown row |",
                  "|---|---|---|---|---|---|---|---|"]
        per_row = {}
        for name in editors:
            samples = keys.get(name, [])
            rows = EDITORS[name]["rows"]
            cells = [spread([s[p] for s in samples]) for p in
                     ("Right", "Down", "hex digit", "PgDn", "PgUp")]
            per_row[name] = med([s["PgDn"] / rows for s in samples])
            lines.append(f"| {name} | " + " | ".join(cells) +
                         f" | {rows} | {spread([s['PgDn'] / rows for s in samples])} |")
        lines.append("")
        if "morvant" in keys:
            m = keys["morvant"]
            move = max(med([s["Right"] for s in m]), med([s["Down"] for s in m]))
            digit = med([s["hex digit"] for s in m])
            pgdn = med([s["PgDn"] for s in m])
            peers = [per_row[n] for n in editors if n != "morvant" and per_row.get(n) is not None]
            goals.append(("at most 35 bytes per cursor move", f"{move:.0f}", verdict(move <= 35)))
            goals.append(("at most 35 bytes per typed digit", f"{digit:.0f}", verdict(digit <= 35)))
            goals.append(("at most 1,300 bytes per PgDn", f"{pgdn:.0f}", verdict(pgdn <= 1300)))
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
                  "fsync/fdatasync calls.", "",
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
        floor = med([s["ms"] for s in start["floor"]["4 KiB"]])
        lines += ["## 3. Start-up", "",
                  "Time from starting the program to the arrival of its first complete screen "
                  "(the text of the screen's last row, which curses draws last: morvant's and "
                  "dhex's key bars, hexedit's status line, bvi's byte line), in milliseconds, "
                  "and the ratio to "
                  "morvant's median in the same run. Sparse files made with truncate. The harness "
                  f"floor, a trivial program that prints one screen and waits, takes "
                  f"{spread([s['ms'] for s in start['floor']['4 KiB']], '{:.1f}')} ms.", "",
                  "| editor | " + " | ".join(SIZES) + " |", "|---|" + "---|" * len(SIZES)]
        morvant_ms = {size: med([s["ms"] for s in start.get("morvant", {}).get(size, [])])
                      for size in SIZES}
        for name in editors:
            cells = []
            for size in SIZES:
                samples = start.get(name, {}).get(size, [])
                cell = spread([s["ms"] for s in samples], "{:.1f}")
                m = med([s["ms"] for s in samples])
                if name != "morvant" and m is not None and morvant_ms.get(size):
                    cell += f", ×{m / morvant_ms[size]:.2f}"
                cells.append(cell)
            lines.append(f"| {name} | " + " | ".join(cells) + " |")
        lines += ["", "Peak memory (VmHWM, read from /proc just before leaving), in MiB:", "",
                  "| editor | " + " | ".join(SIZES) + " |", "|---|" + "---|" * len(SIZES)]
        mib = "{:.2f}"
        lines.append("| floor | " + spread([s["hwm_kib"] / 1024 for s in start["floor"]["4 KiB"]],
                                             mib) + " | | | |")
        for name in editors:
            cells = []
            for size in SIZES:
                samples = start.get(name, {}).get(size, [])
                cells.append(spread([s["hwm_kib"] / 1024 if s["hwm_kib"] else None
                                     for s in samples], mib))
            lines.append(f"| {name} | " + " | ".join(cells) + " |")
        jump = start.get("morvant", {}).get("2 GiB, jump to its last page")
        if jump:
            lines += ["", "morvant, 2 GiB file, F4 and the address 2147483647 (the last page): "
                      f"the new page is complete {spread([s['jump_ms'] for s in jump], '{:.1f}')} ms "
                      "after the Enter; peak memory afterwards "
                      f"{spread([s['hwm_kib'] / 1024 for s in jump], mib)} MiB."]
        lines.append("")
        if "morvant" in start:
            worst = max(v for v in morvant_ms.values() if v is not None)
            peak = max(s["hwm_kib"] for size in start["morvant"] for s in start["morvant"][size]
                       if s["hwm_kib"]) / 1024
            goals += [("start-up within 2 ms of the harness floor at every size",
                       f"worst median {worst:.1f} ms vs floor {floor:.1f} ms",
                       verdict(worst - floor <= 2)),
                      ("peak memory at most 2.5 MiB at every size", f"{peak:.2f} MiB",
                       verdict(peak <= 2.5))]

    if soak:
        growth = float(soak["growth_percent"])
        lines += ["## 4. Soak", "",
                  f"{int(soak['keys']):,} seeded random keys on the scripted console (bench/soak.cpp), "
                  "save prompts answered at random, the invariants of the editor state checked "
                  "before every key.", "",
                  "| keys | editor runs (F10 starts a new one) | prompt answers | saves answered yes | "
                  "VmHWM after 1,000 keys | VmHWM at the end | growth | invariants |",
                  "|---|---|---|---|---|---|---|---|",
                  f"| {int(soak['keys']):,} | {soak['runs']} | {soak['answers']} | "
                  f"{soak['saves_asked']} | {int(soak['hwm_kib_after_1000'])} KiB | "
                  f"{int(soak['hwm_kib_after_all'])} KiB | {growth:.2f} % | all held |", ""]
        goals.append(("soak: peak memory after a million keys within 5 % of after a thousand",
                      f"{growth:.2f} %", verdict(growth <= 5)))

    lines += ["## Goals", "", "| goal | morvant | |", "|---|---|---|"]
    lines += [f"| {g} | {v} | {ok} |" for g, v, ok in goals]
    lines.append("")
    with open(args.out, "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
