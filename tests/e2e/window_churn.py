"""Creates and destroys X windows without pause until killed, so that a tool reading the window tree
meets windows that go away under it. Uses libX11 through ctypes: nothing to install.

    window_churn.py            (DISPLAY from the environment)
"""

import ctypes
import ctypes.util
import sys

DEPTH = 6  # nested windows per round: each level is one more window the reader can lose


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 4 + [ctypes.c_uint] + \
        [ctypes.c_ulong] * 2
    for name in ("XMapWindow", "XDestroyWindow"):
        getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        print("window_churn: no display", file=sys.stderr)
        return 1
    root = x11.XDefaultRootWindow(display)
    while True:
        parent = top = x11.XCreateSimpleWindow(display, root, 0, 0, 20, 20, 0, 0, 0)
        for _ in range(DEPTH):
            parent = x11.XCreateSimpleWindow(display, parent, 0, 0, 10, 10, 0, 0, 0)
            x11.XMapWindow(display, parent)
        x11.XMapWindow(display, top)
        x11.XSync(display, 0)
        x11.XDestroyWindow(display, top)
        x11.XSync(display, 0)


if __name__ == "__main__":
    sys.exit(main())
