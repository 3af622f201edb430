#!/usr/bin/python3
"""Checks the Rivudazu.dll of an SDK as a host developer receives it.

    scripts/check-kit-dll.py KIT_DIR VERSION

- the version resource gives VERSION as file and product version, in the fixed
  part and in the string table, with the usual strings;
- the DLL carries no symbol table and no debug sections;
- its debug link names bin/x86/Rivudazu.dll.debug with that file's CRC;
- that debug file maps the address of every export to that function in one
  of our own source files (core/, video/, tuner/), at a line.
"""
import os
import re
import subprocess
import sys
import zlib

import pefile

ADDR2LINE = os.environ.get("ADDR2LINE", "i686-w64-mingw32-addr2line")
OUR_SOURCE = re.compile(r"/(core|video|tuner)/\w+\.cpp:[1-9]\d*")
WANTED_STRINGS = {
    "FileDescription": None, "CompanyName": None, "LegalCopyright": None,
    "OriginalFilename": "Rivudazu.dll", "InternalName": "Rivudazu", "ProductName": "Rivudazu",
}


def problems_of_version(pe, version):
    major, minor, patch = (int(part) for part in version.split("."))
    packed = ((major << 16) | minor, patch << 16)
    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        return ["no version resource"]
    fixed = pe.VS_FIXEDFILEINFO[0]
    found = []
    if (fixed.FileVersionMS, fixed.FileVersionLS) != packed:
        found.append("fixed file version %08X.%08X" % (fixed.FileVersionMS, fixed.FileVersionLS))
    if (fixed.ProductVersionMS, fixed.ProductVersionLS) != packed:
        found.append("fixed product version %08X.%08X" % (fixed.ProductVersionMS, fixed.ProductVersionLS))
    strings = {}
    for info in getattr(pe, "FileInfo", [[]])[0]:
        for table in getattr(info, "StringTable", []):
            strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    wanted = dict(WANTED_STRINGS, FileVersion=version, ProductVersion=version)
    for key, value in sorted(wanted.items()):
        if not strings.get(key):
            found.append("string %s missing" % key)
        elif value is not None and strings[key] != value:
            found.append("string %s is %r, not %r" % (key, strings[key], value))
    return found


def section_name(pe, section):
    """A section's name; long names ("/4") are offsets into the COFF string table."""
    name = section.Name.rstrip(b"\0").decode(errors="replace")
    if name.startswith("/") and name[1:].isdigit():
        strings = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
        start = strings + int(name[1:])
        name = pe.__data__[start:pe.__data__.find(b"\0", start)].decode(errors="replace")
    return name


def problems_of_symbols(pe):
    found = []
    # A string table may stay behind for long section names; symbols may not.
    if pe.FILE_HEADER.NumberOfSymbols:
        found.append("%d COFF symbols" % pe.FILE_HEADER.NumberOfSymbols)
    found += ["debug section %s" % section_name(pe, s) for s in pe.sections
              if section_name(pe, s).startswith(".debug")]
    return found


def debug_link(pe):
    for section in pe.sections:
        if section_name(pe, section) == ".gnu_debuglink":
            data = section.get_data()
            name = data.split(b"\0")[0].decode()
            crc_at = (len(name) + 1 + 3) & ~3
            return name, int.from_bytes(data[crc_at:crc_at + 4], "little")
    return None


def problems_of_debug_file(pe, dll_dir):
    link = debug_link(pe)
    if link is None:
        return ["no debug link"]
    name, crc = link
    debug_path = os.path.join(dll_dir, name)
    if name != "Rivudazu.dll.debug" or not os.path.isfile(debug_path):
        return ["debug link names %r, not a Rivudazu.dll.debug beside the DLL" % name]
    found = []
    if zlib.crc32(open(debug_path, "rb").read()) != crc:
        found.append("debug link CRC does not match %s" % name)
    exports = [e for e in pe.DIRECTORY_ENTRY_EXPORT.symbols if e.name]
    addresses = ["0x%x" % (pe.OPTIONAL_HEADER.ImageBase + e.address) for e in exports]
    # -a starts each address's answer; -i adds the functions inlined there,
    # innermost first, each as a function line and a file:line line.
    answer = subprocess.run([ADDR2LINE, "-a", "-f", "-i", "-e", debug_path] + addresses, check=True,
                            capture_output=True, text=True).stdout
    groups = [group.splitlines()[1:] for group in re.split(r"^(?=0x[0-9a-f]+$)", answer, flags=re.M) if group]
    for export, group in zip(exports, groups):
        name = export.name.decode()
        places = dict(zip(group[0::2], group[1::2]))  # function -> file:line
        if not OUR_SOURCE.search(places.get(name[1:], "")):
            found.append("%s resolves to %s, not to its own source" % (name, places))
    if len(groups) != len(exports) or not exports:
        found.append("addr2line answered for %d addresses of %d exports" % (len(groups), len(exports)))
    return found


def main(kit_dir, version):
    dll_dir = os.path.join(kit_dir, "bin", "x86")
    pe = pefile.PE(os.path.join(dll_dir, "Rivudazu.dll"))
    found = problems_of_version(pe, version) + problems_of_symbols(pe) + problems_of_debug_file(pe, dll_dir)
    for problem in found:
        print("check-kit-dll: " + problem)
    if not found:
        print("check-kit-dll: version %s, no symbols, every export mapped to its source line" % version)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
