#!/usr/bin/python3
"""Fails when an object file of Rivudazu.dll needs C runtime start-up code.

    scripts/check-no-startup.py OBJDUMP OBJECT...

The DLL is linked without the C runtime's start-up (DllMain is its entry
point), so nothing would run a static constructor or destructor, an exit
handler or a thread-local's initialiser: the link would succeed and the
object would silently stay uninitialised.  Any section or symbol reference
that asks for one fails the build here instead.
"""
import re
import subprocess
import sys

# Sections whose contents the start-up code walks.
STARTUP_SECTIONS = re.compile(r"^(\.ctors|\.dtors|\.init_array|\.fini_array|\.CRT\$|\.tls)")
# Calls that only work with the start-up code in place.
STARTUP_SYMBOLS = {"_atexit", "__onexit", "___cxa_atexit", "___dso_handle", "__initterm",
                   "___cxa_guard_acquire", "___cxa_thread_atexit", "___emutls_get_address"}


def problems(objdump, path):
    headers = subprocess.run([objdump, "-h", path], check=True, capture_output=True, text=True).stdout
    for line in headers.splitlines():
        fields = line.split()
        if len(fields) > 2 and fields[0].isdigit() and STARTUP_SECTIONS.match(fields[1]):
            yield "section %s (start-up code would have to run it)" % fields[1]
    symbols = subprocess.run([objdump, "-t", path], check=True, capture_output=True, text=True).stdout
    for line in symbols.splitlines():
        fields = line.split()
        if "(sec  0)" in line and fields and fields[-1] in STARTUP_SYMBOLS:
            yield "calls %s (needs the C runtime's start-up)" % fields[-1]


def main(objdump, objects):
    status = 0
    for path in objects:
        for problem in problems(objdump, path):
            print("check-no-startup: %s: %s" % (path, problem))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
