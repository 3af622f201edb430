#!/usr/bin/python3
"""The exact instruction-count table of the exports, on the simulated platform.

    scripts/instruction-budget.py DRIVER BUDGETS [--table-only | --propose]

Runs DRIVER (build/sim/bench/instruction_counts) under callgrind, which dumps
one profile per export call and per floor call (see bench/export_cases.h).
For each row it prints:
  own    instructions executed in the library itself (Rivudazu.so), the
         platform's and the test devices' excluded;
  total  all instructions of the export call;
  floor  all instructions of the floor call: the platform calls alone;
  ratio  total / floor.
Each line of BUDGETS is "OWN RATIO ROW": the most own instructions the row
may take, and the highest ratio to its floor ("-": none, for a row without a
floor; both "-" for a reference row that is no export and only reported).  Fails (exit 1) when a row exceeds either,
or when a row has no budget or a budget no row.  The counts are exact and
repeat from run to run: no timing is involved.  With --table-only it prints
the table and does not judge; --propose prints a BUDGETS file for the
measured counts (a tenth and four instructions of room each).
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

# The sim loads each library from a fresh copy of its file (sim-module-PID-*.so);
# the plug-ins of the test devices are no files, so the copy is the library.
LIBRARY_OBJECT = re.compile(r"/(Rivudazu\.so|sim-module-[^/]*\.so)$")
TRIGGER = re.compile(r"^desc: Trigger: Client Request: (export|floor) (.*)$")


def read_profile(path):
    """(kind, row, own, total) of one callgrind dump."""
    kind = row = None
    own = total = 0
    in_library = False
    skip_call_cost = False
    with open(path) as lines:
        for line in lines:
            line = line.rstrip("\n")
            match = TRIGGER.match(line)
            if match:
                kind, row = match.group(1), match.group(2)
            elif line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
            elif line.startswith("ob="):
                in_library = bool(LIBRARY_OBJECT.search(line[3:]))
            elif line.startswith("calls="):
                skip_call_cost = True  # the next cost line is the callee's, inclusive
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                if skip_call_cost:
                    skip_call_cost = False
                elif in_library:
                    own += int(line.split()[1])
    return kind, row, own, total


def measure(driver):
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "callgrind.out")
        run = subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--compress-strings=no",
                              "--compress-pos=no", "--callgrind-out-file=" + out, driver],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stderr)
            raise SystemExit("instruction-budget: %s failed under callgrind" % driver)
        rows = {}
        order = []
        for path in glob.glob(out + "*"):
            kind, row, own, total = read_profile(path)
            if kind is None:
                continue
            if row not in rows:
                rows[row] = {}
            rows[row][kind] = (own, total)
        # In the order the driver ran them (the dump number).
        for path in sorted(glob.glob(out + "*"), key=lambda p: int(re.sub(r"\D", "", p[len(out):]) or 0)):
            kind, row, _, _ = read_profile(path)
            if kind == "export" and row not in order:
                order.append(row)
        return rows, order


def read_budgets(path):
    budgets = {}
    with open(path) as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if line:
                own, ratio, row = line.split(None, 2)
                budgets[row] = (None if own == "-" else int(own), None if ratio == "-" else float(ratio))
    return budgets


def propose(rows, order):
    print("# own-instruction budget, ratio budget, row (scripts/instruction-budget.py)")
    for row in order:
        own = rows[row]["export"][0]
        if row.startswith("capture message guard"):
            print("- - %s" % row)
            continue
        print("%d %s %s" % (own + own // 10 + 4, "1.10" if "floor" in rows[row] else "-", row))


def main(argv):
    driver, budgets_path = argv[1], argv[2]
    judge = "--table-only" not in argv
    rows, order = measure(driver)
    if "--propose" in argv:
        propose(rows, order)
        return 0
    budgets = read_budgets(budgets_path)
    failures = []
    print("%-58s %7s %7s %9s %9s %6s" % ("export [set-up]", "own", "budget", "total", "floor", "ratio"))
    for row in order:
        own, total = rows[row]["export"]
        floor = rows[row].get("floor", (0, 0))[1]
        ratio = "%6.3f" % (total / floor) if floor else "     -"
        reference = budgets.get(row) == (None, None)
        own_budget, ratio_budget = budgets.get(row, (None, None))
        mark = ""
        if reference:
            mark = "  (reference)"
        elif own_budget is None:
            failures.append("%s: no budget" % row)
            mark = "  NO BUDGET"
        elif own > own_budget:
            failures.append("%s: %d own instructions, budget %d" % (row, own, own_budget))
            mark = "  OVER BUDGET"
        if ratio_budget is not None and floor and total / floor > ratio_budget:
            failures.append("%s: ratio %.3f to its floor, budget %.2f" % (row, total / floor, ratio_budget))
            mark = "  OVER BUDGET"
        print("%-58s %7d %7s %9d %9s %s%s" % (row, own, own_budget if own_budget is not None else "-", total,
                                             floor or "-", ratio, mark))
    for row in sorted(set(budgets) - set(rows)):
        failures.append("%s: budgeted but not measured" % row)
    if not judge:
        return 0
    for failure in failures:
        print("over budget: " + failure)
    print("instruction-budget: %d rows, %d over budget or unmatched" % (len(order), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
