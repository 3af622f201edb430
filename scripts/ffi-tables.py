#!/usr/bin/python3
"""The generated parts of docs/other-languages.md, made from the headers.

    scripts/ffi-tables.py [--write] DOC.md INCLUDE_DIR

Between the page's markers it keeps, made from include/rivudazu.h and
include/rivudazu_testdevices.h:
  exports   each export's decorated name and its Python ctypes declaration
            (result type, argument types);
  layouts   each public struct of the headers as a 32-bit (i686) compiler
            lays it out: every field's offset and size, the padding, the
            struct's size and alignment, and its ctypes declaration.
The layouts are clang's own (-fdump-record-layouts for i686-w64-windows-gnu).
Without --write the page must hold exactly what would be written, and the
layouts must hold for every compiler family a host builds with: static
asserts of every offset and size compiled by mingw-w64 GCC and by clang-cl
(the MSVC layout), and the ctypes declarations, laid out by this Python's
ctypes with 32-bit stand-ins for the pointer-sized types, must give the same
offsets and sizes.  Exits 1, saying what differs.
"""
import ctypes
import os
import re
import subprocess
import sys
import tempfile

HEADERS = ["rivudazu.h", "rivudazu_testdevices.h"]
TARGET = "i686-w64-windows-gnu"

# Sizes of the field types the headers use, on 32-bit Windows; the static
# asserts check each one with sizeof.
TYPE_SIZES = {"int": 4, "DWORD": 4, "LONG": 4, "WORD": 2, "UINT": 4, "WPARAM": 4, "LPARAM": 4, "HWND": 4,
              "char": 1}
CTYPES = {"int": "ctypes.c_int", "DWORD": "DWORD", "LONG": "LONG", "WORD": "WORD", "UINT": "UINT",
          "WPARAM": "WPARAM", "LPARAM": "LPARAM", "HWND": "HWND", "char": "ctypes.c_char",
          "BOOL": "BOOL", "void": "None"}


def fail(message):
    print("ffi-tables: " + message)
    sys.exit(1)


# ---------------------------------------------------------------- exports

PROTOTYPE = re.compile(r"\b(\w+) WINAPI (\w+)\(([^)]*)\);")
# The 32-bit DLL's names, decorated (the header's _WIN64 branch has the plain ones).
PROC_NAME = re.compile(r'^#define RIVUDAZU_PROC_(\w+)\s+"(_[^"]+)"', re.M)


def c_type_of(parameter):
    """('LONG', pointer?) of one parameter such as 'LONG *inSync'."""
    words = parameter.replace("*", " * ").split()
    pointer = "*" in words
    base = words[0]
    return base, pointer


def ctypes_of(base, pointer):
    # A host passes a pointer argument as a ctypes.byref(LONG()) or None.
    if base == "RIVUDAZU_RESULT":
        base = "DWORD"
    name = CTYPES.get(base)
    if name is None:
        fail("no ctypes type for %s: add it to CTYPES" % base)
    return "ctypes.POINTER(%s)" % name if pointer else name


def exports(include):
    text = open(os.path.join(include, "rivudazu.h")).read()
    flat = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    flat = re.sub(r"\s+", " ", flat)  # prototypes that run over two lines
    decorated = dict(PROC_NAME.findall(text))
    rows = []
    for result, name, parameters in PROTOTYPE.findall(flat):
        arguments = [] if parameters.strip() == "void" else [c_type_of(p) for p in parameters.split(",")]
        expected = "_%s@%d" % (name, 4 * len(arguments))
        if decorated.get(name) != expected:
            fail("%s: RIVUDAZU_PROC_%s is %s, its prototype makes it %s" % (name, name, decorated.get(name), expected))
        rows.append((name, expected, result, [b + (" *" if p else "") for b, p in arguments],
                     ctypes_of(result, False), [ctypes_of(*a) for a in arguments]))
    if len(rows) != len(decorated):
        fail("%d prototypes read, %d RIVUDAZU_PROC_ names" % (len(rows), len(decorated)))
    return rows


def render_exports(rows):
    lines = ["| Export | Decorated name | Result | Arguments |", "|---|---|---|---|"]
    for name, decorated, result, c_arguments, _, _ in rows:
        lines.append("| `%s` | `%s` | `%s` | %s |" % (name, decorated, result,
                                                   ", ".join("`%s`" % a for a in c_arguments) or "none"))
    lines += ["", "```python", "# name: (decorated name, restype, argtypes)", "EXPORTS = {"]
    for name, decorated, _, _, restype, arguments in rows:
        lines.append('    "%s": ("%s", %s, [%s]),' % (name, decorated, restype, ", ".join(arguments)))
    lines += ["}", "```"]
    return lines


# ---------------------------------------------------------------- layouts

STRUCT = re.compile(r"^typedef struct (\w+) \{", re.M)
FIELD = re.compile(r"^\s+(\d+) \|   (\w+)(?:\[(\d+)\])? (\w+)$")
END = re.compile(r"^\s+\| \[sizeof=(\d+), align=(\d+)\]$")


def struct_names(include):
    names = []
    for header in HEADERS:
        names += [(header, name) for name in STRUCT.findall(open(os.path.join(include, header)).read())]
    return names


def layouts(include, names):
    """{struct: (size, align, [(offset, type, count, field)])}, from clang."""
    source = "".join("#include <%s>\n" % h for h in HEADERS)
    source += "".join("int size_of_%s = sizeof(struct %s);\n" % (n, n) for _, n in names)
    run = subprocess.run(["clang", "--target=" + TARGET, "-fsyntax-only", "-Xclang", "-fdump-record-layouts",
                          "-I", include, "-x", "c", "-"], input=source, capture_output=True, text=True)
    if run.returncode != 0:
        fail("clang could not lay the structs out:\n" + run.stderr)
    wanted = {n for _, n in names}
    found, current = {}, None
    for line in run.stdout.splitlines():
        header = re.match(r"^\s+0 \| struct (\w+)$", line)
        if header:
            current = header.group(1) if header.group(1) in wanted and header.group(1) not in found else None
            fields = []
            continue
        if current is None:
            continue
        field = FIELD.match(line)
        if field:
            offset, type_name, count, name = field.groups()
            if type_name not in TYPE_SIZES:
                fail("%s.%s: no size for type %s: add it to TYPE_SIZES" % (current, name, type_name))
            fields.append((int(offset), type_name, int(count) if count else 0, name))
            continue
        end = END.match(line)
        if end:
            found[current] = (int(end.group(1)), int(end.group(2)), fields)
            current = None
        elif line.strip():
            fail("%s: a field clang lays out in a way this script does not read: %r" % (current, line))
    missing = wanted - set(found)
    if missing:
        fail("clang laid out none of " + ", ".join(sorted(missing)))
    return found


def field_size(type_name, count):
    return TYPE_SIZES[type_name] * (count or 1)


def c_type(type_name, count):
    return "%s[%d]" % (type_name, count) if count else type_name


def render_layouts(names, found):
    lines = []
    for header, name in names:
        size, align, fields = found[name]
        lines += ["", "`%s` (`%s`): %d bytes, aligned to %d." % (name, header, size, align), "",
                  "| Offset | Size | Field | C type |", "|---|---|---|---|"]
        at = 0
        for offset, type_name, count, field in fields + [(size, None, 0, None)]:
            if offset > at:
                lines.append("| %d | %d | *(padding)* | |" % (at, offset - at))
            if type_name is None:
                break
            lines.append("| %d | %d | `%s` | `%s` |" % (offset, field_size(type_name, count), field,
                                                       c_type(type_name, count)))
            at = offset + field_size(type_name, count)
    if not names:
        return lines
    lines += ["", "```python", "# the kit's structs for ctypes (from ctypes.wintypes import DWORD, LONG, WORD, UINT,",
              "# WPARAM, LPARAM, HWND); ctypes adds the padding as the compiler does"]
    for _, name in names:
        lines.append("class %s(ctypes.Structure):" % name)
        lines.append("    _fields_ = [")
        for _, type_name, count, field in found[name][2]:
            kind = CTYPES[type_name] + (" * %d" % count if count else "")
            lines.append('        ("%s", %s),' % (field, kind))
        lines.append("    ]")
    lines.append("```")
    return lines


# ---------------------------------------------------------------- checks

def static_asserts(names, found):
    lines = ["#include <stddef.h>"] + ["#include <%s>" % h for h in HEADERS]
    lines.append("#define CHECK(what, value) typedef char check_##what[(value) ? 1 : -1];")
    for _, name in names:
        size, align, fields = found[name]
        lines.append("CHECK(%s_size, sizeof(%s) == %d)" % (name, name, size))
        for offset, type_name, count, field in fields:
            lines.append("CHECK(%s_%s_offset, offsetof(%s, %s) == %d)" % (name, field, name, field, offset))
            lines.append("CHECK(%s_%s_size, sizeof(((%s *)0)->%s) == %d)" % (name, field, name, field,
                                                                              field_size(type_name, count)))
    return "\n".join(lines) + "\n"


def check_compilers(include, names, found):
    problems = []
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "layouts.c")
        with open(source, "w") as out:
            out.write(static_asserts(names, found))
        compilers = {
            "mingw-w64 GCC": ["i686-w64-mingw32-gcc", "-fsyntax-only", "-I", include, source],
            "clang-cl": ["clang", "--driver-mode=cl", "--target=i686-pc-windows-msvc", "/nologo", "/Zs",
                         "-fgnuc-version=4.2.1", "/D_X86_", "-imsvc", "/usr/share/mingw-w64/include", "/I" + include,
                         "--", source],
        }
        for compiler, command in compilers.items():
            run = subprocess.run(command, capture_output=True, text=True)
            if run.returncode != 0:
                broken = sorted(set(re.findall(r"check_(\w+)", run.stdout + run.stderr)))
                problems.append("%s lays the structs out otherwise: %s" % (compiler, ", ".join(broken) or
                                                                           run.stdout + run.stderr))
    return problems


def check_ctypes(page, found):
    """The page's ctypes structs, laid out with 32-bit stand-ins."""
    block = re.search(r"```python\n(# the kit's structs.*?)```", page, re.S)
    if not found:
        return []
    if not block:
        return ["the page has no ctypes block of the kit's structs"]
    names = {"ctypes": ctypes, "DWORD": ctypes.c_uint32, "LONG": ctypes.c_int32, "WORD": ctypes.c_uint16,
             "UINT": ctypes.c_uint32, "WPARAM": ctypes.c_uint32, "LPARAM": ctypes.c_int32, "HWND": ctypes.c_uint32}
    exec(block.group(1), names)
    problems = []
    for name, (size, _, fields) in found.items():
        declared = names.get(name)
        if declared is None:
            problems.append("ctypes: no class %s" % name)
            continue
        if ctypes.sizeof(declared) != size:
            problems.append("ctypes: %s is %d bytes, not %d" % (name, ctypes.sizeof(declared), size))
        for offset, type_name, count, field in fields:
            got = getattr(declared, field, None)
            if got is None or got.offset != offset or got.size != field_size(type_name, count):
                problems.append("ctypes: %s.%s not %d bytes at %d" % (name, field, field_size(type_name, count),
                                                                     offset))
    return problems


# ---------------------------------------------------------------- the page

def replace_block(page, marker, lines):
    begin = "<!-- generated %s: scripts/ffi-tables.py --write -->" % marker
    end = "<!-- end generated %s -->" % marker
    pattern = re.compile(re.escape(begin) + r"\n.*?" + re.escape(end), re.S)
    if not pattern.search(page):
        fail("the page has no %s ... %s" % (begin, end))
    return pattern.sub(lambda _: "\n".join([begin] + lines + [end]), page)


def main(args):
    write = "--write" in args
    args = [a for a in args if a != "--write"]
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    doc, include = args
    page = open(doc).read()
    names = struct_names(include)
    found = layouts(include, names)
    made = replace_block(page, "exports", render_exports(exports(include)))
    made = replace_block(made, "layouts", render_layouts(names, found))
    if write:
        with open(doc, "w") as out:
            out.write(made)
        print("ffi-tables: wrote %s" % doc)
        return 0
    problems = check_compilers(include, names, found) + check_ctypes(made, found)
    if made != page:
        problems.append("%s is not what the headers give: run scripts/ffi-tables.py --write %s %s" %
                        (doc, doc, include))
    for problem in problems:
        print("ffi-tables: " + problem)
    if not problems:
        print("ffi-tables: %s holds the %d structs' layouts and the exports as the headers give them" %
              (doc, len(names)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
