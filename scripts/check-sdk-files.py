#!/usr/bin/python3
"""Checks the kit's list of its files against an installed kit.

    scripts/check-sdk-files.py KIT_DIR

The list is the table between the sdk-files markers of KIT_DIR/docs/README.md:
each path in backticks in its first column is a file of the kit, or, ending
in "/", a folder whose whole tree it stands for.  Every file of the kit must
be listed, and every listed path must be there.  README.txt's list of the
kit's folders (its lines "  NAME/") must name folders that are there.
Exits 1, naming what differs.
"""
import os
import re
import sys

BEGIN = re.compile(r"^<!-- sdk-files\b.*-->$")
END = "<!-- end sdk-files -->"


def listed_paths(readme):
    lines, inside = [], False
    for line in open(readme, encoding="utf-8"):
        line = line.rstrip("\n")
        if BEGIN.match(line):
            inside = True
        elif line == END:
            break
        elif inside and line.startswith("| `"):
            first_column = line.split("|")[1]
            lines += re.findall(r"`([^`]+)`", first_column)
    return lines


def kit_files(kit):
    files = []
    for directory, _, names in os.walk(kit):
        for name in names:
            files.append(os.path.relpath(os.path.join(directory, name), kit).replace(os.sep, "/"))
    return sorted(files)


def main(args):
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    kit = args[0]
    listed = listed_paths(os.path.join(kit, "docs", "README.md"))
    if not listed:
        print("check-sdk-files: docs/README.md has no list of the kit's files")
        return 1
    files = kit_files(kit)
    problems = []
    for path in listed:
        if path.endswith("/"):
            if not any(f.startswith(path) for f in files):
                problems.append("listed but not in the kit: the folder %s" % path)
        elif path not in files:
            problems.append("listed but not in the kit: %s" % path)
    for f in files:
        if not any(f == p or (p.endswith("/") and f.startswith(p)) for p in listed):
            problems.append("in the kit but not listed in docs/README.md: %s" % f)
    for folder in re.findall(r"^  ([\w.-]+/)\s", open(os.path.join(kit, "README.txt")).read(), re.M):
        if not os.path.isdir(os.path.join(kit, folder)):
            problems.append("README.txt names the folder %s, which the kit has not got" % folder)
    for problem in problems:
        print("check-sdk-files: " + problem)
    if not problems:
        print("check-sdk-files: the %d files of the kit are the ones docs/README.md lists" % len(files))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
