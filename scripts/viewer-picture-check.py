#!/usr/bin/python3
"""Checks the TV viewer's screenshots for the test pattern's answer to its keys.

    scripts/viewer-picture-check.py PLAIN.png HUE.png SATURATION.png BRIGHTNESS.png CONTRAST.png

PLAIN shows the capture window's plain colour bars; each later screenshot
was taken after one more key: hue up, saturation up, brightness up, contrast
up (one step of 16 each).  The capture window is found in PLAIN by its red bar
(0xC00000, the sixth of seven); the grey bar (the first) and the red bar are
then read at the same places in every screenshot:
  hue up         the grey bar stays, the red bar turns (its colour changes);
  saturation up  the grey bar stays, the red bar's colour grows stronger;
  brightness up  the grey bar rises by 16 in every channel, and so does
                 every channel of the red bar that is not at either end;
  contrast up    the grey bar, as it was before the brightness offset, moves
                 away from the middle grey (128) by the gain 144 / 128.
Exits 1, saying which, when a screenshot does not show its change.  The
pixels are read with ImageMagick's convert.
"""
import subprocess
import sys

GREY_BAR = (0xC0, 0xC0, 0xC0)
RED_BAR = (0xC0, 0x00, 0x00)
BARS = 7
RED_INDEX, GREY_INDEX = 5, 0
STEP = 16  # the viewer's picture step
MIDDLE = 128  # a control's plain value, and the grey contrast turns about
ROW_BELOW_TOP = 40  # above the caption and below the mute mark


def read(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
    width, height = (int(n) for n in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return width, height, raw


def pixel(shot, x, y):
    width, _, raw = shot
    i = (y * width + x) * 3
    return tuple(raw[i:i + 3])


def find_red_bar(shot):
    width, height, raw = shot
    xs, ys = [], []
    for i in range(0, len(raw), 3):
        if tuple(raw[i:i + 3]) == RED_BAR:
            xs.append(i // 3 % width)
            ys.append(i // 3 // width)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def chroma(rgb):
    return max(rgb) - min(rgb)


def main(paths):
    if len(paths) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    plain, hue, saturation, brightness, contrast = (read(p) for p in paths)
    found = find_red_bar(plain)
    if not found:
        print("viewer-picture-check: no red bar (0xC00000) in %s: the capture window shows no plain bars" % paths[0])
        return 1
    left, top, right, _ = found
    bar_width = (right - left + 1)
    red_at = ((left + right) // 2, top + ROW_BELOW_TOP)
    grey_at = (red_at[0] - (RED_INDEX - GREY_INDEX) * bar_width, red_at[1])
    shots = [("plain", plain), ("hue up", hue), ("saturation up", saturation), ("brightness up", brightness),
             ("contrast up", contrast)]
    seen = [(name, pixel(s, *grey_at), pixel(s, *red_at)) for name, s in shots]
    for name, grey, red in seen:
        print("viewer-picture-check: %-14s grey bar %02X%02X%02X, red bar %02X%02X%02X at %s and %s" %
              ((name,) + grey + red + (grey_at, red_at)))
    failures = []
    (_, grey0, red0), (_, grey1, red1), (_, grey2, red2), (_, grey3, red3), (_, grey4, _) = seen
    if grey0 != GREY_BAR or red0 != RED_BAR:
        failures.append("the plain screenshot does not show the plain grey and red bars")
    if grey1 != grey0 or red1 == red0:
        failures.append("hue up: the grey bar must stay and the red bar turn")
    if grey2 != grey1 or chroma(red2) <= chroma(red1):
        failures.append("saturation up: the grey bar must stay and the red bar grow stronger")
    if grey3 != tuple(c + STEP for c in grey2):
        failures.append("brightness up: the grey bar must rise by %d" % STEP)
    for before, after in zip(red2, red3):
        if STEP <= before <= 255 - STEP and abs(after - (before + STEP)) > 1:
            failures.append("brightness up: every channel of the red bar must rise by %d" % STEP)
            break
    gain = (MIDDLE + STEP) / MIDDLE
    # The gain applies before the brightness offset, as on the board: the
    # grey bar's value before the offset moves away from the middle.
    if any(abs(after - (MIDDLE + (before - STEP - MIDDLE) * gain + STEP)) > 1 for before, after in zip(grey3, grey4)):
        failures.append("contrast up: the grey bar must move away from %d by the gain %.3f" % (MIDDLE, gain))
    for failure in failures:
        print("viewer-picture-check: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
