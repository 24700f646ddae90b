"""What the application's views say, read through AT-SPI as a screen reader reads it.

The session's application must have been launched with `session.launch(accessible=True)`, which
starts the accessibility bus on the private D-Bus session and turns Qt's bridge on. The tree is read
by `atspi_tree.py` under the system Python, which has pyatspi.

    tree = Accessibility(session)
    tree.wait_for_text("Today")                    # a node whose name, description or text holds it
    tree.find(role="push button", name="Costs")    # nodes: dicts of role, name, description, text,
                                                   # value, actions, extents, states, path
    tree.press("Costs")                            # the node's first action (Qt's "Press")
"""

import json
import os
import subprocess

from harness import TOOL_TIMEOUT, ScenarioFailure, scaled, wait_until

SYSTEM_PYTHON = "/usr/bin/python3"
WALKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_tree.py")


class Accessibility:
    def __init__(self, session):
        self.session = session

    def _walker(self, arguments, timeout=TOOL_TIMEOUT):
        return subprocess.run([SYSTEM_PYTHON, WALKER, *arguments], env=self.session.env(), capture_output=True,
                              text=True, timeout=scaled(timeout))

    def nodes(self):
        """Every node of every application on the session's accessibility bus."""
        result = self._walker(["dump"])
        if result.returncode != 0:
            raise ScenarioFailure(f"reading the accessibility tree failed: {result.stderr.strip()}")
        return json.loads(result.stdout or "[]")

    @staticmethod
    def _says(node):
        return [part for part in (node["name"], node["description"], node["text"]) if part]

    def texts(self):
        """Every name, description and text in the tree, in tree order."""
        return [part for node in self.nodes() for part in self._says(node)]

    def find(self, role=None, name=None, contains=None, nodes=None):
        """Nodes of `role` (AT-SPI role name, e.g. "push button") whose name is `name`, or whose name,
        description or text contains `contains`."""
        found = []
        for node in self.nodes() if nodes is None else nodes:
            if role is not None and node["role"] != role:
                continue
            if name is not None and node["name"] != name:
                continue
            if contains is not None and not any(contains in part for part in self._says(node)):
                continue
            found.append(node)
        return found

    @staticmethod
    def window_of(node, nodes):
        """The nodes of the window that holds `node` (the window's own node included)."""
        window = ".".join(node["path"].split(".")[:2])
        return [other for other in nodes if other["path"] == window or other["path"].startswith(window + ".")]

    @staticmethod
    def unnamed_focus_stops(nodes):
        """The shown nodes the keyboard can focus that a screen reader has no name for (a scroll
        area's bare filler, an undrawn stop)."""
        return [node for node in nodes
                if "focusable" in node["states"] and "showing" in node["states"] and not node["name"].strip()]

    def focused(self, nodes=None):
        """The node that holds the keyboard focus, or None."""
        found = [node for node in (self.nodes() if nodes is None else nodes) if "focused" in node["states"]]
        return found[-1] if found else None

    def wait_for(self, timeout=10, what="a node", **criteria):
        """Waits until a node matches `criteria` (as `find` takes them) and returns the first."""
        found = []

        def matches():
            found[:] = self.find(**criteria)
            return bool(found)

        wait_until(matches, timeout, what if what != "a node" else f"a node with {criteria}")
        return found[0]

    def wait_for_text(self, text, timeout=10):
        """Waits until some node's name, description or text contains `text`; returns that node."""
        return self.wait_for(timeout=timeout, what=f"the text {text!r} in the accessibility tree", contains=text)

    def value(self, node, set_to=None):
        """The node's Value interface as a screen reader reads it: a dict of minimum, maximum,
        current and step; with `set_to`, after setting the current value to it."""
        result = self._walker(["value", node["path"]] + ([repr(float(set_to))] if set_to is not None else []))
        if result.returncode != 0:
            raise ScenarioFailure(f"reading the value of {node['name']!r} failed: {result.stderr.strip() or result.stdout.strip()}")
        return json.loads(result.stdout)

    def press(self, name, role=None, action=None, timeout=10):
        """Runs an action (the first, or the one named) of the first node named `name` that has one."""
        node = self.wait_for(timeout=timeout, what=f"an actionable node named {name!r}", name=name, role=role)
        candidates = [candidate for candidate in self.find(name=name, role=role) if candidate["actions"]]
        if not candidates:
            raise ScenarioFailure(f"{name!r} has no accessible action: {node}")
        arguments = ["do", candidates[0]["path"]] + ([action] if action else [])
        result = self._walker(arguments)
        if result.returncode != 0:
            raise ScenarioFailure(f"pressing {name!r} failed: {result.stderr.strip() or result.stdout.strip()}")
        return candidates[0]
