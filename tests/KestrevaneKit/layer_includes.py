#!/usr/bin/env python3
"""Every quoted include in KestrevaneKit/<layer>/ names its own layer or a layer below it.

The compiler already refuses a climbing include in any file a layer compiles; this check also
covers headers that no source of their own layer includes, and includes that reach around the
layer roots ("../x/...", "KestrevaneKit/x/..."). Usage: layer_includes.py <KestrevaneKit> <layers.txt>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_layers(table):
    below, outside = {}, {}
    for line in table.read_text().splitlines():
        if not line.strip():
            continue
        name, rest = line.split(":", 1)
        deps, others = rest.split("|", 1)
        below[name.strip()] = deps.split()
        outside[name.strip()] = others.split()
    return below, outside


def visible(layer, below, seen=None):
    seen = set() if seen is None else seen
    if layer not in seen:
        seen.add(layer)
        for dep in below[layer]:
            visible(dep, below, seen)
    return seen


def problems(kit, below, outside):
    found = []
    for layer in below:
        layers = visible(layer, below)
        allowed = layers | {folder for seen in layers for folder in outside[seen]}
        for path in sorted((kit / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp", ".c") or not path.is_file():
                continue
            for target in INCLUDE.findall(path.read_text(errors="replace")):
                first = target.split("/", 1)[0]
                if target.startswith(("../", "KestrevaneKit/")):
                    found.append(f"{path.relative_to(kit)}: \"{target}\" reaches around the layers")
                elif "/" in target and first in below and first not in allowed:
                    found.append(f"{path.relative_to(kit)}: \"{target}\" climbs from {layer} to {first}")
                elif "/" in target and first in ("platform", "contract") and first not in allowed:
                    found.append(f"{path.relative_to(kit)}: \"{target}\" needs {first}, which {layer} does not link")
    return found


def main():
    kit, table = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    below, outside = read_layers(table)
    unknown = sorted(p.name for p in kit.iterdir() if p.is_dir() and p.name not in below)
    found = problems(kit, below, outside)
    found += [f"{name}/ is a folder of the kit but no layer" for name in unknown]
    for line in found:
        print(line)
    print(f"{len(below)} layers checked, {len(found)} problem(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
