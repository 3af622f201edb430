#!/usr/bin/python3
"""Makes the kit's export definition and the two import libraries of Rivudazu.dll.

    scripts/make-import-libs.py Rivudazu.def OUTDIR

- OUTDIR/Rivudazu.def: the exports as a host sees them, each decorated name
  (_InitKeloVideo@36) with its ordinal; the two commands below regenerate
  working import libraries from it, and the kit documents them;
- OUTDIR/libRivudazu.dll.a: the MinGW import library
  (i686-w64-mingw32-dlltool --no-leading-underscore -d Rivudazu.def ...);
- OUTDIR/Rivudazu.lib: a short-format import library as MSVC-style linkers
  read it (lld-link /machine:x86 /def:Rivudazu.def ...).

Both import by the full decorated name, which is also the symbol a C compiler
makes for a WINAPI prototype.  The tools write each import's ordinal as its
hint; the hint is meant to be the name's index in the DLL's export name table,
so both libraries get that index instead.  The tools run inside OUTDIR with
relative names, so no build path ends up in a library.
"""
import os
import re
import struct
import subprocess
import sys

DEF_LINE = re.compile(r"^\s*(_\w+@\d+)\s*=\s*\S+\s*@\s*(\d+)")
KIT_DEF_HEADER = """\
; Exports of Rivudazu.dll: each decorated name exactly as the DLL exports it,
; with its ordinal.  The kit's import libraries are made from this file with
;   i686-w64-mingw32-dlltool --no-leading-underscore -d Rivudazu.def -D Rivudazu.dll -l libRivudazu.dll.a
;   lld-link /machine:x86 /def:Rivudazu.def /out:Rivudazu.lib
LIBRARY Rivudazu.dll
EXPORTS
"""


def read_exports(def_path):
    """(decorated name, ordinal) of every export, in ordinal order."""
    with open(def_path) as lines:
        rows = [(m.group(1), int(m.group(2))) for m in map(DEF_LINE.match, lines) if m]
    return sorted(rows, key=lambda row: row[1])


def write_kit_def(exports, out_path):
    with open(out_path, "w") as out:
        out.write(KIT_DEF_HEADER)
        for name, ordinal in exports:
            out.write("%s @%d\n" % (name, ordinal))


def members(data):
    """(offset of member data, size) of every member of an ar archive."""
    pos = 8
    while pos + 60 <= len(data):
        size = int(data[pos + 48:pos + 58].decode().strip())
        yield pos + 60, size
        pos += 60 + size + (size & 1)


def short_import_hint(data, start, size):
    """Offset of the hint and the imported name of a short import member, or None."""
    sig1, sig2 = struct.unpack_from("<HH", data, start)
    if sig1 != 0 or sig2 != 0xFFFF or size < 20:
        return None
    name = bytes(data[start + 20:start + size]).split(b"\0")[0]
    return start + 16, name


def object_import_hint(data, start, size):
    """Offset of the hint and the name in the .idata$6 section of a COFF member, or None."""
    if size < 20:
        return None
    sections, = struct.unpack_from("<H", data, start + 2)
    optional_size, = struct.unpack_from("<H", data, start + 16)
    table = start + 20 + optional_size
    for index in range(sections):
        header = table + 40 * index
        if header + 40 > start + size:
            return None
        if bytes(data[header:header + 8]) == b".idata$6":
            raw_size, raw_pointer = struct.unpack_from("<II", data, header + 16)
            hint_at = start + raw_pointer
            name = bytes(data[hint_at + 2:hint_at + raw_size]).split(b"\0")[0]
            return hint_at, name
    return None


def set_hints(lib_path, name_index):
    """Writes each imported name's index in the export name table as its hint."""
    data = bytearray(open(lib_path, "rb").read())
    patched = set()
    for start, size in members(data):
        found = short_import_hint(data, start, size) or object_import_hint(data, start, size)
        if found and found[1] in name_index:
            struct.pack_into("<H", data, found[0], name_index[found[1]])
            patched.add(found[1])
    if patched != set(name_index):
        sys.exit("make-import-libs: %s: no import of %s" % (lib_path, ", ".join(
            sorted(n.decode() for n in set(name_index) - patched))))
    open(lib_path, "wb").write(bytes(data))


def main(def_path, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    exports = read_exports(def_path)
    write_kit_def(exports, os.path.join(out_dir, "Rivudazu.def"))
    # The export name table is sorted by name, byte for byte.
    name_index = {name.encode(): index for index, name in enumerate(sorted(n for n, _ in exports))}
    dlltool = os.environ.get("DLLTOOL", "i686-w64-mingw32-dlltool")
    subprocess.run([dlltool, "--no-leading-underscore", "-d", "Rivudazu.def", "-D", "Rivudazu.dll",
                    "-l", "libRivudazu.dll.a"], check=True, cwd=out_dir)
    subprocess.run(["lld-link", "/machine:x86", "/def:Rivudazu.def", "/out:Rivudazu.lib"],
                   check=True, cwd=out_dir)
    for lib in ("libRivudazu.dll.a", "Rivudazu.lib"):
        set_hints(os.path.join(out_dir, lib), name_index)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
