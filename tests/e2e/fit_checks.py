"""Whether a view fits, read from the running application as a screen reader and a person find it.

A view fits when its window lies inside the screen (a panel below the strip), when every accessible element of the window
that carries text is drawn (its extents are not empty) and lies inside what its window and its
parents show of it (a row clipped away by its parent is still in the accessibility tree, so the
extents are checked, not only the name), and when no text read through AT-SPI ends in "…" except
the texts the application writes so ("Settings…", "Loading…"). Inside a scroll area the content
may reach past the visible part (the user scrolls to it), but not past the scrolled content itself.

    fit = FitCheck(session, tree)
    fit.check("clock panel", fit.panel_window)       # waits until the view fits, or fails
    fit.press_in(fit.strip_window(), "CPU")          # presses a button of that window only

A view that paints its own text (a dashboard card) has the whole text as its accessible name
whatever it draws; `check_drawn_whole` reads the drawn lines from the screen instead: an
ellipsis is three dots on the baseline, so a line whose last inked columns hold only a short mark
in the lower half of the line was cut (see `cut_lines`).
"""

import json
import os
import re
import subprocess
import time

from harness import LAUNCH_TIMEOUT, ScenarioFailure, wait_until

ELLIPSIS = "\u2026"
SYSTEM_PYTHON = "/usr/bin/python3"  # the interpreter that has pyatspi
WINDOW_WALKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fit_tree.py")
KIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "KestrevaneKit")
TOLERANCE = 1  # pixels of rounding between a widget's extents and its parent's
SETTLE_TIMEOUT = 10.0  # seconds a view gets to reach its final layout once its content is there


def designed_endings():
    """The endings of the texts the application itself writes with a closing "…", read from its
    string literals: a text like "Reading local %1 usage…" gives " usage…" (what follows the last
    placeholder). An ending needs three characters before the "…", so a bare "…" (an elision
    mark) allows nothing."""
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*?(?:\u2026|\\u2026))"')
    escape = re.compile(r"\\u([0-9a-fA-F]{4})")
    endings = set()
    for folder, _, files in os.walk(KIT):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as handle:
                source = handle.read()
            for match in literal.finditer(source):
                text = escape.sub(lambda code: chr(int(code.group(1), 16)), match.group(1))
                ending = re.split(r"%\d", text)[-1]
                if len(ending.rstrip(ELLIPSIS)) >= 3:
                    endings.add(ending)
    return endings


def contains(outer, inner, tolerance=TOLERANCE):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return (ix >= ox - tolerance and iy >= oy - tolerance and ix + iw <= ox + ow + tolerance
            and iy + ih <= oy + oh + tolerance)


def parent_path(path):
    return path.rsplit(".", 1)[0]


def shown(node, by_path, window):
    """Showing, and so is every ancestor up to the window (a closed popup's rows are not)."""
    path = node["path"]
    while path != window["path"]:
        current = by_path.get(path)
        if current is None or "showing" not in current["states"]:
            return False
        path = parent_path(path)
    return True


def scroll_areas(nodes, by_path):
    """Paths of the scroll areas that can scroll now: a showing scroll bar is their child or
    grandchild (Qt puts it in a container of its own)."""
    areas = set()
    for node in nodes:
        if node["role"] == "scroll bar" and "showing" in node["states"] and "." in node["path"]:
            parent = parent_path(node["path"])
            areas.add(parent)
            if "." in parent:
                areas.add(parent_path(parent))
    return areas


def bounds_of(node, by_path, window, scrolling):
    """The (name, extents) that must each hold `node`: its window and each ancestor down to its
    parent. The content of a scroll area that can scroll (the child of its viewport) may reach past
    what the area shows: from there on, the bounds start again."""
    parts = node["path"].split(".")
    bounds = [(f"its window {window['name']!r}", window["extents"])]
    for depth in range(len(window["path"].split(".")) + 1, len(parts) + 1):
        path = ".".join(parts[:depth])
        if "." in parent_path(path) and parent_path(parent_path(path)) in scrolling:
            bounds = []
        if depth == len(parts):
            break
        ancestor = by_path.get(path)
        if ancestor is not None and ancestor["extents"]:
            bounds.append((f"its ancestor {ancestor['role']} {ancestor['name']!r}", ancestor["extents"]))
    return bounds


INK = 60  # how far (0-255, in one channel) a pixel differs from the ground to count as ink
DOT_SHARE = 0.35  # a line's last mark this short against the line's height is an elision dot


def cut_lines(pixels):
    """(lines, cut) of a crop given as {(x, y): (r, g, b)}: how many lines of text it holds (rows
    of ink between empty rows) and how many of them end in an ellipsis: the ink of their last two
    columns is a short mark in the line's lower half, where a letter, a digit or "%" reaches
    higher."""
    ground = max(set(pixels.values()), key=list(pixels.values()).count)
    ink = {point for point, colour in pixels.items() if max(abs(a - b) for a, b in zip(colour, ground)) > INK}
    rows = sorted({y for _, y in ink})
    lines = []
    for y in rows:
        if lines and y == lines[-1][1] + 1:
            lines[-1][1] = y
        else:
            lines.append([y, y])
    cut = 0
    for top, bottom in lines:
        inked = [(x, y) for x, y in ink if top <= y <= bottom]
        right = max(x for x, _ in inked)
        last = [y for x, y in inked if x >= right - 1]
        height = bottom - top + 1
        if max(last) - min(last) + 1 <= DOT_SHARE * height and min(last) >= top + height / 2:
            cut += 1
    return len(lines), cut


def screen_pixels(session, file_name, crop):
    path = session.screenshot(file_name, crop)
    listing = session.run(["convert", path, "-depth", "8", "txt:-"]).stdout
    pixels = {}
    for line in listing.splitlines():
        match = re.match(r"(\d+),(\d+): \((\d+(?:\.\d+)?),(\d+(?:\.\d+)?),(\d+(?:\.\d+)?)", line)
        if match:
            x, y, r, g, b = match.groups()
            pixels[(int(x), int(y))] = (round(float(r)), round(float(g)), round(float(b)))
    return pixels


def says(node):
    return [part for part in (node["name"], node["text"], node["description"]) if part]


class FitCheck:
    def __init__(self, session, tree):
        self.session = session
        self.tree = tree
        self.endings = designed_endings()
        self.problems = []
        self.windows = {}

    # --- windows --------------------------------------------------------------------------

    def window(self, role):
        """Our mapped X window with WM_WINDOW_ROLE `role`, or None. The panel and the utility
        windows are made once and reused, so the id found first is asked again before every
        window is listed."""
        known = self.windows.get(role)
        if known is not None and self.session.geometry(known)["mapped"]:
            return known
        self.windows[role] = self.session.find_window(role)
        return self.windows[role]

    def window_nodes(self, role):
        """The accessible nodes of our mapped window with WM_WINDOW_ROLE `role`, the window's own
        node first (the application's child at the X window's place, nearest its size); [] while
        there is none."""
        window = self.window(role)
        if window is None:
            return []
        frame = self.session.geometry(window)
        rect = [str(frame[key]) for key in ("x", "y", "width", "height")]
        result = subprocess.run([SYSTEM_PYTHON, WINDOW_WALKER, *rect], env=self.session.env(), capture_output=True,
                                text=True, timeout=30)
        if result.returncode != 0:
            raise ScenarioFailure(f"reading the {role} window's accessibility tree failed: {result.stderr.strip()}")
        return json.loads(result.stdout or "[]")

    # --- pressing -------------------------------------------------------------------------

    def press_in(self, role, name, action=None, timeout=LAUNCH_TIMEOUT, starts=False):
        """Runs the action of the button named `name` (or, with `starts`, whose name starts so)
        inside our window of `role`: the strip's "CPU" item, not the editor's tile of that name."""
        found = []

        def button():
            found[:] = [node for node in self.window_nodes(role)[1:] if node["actions"]
                        and (node["name"].startswith(name) if starts else node["name"] == name)]
            return bool(found)

        wait_until(button, timeout, f"a button {name!r} in the {role} window")
        result = self.tree._walker(["do", found[0]["path"]] + ([action] if action else []))
        if result.returncode != 0:
            raise ScenarioFailure(f"pressing {name!r} failed: {result.stderr.strip() or result.stdout.strip()}")

    def wait_for(self, role, name=None, contains=None, timeout=LAUNCH_TIMEOUT):
        """Waits until our window of `role` shows a node named `name` or saying `contains`."""
        def found():
            return any((name is None or node["name"] == name) and "showing" in node["states"]
                       and (contains is None or any(contains in part for part in says(node)))
                       for node in self.window_nodes(role))

        wait_until(found, timeout, f"{name if contains is None else contains!r} in the {role} window")

    # --- the check ------------------------------------------------------------------------

    def check_when(self, what, role, name=None, contains=None):
        """Waits for the window of `role` (and, given, for its node named `name` or saying
        `contains`: the content the view is checked with), then checks it."""
        if name is None and contains is None:
            wait_until(lambda: self.window(role), LAUNCH_TIMEOUT, f"the {role} window")
        else:
            self.wait_for(role, name=name, contains=contains)
        self.check(what, role)


    def failures(self, role):
        """What does not fit in our window of `role`, as readable lines (empty when it fits)."""
        nodes = self.window_nodes(role)
        shown_window = self.window(role)
        if not nodes or shown_window is None:
            return [f"no accessible window matches a mapped {role} window"]
        window = nodes[0]
        problems = []
        width, height = self.session.screen
        frame = self.session.geometry(shown_window)
        frame = [frame[key] for key in ("x", "y", "width", "height")]
        if not contains([0, 0, width, height], frame, 0):
            problems.append(f"the {role} window {frame} is not inside the {width}x{height} screen")
        strip = self.window("strip") if role == "panel" else None
        if strip is not None:
            bar = self.session.geometry(strip)
            if frame[1] < bar["y"] + bar["height"]:
                problems.append(f"the panel {frame} covers the strip, whose bottom is {bar['y'] + bar['height']}")
        by_path = {node["path"]: node for node in nodes}
        scrolling = scroll_areas(nodes, by_path)
        prefix = window["path"] + "."
        for node in nodes:
            if not node["path"].startswith(prefix) or not shown(node, by_path, window):
                continue
            for part in says(node):
                if part.endswith(ELLIPSIS) and not any(part.endswith(ending) for ending in self.endings):
                    problems.append(f"cut with an ellipsis: {node['role']} {part!r}")
            if not (node["name"] or node["text"]):
                continue
            label = f"{node['role']} {(node['name'] or node['text'])[:60]!r}"
            extents = node["extents"]
            if not extents or extents[2] <= 0 or extents[3] <= 0:
                problems.append(f"{label} is not drawn (extents {extents})")
                continue
            for name, bound in bounds_of(node, by_path, window, scrolling):
                if not contains(bound, extents):
                    problems.append(f"{label} at {extents} is clipped by {name} at {bound}")
                    break
        return problems

    def check(self, what, role, timeout=SETTLE_TIMEOUT):
        """Waits until the view in our `role` window fits; records what does not fit when it
        does not in time (`report` fails with every record). Call it once the view's content is
        there (wait for one of its texts first)."""
        last = []
        started = time.monotonic()

        def fits():
            last[:] = self.failures(role)
            return not last

        try:
            wait_until(fits, timeout, f"{what} to fit")
        except ScenarioFailure:
            self.record(f"{what} does not fit:\n    " + "\n    ".join(last[:30]))
        print(f"checked {what} in {time.monotonic() - started:.1f} s")

    def check_drawn_whole(self, role, label, lines, file_name, band=31):
        """Records a dashboard card of our `role` window, named `label` and its texts, that draws
        a line cut with an ellipsis, or does not draw `lines` lines of text above its `band`
        (the chart band and the bottom padding)."""
        cards = [node for node in self.window_nodes(role)
                 if node["name"].startswith(label + ", ") and node["extents"] and node["actions"]]
        if not cards:
            self.record(f"no card {label!r} in the {role} window")
            return None
        x, y, width, height = cards[0]["extents"]
        drawn, cut = cut_lines(screen_pixels(self.session, file_name, (x, y, width, height - band)))
        if drawn != lines or cut:
            self.record(f"the card {cards[0]['name']!r} draws {drawn} lines (not {lines}), {cut} cut with an ellipsis")
        return cards[0]["name"]

    def record(self, problem):
        self.problems.append(problem)
        print(f"NOT FITTING: {problem}")

    def report(self):
        if self.problems:
            raise ScenarioFailure(f"{len(self.problems)} views do not fit:\n" + "\n".join(self.problems))
