#!/usr/bin/python3
"""Checks what a host program linked with an import library imports from Rivudazu.dll.

    scripts/check-host-imports.py [--any-hint] HOST.exe Rivudazu.dll|Rivudazu.def [NAME ...]

Every import from Rivudazu.dll must be by one of the DLL's exported names (the
decorated stdcall name of the 32-bit DLL, the plain name of the 64-bit one),
and its hint must be that name's index in the DLL's export name table, so
that the loader finds it at the first look (--any-hint: a host linked with a
library from another tool, whose hints are only a starting point of the
loader's search).  Names given after the DLL must be among the imports.  The
kit's .def stands in for a DLL not at hand: the table of a DLL that exports
exactly its names.
"""
import re
import sys

import pefile

DEF_EXPORT = re.compile(r"^(\w+(?:@\d+)?) @\d+$")


def export_name_table(dll_path):
    """The DLL's export names in name-table order."""
    if dll_path.endswith(".def"):
        with open(dll_path) as lines:
            return sorted(m.group(1) for m in map(DEF_EXPORT.match, lines) if m)
    dll = pefile.PE(dll_path)
    directory = dll.DIRECTORY_ENTRY_EXPORT.struct
    names = []
    for index in range(directory.NumberOfNames):
        name_rva = dll.get_dword_at_rva(directory.AddressOfNames + 4 * index)
        names.append(dll.get_string_at_rva(name_rva).decode())
    return names


def main(host_path, dll_path, required, check_hints=True):
    names = export_name_table(dll_path)
    host = pefile.PE(host_path)
    imports = [imp for entry in getattr(host, "DIRECTORY_ENTRY_IMPORT", [])
               if entry.dll.decode().lower() == "rivudazu.dll" for imp in entry.imports]
    found = []
    if not imports:
        found.append("imports nothing from Rivudazu.dll")
    for imp in imports:
        if imp.name is None:
            found.append("imports ordinal %d instead of a name" % imp.ordinal)
            continue
        name = imp.name.decode()
        if name not in names:
            found.append("imports %r, which Rivudazu.dll does not export" % name)
        elif check_hints and imp.hint != names.index(name):
            found.append("%s: hint %d, name table index %d" % (name, imp.hint, names.index(name)))
    imported = {imp.name.decode() for imp in imports if imp.name}
    found += ["does not import %s" % name for name in required if name not in imported]
    for problem in found:
        print("check-host-imports: %s: %s" % (host_path, problem))
    if not found:
        print("check-host-imports: %s: %d imports by name%s" % (
            host_path, len(imports), ", hints right" if check_hints else ""))
    return 1 if found else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    any_hint = args[:1] == ["--any-hint"]
    if any_hint:
        args = args[1:]
    sys.exit(main(args[0], args[1], args[2:], check_hints=not any_hint))
