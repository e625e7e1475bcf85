#!/usr/bin/env python3
"""Prints the one table of figures from the saved outputs of the benchmark programs.

Usage: figures_table.py <output file>...

A program states each figure on a line "FIGURE|figure|value|reference|ratio|target|met",
where reference is what the value is compared with (measured in the same run), ratio the
value against it, target the goal and met "yes", "NO" or "-" (no target). A line
"NOTE|text" (how a figure was measured) is printed under the table. The table keeps the
programs' order and counts the missed targets. Exits 1 when a program stated no
figure or a malformed one.
"""
import os
import sys

COLUMNS = ("figure", "value", "reference (same run)", "ratio", "target", "met")


def read_figures(path, notes):
    rows = []
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("NOTE|"):
                notes.append(line[len("NOTE|"):].strip())
                continue
            if not line.startswith("FIGURE|"):
                continue
            fields = [field.strip() for field in line.rstrip("\n").split("|")[1:]]
            if len(fields) != len(COLUMNS):
                rows.append((f"malformed figure line in {os.path.basename(path)}", line.strip(), "-", "-", "-", "NO"))
                continue
            rows.append(tuple(fields))
    return rows


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    sections = []
    silent = []
    notes = []
    for path in sys.argv[1:]:
        rows = read_figures(path, notes) if os.path.exists(path) else []
        name = os.path.splitext(os.path.basename(path))[0]
        if rows:
            sections.append((name, rows))
        else:
            silent.append(name)

    all_rows = [row for _, rows in sections for row in rows]
    widths = [max([len(COLUMNS[i])] + [len(row[i]) for row in all_rows]) for i in range(len(COLUMNS))]

    def line(cells):
        return "  ".join(cell.ljust(widths[i]) for i, cell in enumerate(cells)).rstrip()

    rule = "-" * len(line(["-" * w for w in widths]))
    print()
    print("Figures (MB = 10^6 bytes; every reference measured in this run on this machine)")
    print(rule)
    print(line(COLUMNS))
    for name, rows in sections:
        print(rule)
        for row in rows:
            print(line(row))
    print(rule)
    with_target = [row for row in all_rows if row[5] in ("yes", "NO")]
    missed = [row for row in with_target if row[5] == "NO"]
    malformed = [row for row in all_rows if row[0].startswith("malformed figure line")]
    print(f"{len(all_rows)} figures, {len(with_target)} with a target: "
          f"{len(with_target) - len(missed)} met, {len(missed)} missed")
    for note in notes:
        print("note: " + note)
    for name in silent:
        print(f"no figures from {name} (it failed or printed none)")
    if os.path.exists("/proc/loadavg"):
        with open("/proc/loadavg") as f:
            print("load average at the end: " + " ".join(f.read().split()[:3]))
    return 1 if silent or malformed else 0


if __name__ == "__main__":
    sys.exit(main())
