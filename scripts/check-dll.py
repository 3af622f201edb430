#!/usr/bin/python3
"""Checks a built Rivudazu.dll against the export definition.

    scripts/check-dll.py Rivudazu.dll Rivudazu.def

- the export table holds exactly the decorated names of the definition, each
  at its ordinal, and nothing else (no undecorated twins, no runtime symbols);
- the import table names only DLLs that every Windows has.  The C runtime
  (msvcrt.dll) is not among them: the DLL is linked without its start-up code
  and calls none of its functions;
- the shipped (stripped) DLL stays within its size budget of 26 KiB.
"""
import os
import re
import sys

import pefile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "avicap32.dll"}
SIZE_BUDGET = 26 * 1024
DEF_LINE = re.compile(r"^\s*(_\w+@\d+)\s*=\s*\S+\s*@\s*(\d+)")


def expected_exports(def_path):
    with open(def_path) as lines:
        return sorted((int(m.group(2)), m.group(1)) for m in map(DEF_LINE.match, lines) if m)


def main(dll_path, def_path):
    pe = pefile.PE(dll_path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        print("check-dll: not a 32-bit x86 image")
        return 1
    built = sorted((e.ordinal, (e.name or b"").decode()) for e in pe.DIRECTORY_ENTRY_EXPORT.symbols)
    wanted = expected_exports(def_path)
    status = 0
    if built != wanted:
        status = 1
        for row in sorted(set(wanted) - set(built)):
            print("check-dll: missing  @%d %s" % row)
        for row in sorted(set(built) - set(wanted)):
            print("check-dll: unwanted @%d %s" % row)
    imports = sorted(i.dll.decode().lower() for i in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [name for name in imports if name not in SYSTEM_DLLS]
    if foreign:
        status = 1
        print("check-dll: imports non-system DLLs: " + ", ".join(foreign))
    size = os.path.getsize(dll_path)
    if size > SIZE_BUDGET:
        status = 1
        print("check-dll: %d bytes, over the budget of %d" % (size, SIZE_BUDGET))
    if status == 0:
        print("check-dll: %d exports at their ordinals; imports %s; %d bytes" % (len(built), ", ".join(imports), size))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
