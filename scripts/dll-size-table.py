#!/usr/bin/python3
"""The size table of Rivudazu.dll: a stripped copy, per section, and its imports.

    scripts/dll-size-table.py Rivudazu.dll STRIP [--budget BYTES]

Strips a copy with STRIP (i686-w64-mingw32-strip), prints each section's
size in the file and in memory, the file's size beside the budget (24 KiB
unless given) and the imported functions per DLL.  Prints "over budget:"
when the stripped file is larger.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import pefile


def main(argv):
    dll, strip = argv[1], argv[2]
    budget = int(argv[argv.index("--budget") + 1]) if "--budget" in argv else 24 * 1024
    with tempfile.TemporaryDirectory() as work:
        stripped = os.path.join(work, "Rivudazu.dll")
        shutil.copy(dll, stripped)
        subprocess.run([strip, stripped], check=True)
        size = os.path.getsize(stripped)
        pe = pefile.PE(stripped)
        print("\nRivudazu.dll, stripped (budget %d bytes)" % budget)
        print("%-10s %10s %10s" % ("section", "in file", "in memory"))
        for section in pe.sections:
            name = section.Name.rstrip(b"\0").decode()
            print("%-10s %10d %10d" % (name, section.SizeOfRawData, section.Misc_VirtualSize))
        print("%-10s %10d%s" % ("file", size, "  OVER" if size > budget else ""))
        for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
            names = sorted((i.name or b"?").decode() for i in entry.imports)
            print("imports %s: %s" % (entry.dll.decode(), ", ".join(names)))
        if size > budget:
            print("over budget: Rivudazu.dll stripped is %d bytes" % size)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
