"""Prints, as JSON, the accessibility nodes of one top-level window: the one at the x and y given
whose size is nearest the width and height given (the X window's frame; a strip wider than the
screen may say another width than its X window while it is laid out again). Run with the system Python, which has
pyatspi, and the test session's DBUS_SESSION_BUS_ADDRESS; `fit_checks.py` uses it to read one
window instead of the whole desktop."""

import json
import sys

import pyatspi

from atspi_tree import extents_of, walk


def main(arguments):
    x, y, width, height = (int(value) for value in arguments[:4])
    desktop = pyatspi.Registry.getDesktop(0)
    best = None
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is None:
            continue
        for child in range(application.childCount):
            window = application.getChildAtIndex(child)
            extents = extents_of(window) if window is not None else None
            if extents is None or extents[:2] != [x, y]:
                continue
            distance = abs(extents[2] - width) + abs(extents[3] - height)
            if best is None or distance < best[0]:
                best = (distance, window, [index, child])
    out = []
    if best is not None:
        walk(best[1], best[2], out)
    json.dump(out, sys.stdout)
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
