#!/usr/bin/env python3
"""The closing count of ./test.sh, from what the test runs themselves wrote into one folder.

- <flavour>.xml: the JUnit file of a ctest run (ctest --output-junit), one line per file;
- <flavour>.txt: what a flavour's own script reports (scripts/windows-flavour.sh): ctest's own
  closing lines ("N% tests passed, F tests failed out of T") and the reasons of skipped parts.

Usage: scripts/test-summary.py RESULTS_DIR
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

COUNT_LINE = re.compile(r"\d+% tests passed, (\d+) tests failed out of (\d+)")


def junit_counts(path):
    root = ElementTree.parse(path).getroot()
    suites = [root] if root.tag == "testsuite" else root.iter("testsuite")
    total = failed = skipped = 0
    for suite in suites:
        total += int(suite.get("tests", 0))
        failed += int(suite.get("failures", 0)) + int(suite.get("errors", 0))
        skipped += int(suite.get("skipped", 0)) + int(suite.get("disabled", 0))
    return total, failed, skipped


def main(folder):
    total = failed = 0
    skips = []
    for path in sorted(pathlib.Path(folder).iterdir(), key=lambda p: p.stat().st_mtime):
        if path.suffix == ".xml":
            t, f, s = junit_counts(path)
            note = f", {s} skipped" if s else ""
            print(f"{path.stem}: {t - f} passed, {f} failed{note}")
            total += t
            failed += f
        elif path.suffix == ".txt":
            for line in path.read_text(errors="replace").splitlines():
                m = COUNT_LINE.search(line)
                if m:
                    print(f"{path.stem}: {int(m.group(2)) - int(m.group(1))} passed, {m.group(1)} failed")
                    failed += int(m.group(1))
                    total += int(m.group(2))
                elif re.match(r"^[a-z0-9]+: skipped", line):
                    skips.append(line)
    print(f"Summary: {total - failed} passed, {failed} failed")
    if skips:
        print("Skipped:" + "".join("\n  " + s for s in skips))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
