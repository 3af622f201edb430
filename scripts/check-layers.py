#!/usr/bin/python3
"""Fails on an include line against the library's layers (HACKING.md).

    scripts/check-layers.py [ROOT]

The library's layers, bottom to top: the contracts (core/platform.h and the
peers' own definitions), core/, tuner/, video/, and the load entry
library_load.cpp.  It fails when
- a library source includes a header of a layer above its own;
- a contract includes anything of ours but another contract;
- a library source includes anything of the tree outside the library but
  include/rivudazu.h, or one of the platform's headers anywhere but
  core/platform.h;
- a source of the test devices, the suite, the harness, the bench, the
  examples or the field tool reaches the library's state (core/video_state.h), directly or
  through the headers it includes.
"""
import os
import re
import sys

CONTRACTS = {"core/platform.h", "core/bridged_caller.h", "tuner/board_protocol.h", "tuner/plugin_protocol.h"}
LAYERS = [("core/", 1), ("tuner/", 2), ("video/", 3), ("library_load.cpp", 4)]
LAYER_NAMES = {0: "the contracts", 1: "core/", 2: "tuner/", 3: "video/", 4: "the load entry"}
PUBLIC_HEADER = "include/rivudazu.h"
PLATFORM_HEADERS = {"windows.h", "vfw.h", "win32.h"}
STATE = "core/video_state.h"
# Where the host side lives: none of it may see the library's state.
HOST_SIDE = ["testdevices", "tests", "harness", "bench", "examples", "tools", "bridge"]
SOURCE_SUFFIXES = (".c", ".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer of a library file, or None for a file outside the library."""
    if path in CONTRACTS:
        return 0
    for prefix, rank in LAYERS:
        if path == prefix or (prefix.endswith("/") and path.startswith(prefix)):
            return rank
    return None


def includes(root, path):
    """(line number, delimiter, name) of each include line of a source."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            found = INCLUDE.match(line)
            if found:
                yield number, found.group(1), found.group(2)


def resolve(root, path, delimiter, name):
    """The tree-relative path an include names, or None for one from outside
    the tree (the platform, the standard library, a generated header)."""
    places = [os.path.join(root, "include", name)]
    if delimiter == '"':
        places = [os.path.join(root, name), *places, os.path.join(root, os.path.dirname(path), name)]
    for place in places:
        if os.path.isfile(place):
            return os.path.relpath(os.path.normpath(place), root).replace(os.sep, "/")
    return None


def sources_under(root, folder):
    top = os.path.join(root, folder)
    if os.path.isfile(top):
        yield folder
        return
    for directory, subdirectories, files in os.walk(top):
        subdirectories.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def library_problems(root):
    for prefix, _ in LAYERS:
        for path in sources_under(root, prefix.rstrip("/")):
            rank = layer_of(path)
            for number, delimiter, name in includes(root, path):
                where = "%s:%d" % (path, number)
                target = resolve(root, path, delimiter, name)
                if target is None:
                    if name.lower() in PLATFORM_HEADERS and path != "core/platform.h":
                        yield "%s: <%s>: the platform only through core/platform.h" % (where, name)
                    continue
                if target == PUBLIC_HEADER and rank > 0:
                    continue
                target_rank = layer_of(target)
                if target_rank is None or (rank == 0 and target_rank != 0):
                    yield "%s: %s: %s may use only %s" % (
                        where, target, LAYER_NAMES[rank],
                        "core/platform.h" if rank == 0 else "the library and include/rivudazu.h")
                elif target_rank > rank:
                    yield "%s: %s: %s may not use %s, a layer above it" % (
                        where, target, LAYER_NAMES[rank], LAYER_NAMES[target_rank])


def state_problems(root):
    # The chain by which each header reaches the state, or None.
    chains = {STATE: [STATE]}

    def chain_of(path, visiting):
        if path in chains:
            return chains[path]
        if path in visiting:
            return None
        visiting.add(path)
        found = None
        for _, delimiter, name in includes(root, path):
            target = resolve(root, path, delimiter, name)
            if target is not None:
                below = chain_of(target, visiting)
                if below is not None:
                    found = [path] + below
                    break
        visiting.discard(path)
        chains[path] = found
        return found

    def host_side(path):
        return any(path.startswith(folder + "/") for folder in HOST_SIDE)

    # A host-side header that reaches the state is reported where it leaves
    # the host side, not again at each source that includes it.
    for folder in HOST_SIDE:
        for path in sources_under(root, folder):
            for number, delimiter, name in includes(root, path):
                target = resolve(root, path, delimiter, name)
                if target is None or host_side(target):
                    continue
                chain = chain_of(target, set())
                if chain is not None:
                    yield "%s:%d: reaches the library's state: %s" % (path, number, " -> ".join(chain))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isfile(os.path.join(root, STATE)):
        print("check-layers: %s not found under %s" % (STATE, root), file=sys.stderr)
        return 2
    problems = list(library_problems(root)) + list(state_problems(root))
    for problem in problems:
        print("check-layers: " + problem, file=sys.stderr)
    if problems:
        print("check-layers: %d include(s) against the layers (HACKING.md)" % len(problems), file=sys.stderr)
        return 1
    print("check-layers: the library's includes follow its layers; the host side reaches no library state")
    return 0


if __name__ == "__main__":
    sys.exit(main())
