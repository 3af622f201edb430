#!/usr/bin/python3
"""Checks a built RivudazuTestDevices.dll against its export definition and header.

    scripts/check-testdevices-dll.py RivudazuTestDevices.dll RivudazuTestDevices.def rivudazu_testdevices.h

- a 32-bit x86 image;
- the export table holds exactly the names the definition exports, by plain
  name (no decorated twins, no C++ or runtime symbols);
- the definition exports exactly the header's functions;
- the import table names only DLLs that every Windows has: the C and C++
  runtime of the compiler are linked in, not imported.
"""
import re
import sys

import pefile

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll"}
HEADER_FUNCTION = re.compile(r"^RTD_API\s[^;(]*\bRTD_CALL\s+(\w+)\s*\(", re.MULTILINE)
DEF_EXPORT = re.compile(r"^\s*(\w+)\s*(?:;.*)?$")


def read_def(def_path):
    """The names the definition exports, in their order."""
    exported, in_exports = [], False
    with open(def_path) as lines:
        for line in lines:
            if line.strip() == "EXPORTS":
                in_exports = True
            elif in_exports and DEF_EXPORT.match(line):
                exported.append(DEF_EXPORT.match(line).group(1))
    return exported


def main(dll_path, def_path, header_path):
    status = 0

    def fail(text):
        nonlocal status
        status = 1
        print("check-testdevices-dll: " + text)

    exported = read_def(def_path)
    with open(header_path) as header:
        functions = HEADER_FUNCTION.findall(header.read())
    for name in sorted({n for n in exported if exported.count(n) > 1}):
        fail("%s listed twice in the definition" % name)
    for name in sorted(set(functions) - set(exported)):
        fail("the header's %s is not exported by the definition" % name)
    for name in sorted(set(exported) - set(functions)):
        fail("the definition lists %s, which the header does not declare" % name)

    pe = pefile.PE(dll_path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        fail("not a 32-bit x86 image")
    built = sorted((e.name or b"").decode() for e in pe.DIRECTORY_ENTRY_EXPORT.symbols)
    for name in sorted(set(exported) - set(built)):
        fail("missing  %s" % name)
    for name in sorted(set(built) - set(exported)):
        fail("unwanted %s" % (name or "(export by ordinal only)"))
    imports = sorted(i.dll.decode().lower() for i in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    foreign = [name for name in imports if name not in SYSTEM_DLLS]
    if foreign:
        fail("imports non-system DLLs: " + ", ".join(foreign))
    if status == 0:
        print("check-testdevices-dll: %d exports by name, the header's functions; imports %s"
              % (len(built), ", ".join(imports)))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
