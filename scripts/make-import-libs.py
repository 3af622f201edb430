#!/usr/bin/python3
"""Makes the two import libraries of Rivudazu.dll from its export definition.

    scripts/make-import-libs.py Rivudazu.def OUTDIR

- OUTDIR/libRivudazu.dll.a: the MinGW import library (GNU dlltool);
- OUTDIR/Rivudazu.lib: a short-format import library as MSVC's linker reads
  it (llvm-dlltool).

The DLL exports its functions under their decorated names (_InitKeloVideo@36),
which is also the symbol a C compiler makes for a WINAPI prototype.  Both
tools' defaults would import "InitKeloVideo@36" instead, so each library is
made to import by the full decorated name.
"""
import os
import re
import struct
import subprocess
import sys

DEF_LINE = re.compile(r"^\s*_(\w+@\d+)\s*=\s*\S+\s*@\s*(\d+)")
IMPORT_NAME = 1        # import by the symbol name itself
NAME_TYPE_SHIFT = 2    # Type:2, NameType:3 in the header's last word


def write_import_def(def_path, out_path):
    with open(def_path) as src, open(out_path, "w") as out:
        out.write("LIBRARY Rivudazu.dll\nEXPORTS\n")
        for match in filter(None, map(DEF_LINE.match, src)):
            out.write("%s @%s\n" % match.groups())


def members(data):
    """(offset of member data, size) of every member of an ar archive."""
    pos = 8
    while pos + 60 <= len(data):
        size = int(data[pos + 48:pos + 58].decode().strip())
        yield pos + 60, size
        pos += 60 + size + (size & 1)


def import_by_full_name(lib_path):
    data = bytearray(open(lib_path, "rb").read())
    patched = 0
    for start, size in members(data):
        sig1, sig2 = struct.unpack_from("<HH", data, start)
        if sig1 != 0 or sig2 != 0xFFFF or size < 20:
            continue  # not a short import member
        (kind,) = struct.unpack_from("<H", data, start + 18)
        kind = (kind & ~(0x7 << NAME_TYPE_SHIFT)) | (IMPORT_NAME << NAME_TYPE_SHIFT)
        struct.pack_into("<H", data, start + 18, kind)
        patched += 1
    open(lib_path, "wb").write(bytes(data))
    return patched


def main(def_path, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    import_def = os.path.join(out_dir, "Rivudazu-import.def")
    write_import_def(def_path, import_def)
    mingw_lib = os.path.join(out_dir, "libRivudazu.dll.a")
    msvc_lib = os.path.join(out_dir, "Rivudazu.lib")
    dlltool = os.environ.get("DLLTOOL", "i686-w64-mingw32-dlltool")
    subprocess.run([dlltool, "--add-stdcall-underscore", "-d", import_def, "-D", "Rivudazu.dll",
                    "-l", mingw_lib], check=True)
    subprocess.run(["llvm-dlltool", "-m", "i386", "-d", import_def, "-D", "Rivudazu.dll", "-l", msvc_lib],
                   check=True)
    if import_by_full_name(msvc_lib) == 0:
        sys.exit("make-import-libs: no import members found in " + msvc_lib)
    os.remove(import_def)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
