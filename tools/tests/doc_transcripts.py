#!/usr/bin/env python3
"""Runs every transcript of docs/tools.md under Wine and compares its
output, so that no transcript goes stale; --write puts the output in.

    tools/tests/doc_transcripts.py BUILD_WIN_BIN_DIR [--write] [PAGE]

A transcript is a code block whose first line is "$ rivudazu-ctl ARGS",
optionally followed by a note in parentheses or after "#". The HTML comment
on the line before it says how it is made:

    <!-- transcript: STEP; STEP -->   run it, after the steps, from a reset
                                      configuration (no values in either
                                      registry view, no "SYSTEM.INI" section)
    <!-- transcript not run: WHY -->  shown as written; WHY says why

A step is a rivudazu-ctl command line ("set CaptureDescription 'X'"),
"reg ..." / "reg64 ..." for the 32-bit or 64-bit reg.exe, "copy FILE C:\\PATH"
(a file of the kit's bin/ put there for this transcript), "write C:\\PATH 'LINE|LINE'"
(a text file of those lines) or "cd C:\\PATH" (the command runs
there; else in an empty folder). A transcript with a line
"..." is an excerpt: its other lines must appear in the output in that order,
"..." standing for any lines; --write leaves it as it is. The output is
compared whole, "[exit N]" last; the kit's own folder is shown as
Z:\\tmp\\Rivudazu-sdk\\bin\\x86, and what differs every run (process ids, the
trace's seconds and thread ids, the window handles and addresses in the kit's
records) is compared as a placeholder.  Runs in the
prefix RIVUDAZU_WINEPREFIX of the architecture RIVUDAZU_WINEARCH (the page
is made in a WoW64 one)."""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_rivudazu_ctl as ctl_test  # noqa: E402 (the kit and Wine helpers)

PAGE = os.path.join(ctl_test.ROOT, "docs", "tools.md")
SHOWN_KIT = r"Z:\tmp\Rivudazu-sdk\bin\x86"
EXCERPT = "..."
MARK = re.compile(r"^<!-- transcript( not run)?: (.*) -->$")
COMMAND = re.compile(r"^\$ rivudazu-ctl(?P<args>.*?)(?:\s{2,}(?:\(.*\)|#.*))?$")
# What differs from run to run, compared as a placeholder: process ids, the
# seconds and thread id that start each line of the trace, and in the kit's
# records the window handles and the addresses a message carried.
VARYING = [(re.compile(r"\(pid \d+\)"), "(pid N)"),
           (re.compile(r"^ *\d+\.\d{3} +\d+  "), "    S.SSS    TID  "),
           (re.compile(r"window=0x[0-9A-F]+"), "window=0xHWND"),
           (re.compile(r"lParam=0x[0-9A-F]{5,}"), "lParam=0xADDRESS")]


def normalised(lines):
    out = []
    for line in lines:
        for pattern, placeholder in VARYING:
            line = pattern.sub(placeholder, line)
        out.append(line)
    return out


def blocks(lines):
    """(index of the mark line or None, index of the opening fence, index of
    the closing fence) of each transcript block."""
    i = 0
    while i < len(lines):
        if lines[i] == "```" and i + 1 < len(lines) and COMMAND.match(lines[i + 1]):
            end = lines.index("```", i + 1)
            yield (i - 1 if i > 0 and MARK.match(lines[i - 1]) else None), i, end
            i = end
        i += 1


def prefix_path(windows):
    """The file of the prefix's drive C for C:\\..., each folder matched
    without regard to case as Windows does (and made when missing)."""
    assert windows[:3].upper() == "C:\\", windows
    path = os.path.join(ctl_test.prefix(), "drive_c")
    for part in windows[3:].split("\\"):
        names = os.listdir(path) if os.path.isdir(path) else []
        path = os.path.join(path, next((n for n in names if n.lower() == part.lower()), part))
    return path


class Setup:
    """The steps before a transcript, and what they leave to undo."""

    def __init__(self):
        self.cwd = None
        self.files = []

    def run(self, step):
        words = shlex.split(step)
        if words[0] in ("reg", "reg64"):
            return (ctl_test.reg if words[0] == "reg" else ctl_test.reg64)(*words[1:])
        if words[0] == "copy":  # copy KIT_FILE C:\PATH: a file of the kit's bin/ put there
            target = prefix_path(words[2])
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(os.path.join(ctl_test.BIN, words[1]), target)
            self.files.append(target)
            return 0, "", ""
        if words[0] == "write":  # write C:\PATH 'LINE|LINE': a text file put there
            target = prefix_path(words[1])
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w", newline="\r\n") as text:
                text.write("\n".join(words[2].split("|")) + "\n")
            self.files.append(target)
            return 0, "", ""
        if words[0] == "cd":  # cd C:\PATH: the command runs there
            self.cwd = prefix_path(words[1])
            os.makedirs(self.cwd, exist_ok=True)
            return 0, "", ""
        return ctl_test.ctl(*words)

    def undo(self):
        for path in self.files:
            os.remove(path)


def transcript(command_line, steps):
    ctl_test.reset_config()
    for key in (r"HKLM\SOFTWARE\Orvak", ctl_test.DISPLAY_KEY):
        ctl_test.reg64("delete", key, "/f")
    setup = Setup()
    try:
        for step in steps:
            code, out, err = setup.run(step)
            if code != 0:
                raise AssertionError(f"setup step '{step}' failed ({code}): {out}{err}")
        args = shlex.split(COMMAND.match(command_line).group("args"))
        with tempfile.TemporaryDirectory() as scratch:
            code, out, err = ctl_test.ctl(*args, cwd=setup.cwd or scratch)
    finally:
        setup.undo()
    out = (out + err).replace(ctl_test.windows_path(ctl_test.BIN), SHOWN_KIT)
    return [command_line] + out.rstrip("\n").split("\n") + [f"[exit {code}]"]


def is_excerpt(shown):
    return EXCERPT in shown


def excerpt_matches(shown, made):
    """Whether made holds the excerpt's runs of lines in order, each "..."
    standing for any lines (none included)."""
    runs, run = [], []
    for line in shown:
        if line == EXCERPT:
            runs.append(run)
            run = []
        else:
            run.append(line)
    runs.append(run)
    at = 0
    for number, run in enumerate(runs):
        last = number == len(runs) - 1
        starts = [at] if number == 0 else range(at, len(made) - len(run) + 1)
        found = next((i for i in starts if made[i:i + len(run)] == run and (not last or i + len(run) == len(made))),
                     None)
        if found is None:
            return False
        at = found + len(run)
    return True


def main():
    args = sys.argv[1:]
    write = "--write" in args
    args = [a for a in args if a != "--write"]
    page = args[1] if len(args) > 1 else PAGE
    with open(page, encoding="utf-8") as f:
        lines = f.read().split("\n")
    stale, unmarked, ran, not_run = [], [], 0, 0
    out_lines, copied = [], 0
    for mark, start, end in list(blocks(lines)):
        out_lines += lines[copied:start + 1]
        copied = end
        shown = lines[start + 1:end]
        found = MARK.match(lines[mark]) if mark is not None else None
        if not found:
            unmarked.append(shown[0])
            out_lines += shown
            continue
        if found.group(1):
            not_run += 1
            out_lines += shown
            continue
        steps = [s.strip() for s in found.group(2).split(";") if s.strip() and s.strip() != "none"]
        made = transcript(shown[0], steps)
        ran += 1
        if is_excerpt(shown):
            # An excerpt is checked, never written: which lines it shows is the page's choice.
            if not excerpt_matches(normalised(shown), normalised(made)):
                stale.append((shown, made))
            out_lines += shown
            continue
        if normalised(made) != normalised(shown):
            stale.append((shown, made))
        out_lines += made if normalised(made) != normalised(shown) else shown
    out_lines += lines[copied:]
    for command in unmarked:
        print(f"doc_transcripts: {command}: no <!-- transcript: ... --> mark before it", file=sys.stderr)
    if write:
        with open(page, "w", encoding="utf-8") as f:
            f.write("\n".join(out_lines))
        excerpts = [shown for shown, _ in stale if is_excerpt(shown)]
        for shown in excerpts:
            print(f"doc_transcripts: {shown[0]}: an excerpt no longer in the output: edit it", file=sys.stderr)
        print(f"doc_transcripts: wrote {ran} transcripts into {page} ({len(stale)} changed, {not_run} not run)")
        return 1 if unmarked or excerpts else 0
    for shown, made in stale:
        print(f"doc_transcripts: stale: {shown[0]}", file=sys.stderr)
        shown, made = normalised(shown), normalised(made)
        if EXCERPT in shown:
            missing = next((line for line in shown if line != EXCERPT and line not in made), "(the order)")
            print(f"  the excerpt's line {missing!r} is not in the output:\n    " + "\n    ".join(made),
                  file=sys.stderr)
            continue
        for number, (a, b) in enumerate(zip(shown + [""] * len(made), made + [""] * len(shown))):
            if a != b:
                print(f"  line {number + 1}: page has {a!r}\n  {' ' * len(str(number + 1))}        run gives {b!r}",
                      file=sys.stderr)
                break
    if stale:
        print(f"doc_transcripts: {len(stale)} stale; to regenerate: {sys.argv[0]} BUILD_WIN_BIN_DIR --write",
              file=sys.stderr)
    print(f"doc_transcripts: {ran} transcripts ran, {len(stale)} stale, {not_run} not run here")
    return 1 if stale or unmarked else 0


if __name__ == "__main__":
    build_bin = os.path.abspath(sys.argv[1])
    arch = os.environ.setdefault("RIVUDAZU_WINEARCH", "win64")
    os.environ.setdefault("RIVUDAZU_WINEPREFIX", os.path.join(os.path.dirname(build_bin), "wine", "doc_transcripts"))
    code, _, err = ctl_test.wine("cmd.exe", "/c", "exit", "0")
    if code != 0:
        sys.exit(f"no Wine prefix to run in: {err.strip()}")
    kit_dir = tempfile.TemporaryDirectory()
    ctl_test.BIN = ctl_test.install_kit(build_bin, kit_dir.name)
    env = dict(os.environ, WINEPREFIX=os.environ["RIVUDAZU_WINEPREFIX"])
    subprocess.run(["wineserver", "-p"], env=env)
    try:
        status = main()
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        kit_dir.cleanup()
    sys.exit(status)
