#!/usr/bin/env python3
"""Sums up one ctest run from its JUnit file for ./run-tests: one line when every test passed,
each skipped test with its reason, and every failed test's whole output under its name.

Usage: scripts/test-summary.py TITLE JUNIT_FILE CTEST_STATUS CTEST_LOG SECONDS COUNTS_FILE
Exits 0 when the run passed, 1 when it did not (ctest's own output is shown when the JUnit
file does not tell why); adds "passed failed skipped" as one line to COUNTS_FILE.
"""
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(output):
    """What a skipped test said of why: the message of GoogleTest's GTEST_SKIP(), else the last
    line the test printed."""
    lines = [line.rstrip() for line in output.splitlines()]
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            reason = []
            for text in lines[i + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                reason.append(text)
            if any(reason):
                return " ".join(text for text in reason if text)
    said = [line for line in lines if line]
    return said[-1] if said else "it gave no reason"


def main():
    title, junit, status, log, seconds, counts_file = sys.argv[1:7]
    status = int(status)
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError):
        cases = None
    passed, skipped, failed = [], [], []
    for case in cases or []:
        name = case.get("name")
        output = case.findtext("system-out") or ""
        if case.get("status") == "run":
            passed.append(name)
        elif case.find("failure") is not None or case.get("status") == "fail":
            failure = case.find("failure")
            why = failure.get("message", "") if failure is not None else ""
            failed.append((name, why, output))
        else:
            skipped.append((name, skip_reason(output)))

    counts = f"{len(passed)} passed, {len(failed)} failed"
    if skipped:
        counts += f", {len(skipped)} skipped"
    with open(counts_file, "a") as out:
        out.write(f"{len(passed)} {len(failed)} {len(skipped)}\n")
    if cases is None or (status != 0 and not failed) or not passed + failed:
        # No JUnit file, or one that does not say what went wrong: ctest's own words.
        with open(log, errors="replace") as text:
            sys.stdout.write(text.read())
        print(f"{title}: ctest ended with status {status} ({counts} in its report)")
        return 1
    if not failed:
        print(f"{title}: {counts} ({seconds} s)")
    for name, why in skipped:
        print(f"  skipped {name}: {why}")
    for name, why, output in failed:
        print(f"---- {name} failed" + (f" ({why})" if why else "") + ":")
        sys.stdout.write(output if output.endswith("\n") or not output else output + "\n")
    if failed:
        print(f"{title}: {counts}: " + ", ".join(name for name, _, _ in failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
