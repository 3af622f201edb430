#!/usr/bin/python3
"""Makes the kit's export definition and the two import libraries of one Rivudazu.dll.

    scripts/make-import-libs.py x86 Rivudazu.def OUTDIR
    scripts/make-import-libs.py x64 generated/Rivudazu-x64.def OUTDIR

x86 is the 32-bit library, whose exports carry decorated stdcall names
(_InitKeloVideo@36); x64 the 64-bit bridge, whose exports carry the plain
names (InitKeloVideo), from the plain definition the build generates from
Rivudazu.def.  Each gets, in its own OUTDIR:
- Rivudazu.def: the exports as a host sees them, each name with its ordinal;
  the two commands in its header regenerate working import libraries from
  it, and the kit documents them;
- libRivudazu.dll.a: the MinGW import library (dlltool);
- Rivudazu.lib: a short-format import library as MSVC-style linkers read it
  (lld-link /def).

Both import by the export's name, which is also the symbol a C compiler makes
for a WINAPI prototype on that machine.  The tools write each import's
ordinal as its hint; the hint is meant to be the name's index in the DLL's
export name table, so both libraries get that index instead.  The tools run
inside OUTDIR with relative names, so no build path ends up in a library.
"""
import os
import re
import struct
import subprocess
import sys

DEF_LINE = re.compile(r"^\s*(_?\w+(?:@\d+)?)\s*(?:=\s*\S+\s*)?@\s*(\d+)\s*$")
# What each machine's names look like, and the tools that make its libraries.
MACHINES = {
    "x86": {
        "name": re.compile(r"_\w+@\d+$"),
        "what": "Rivudazu.dll: each decorated name exactly as the DLL exports it",
        "dlltool": ["i686-w64-mingw32-dlltool", "--no-leading-underscore"],
    },
    "x64": {
        "name": re.compile(r"[A-Za-z]\w*$"),
        "what": "the 64-bit Rivudazu.dll: each function of the 32-bit DLL under its plain name",
        "dlltool": ["x86_64-w64-mingw32-dlltool"],
    },
}
DLLTOOL_ARGS = ["-d", "Rivudazu.def", "-D", "Rivudazu.dll", "-l", "libRivudazu.dll.a"]


def lld_link_args(machine):
    return ["lld-link", "/machine:" + machine, "/def:Rivudazu.def", "/out:Rivudazu.lib"]


def read_exports(def_path, machine):
    """(name, ordinal) of every export, in ordinal order; each name must be of the machine's kind."""
    with open(def_path) as lines:
        rows = [(m.group(1), int(m.group(2))) for m in map(DEF_LINE.match, lines) if m]
    wrong = [name for name, _ in rows if not MACHINES[machine]["name"].match(name)]
    if not rows or wrong:
        sys.exit("make-import-libs: %s: %s" % (def_path, "no exports" if not rows else
                                               "not %s names: %s" % (machine, ", ".join(wrong))))
    return sorted(rows, key=lambda row: row[1])


def write_kit_def(exports, machine, out_path):
    tools = [MACHINES[machine]["dlltool"] + DLLTOOL_ARGS, lld_link_args(machine)]
    with open(out_path, "w") as out:
        out.write("; Exports of %s,\n" % MACHINES[machine]["what"])
        out.write("; with its ordinal.  The kit's import libraries are made from this file with\n")
        out.writelines(";   %s\n" % " ".join(tool) for tool in tools)
        out.write("LIBRARY Rivudazu.dll\nEXPORTS\n")
        out.writelines("%s @%d\n" % row for row in exports)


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


def main(machine, def_path, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    exports = read_exports(def_path, machine)
    write_kit_def(exports, machine, os.path.join(out_dir, "Rivudazu.def"))
    # The export name table is sorted by name, byte for byte.
    name_index = {name.encode(): index for index, name in enumerate(sorted(n for n, _ in exports))}
    subprocess.run(MACHINES[machine]["dlltool"] + DLLTOOL_ARGS, check=True, cwd=out_dir)
    subprocess.run(lld_link_args(machine), check=True, cwd=out_dir)
    for lib in ("libRivudazu.dll.a", "Rivudazu.lib"):
        set_hints(os.path.join(out_dir, lib), name_index)


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in MACHINES:
        sys.exit("usage: make-import-libs.py x86|x64 DEF OUTDIR")
    main(*sys.argv[1:])
