"""Reads the application's accessibility tree over AT-SPI, as a screen reader does.

Run with the system Python (/usr/bin/python3), which has pyatspi, and with the test session's
DBUS_SESSION_BUS_ADDRESS in the environment:

    atspi_tree.py dump                      prints every node of every application as JSON
    atspi_tree.py do <path> [<action>]      runs an action of the node at <path> (default: the first)
    atspi_tree.py value <path> [<number>]   prints the Value interface of the node at <path> as JSON
                                            (minimum, maximum, current, step), after setting the
                                            current value to <number> when one is given

A path is the list of child indexes from the application, joined by ".", with the application's own
index first (as `dump` prints it).
"""

import json
import sys

import pyatspi

MAX_NODES = 20000


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    try:
        return text.getText(0, -1) or ""
    except Exception:  # the text went away while it was read
        return ""


def value_of(node):
    try:
        value = node.queryValue()
    except NotImplementedError:
        return None
    try:
        return value.currentValue
    except Exception:
        return None


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    try:
        return [action.getName(index) for index in range(action.nActions)]
    except Exception:
        return []


def extents_of(node):
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return [extents.x, extents.y, extents.width, extents.height]
    except Exception:
        return None


def states_of(node):
    try:
        states = node.getState().getStates()
        return sorted(pyatspi.stateToString(state) if hasattr(pyatspi, "stateToString") else str(state)
                      for state in states)
    except Exception:
        return []


def walk(node, path, out):
    if len(out) >= MAX_NODES:
        return
    try:
        entry = {
            "path": ".".join(str(index) for index in path),
            "role": node.getRoleName(),
            "name": node.name or "",
            "description": node.description or "",
            "text": text_of(node),
            "value": value_of(node),
            "actions": actions_of(node),
            "extents": extents_of(node),
            "states": states_of(node),
        }
        count = node.childCount
    except Exception:  # a node that vanished while the tree was walked
        return
    out.append(entry)
    for index in range(count):
        try:
            child = node.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            walk(child, path + [index], out)


def node_at(path):
    desktop = pyatspi.Registry.getDesktop(0)
    node = desktop
    for index in path:
        node = node.getChildAtIndex(index)
        if node is None:
            raise SystemExit(f"no node at {path}")
    return node


def main(arguments):
    if not arguments:
        raise SystemExit(__doc__)
    command = arguments[0]
    if command == "dump":
        desktop = pyatspi.Registry.getDesktop(0)
        out = []
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None:
                walk(application, [index], out)
        json.dump(out, sys.stdout)
        return 0
    if command == "do" and len(arguments) >= 2:
        path = [int(part) for part in arguments[1].split(".")]
        node = node_at(path)
        action = node.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        wanted = 0
        if len(arguments) >= 3:
            if arguments[2] not in names:
                raise SystemExit(f"the node has no action {arguments[2]!r}: {names}")
            wanted = names.index(arguments[2])
        if not names:
            raise SystemExit("the node has no action")
        return 0 if action.doAction(wanted) else 1
    if command == "value" and len(arguments) >= 2:
        node = node_at([int(part) for part in arguments[1].split(".")])
        try:
            value = node.queryValue()
        except NotImplementedError:
            raise SystemExit("the node has no Value interface")
        if len(arguments) >= 3:
            value.currentValue = float(arguments[2])
        json.dump({"minimum": value.minimumValue, "maximum": value.maximumValue, "current": value.currentValue,
                   "step": value.minimumIncrement}, sys.stdout)
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
