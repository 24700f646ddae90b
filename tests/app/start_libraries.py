#!/usr/bin/env python3
"""The application executable names none of the shared libraries that only a later read needs: each
would be loaded and relocated before main at every start. libcrypto is opened by the first Codex
read (ai/codex/Sha256.cpp). libical is the calendar reader's alone (kestrevane-calendar-reader): no
calendar file is parsed in the application. Qt Network (and the Kerberos and proxy libraries it
brings) is the helper's: the application's one socket is a plain Unix socket. abseil's few compiled
parts are linked in from their static archives.

    start_libraries.py <kestrevane executable>
"""

import subprocess
import sys

LATER = ("libcrypto.so", "libical.so", "libQt6Network.so", "libabsl_")


def main():
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", sys.argv[1]], check=True, capture_output=True,
                             text=True).stdout
    needed = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
    if not needed:
        print(f"no NEEDED entries read from {sys.argv[1]}")
        return 1
    loaded_early = [name for name in needed if name.startswith(LATER)]
    for name in loaded_early:
        print(f"{sys.argv[1]} loads {name} at start; open it where it is first used, or leave it to the program that uses it")
    return 1 if loaded_early else 0


if __name__ == "__main__":
    sys.exit(main())
