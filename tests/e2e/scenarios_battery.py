"""The battery panel with a battery, seen in the running application on a computer that has none:
the application runs in a private mount namespace where a recorded laptop's power_supply tree is
bound over /sys/class/power_supply. The battery drains over a few samples; the panel follows the
charge, says the time remaining, and its history view records the unplugged period; open, the
history scrolls with the panel in the panel's one scroll area. Where the
namespace or the bind mount is refused (no privileges, no user namespaces) the scenario is skipped
with a message saying so."""

import os
import shutil
import subprocess

from accessibility import Accessibility
from fit_checks import FitCheck, contains, parent_path, says
from harness import LAUNCH_TIMEOUT, ScenarioFailure, only, quit_app, wait_until

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "fixtures", "machines", "laptop",
                       "sys", "class", "power_supply")
TARGET = "/sys/class/power_supply"
ENERGY_FULL = 51_300_000  # µWh, the recorded BAT0's energy_full
CHARGES = [75, 74, 73, 72]  # percent, one per sample the panel shows
# The history's cards for a battery unplugged since the launch, the last one first.
HISTORY_CARDS = ["Health and cycle trend", "Recent unplugged periods", "Current unplugged period"]


def namespace_command():
    """The unshare command that may bind over /sys here, or None with the reason it may not."""
    commands = [["unshare", "--mount"]] if os.geteuid() == 0 else []
    commands.append(["unshare", "--mount", "--map-root-user"])
    reasons = []
    for command in commands:
        probe = subprocess.run(command + ["--", "sh", "-c", f'mount --bind "$0" {TARGET}', FIXTURE],
                               capture_output=True, text=True, timeout=30)
        if probe.returncode == 0:
            return command, None
        reasons.append(f"{' '.join(command)}: {probe.stderr.strip() or probe.returncode}")
    return None, "; ".join(reasons)


def set_charge(tree_root, percent):
    battery = os.path.join(tree_root, "BAT0")
    for name, value in (("capacity", percent), ("energy_now", ENERGY_FULL * percent // 100)):
        temporary = os.path.join(battery, f".{name}.tmp")
        with open(temporary, "w", encoding="ascii") as handle:
            handle.write(f"{value}\n")
        os.rename(temporary, os.path.join(battery, name))


def drawn_scroll_bars(nodes):
    return [node for node in nodes if node["role"] == "scroll bar" and "showing" in node["states"]
            and node["extents"] and node["extents"][2] > 0 and node["extents"][3] > 0]


def bring_into_view(session, fit, name):
    """Rolls the mouse wheel over the panel, a notch towards the card named `name` per look, until
    the card lies whole inside the panel's scroll area (or its window, when the panel fits whole).
    The panel never shows more than its own scroll bar (the history has none) and the card is
    drawn (its extents are not empty)."""
    def in_view():
        nodes = fit.window_nodes("panel")
        bars = drawn_scroll_bars(nodes)
        if len(bars) > 1:
            raise ScenarioFailure(f"the panel shows {len(bars)} scroll bars, not one: {bars}")
        # Qt holds a scroll bar in a container of its own, a child of the scroll area.
        area_path = parent_path(parent_path(bars[0]["path"])) if bars else nodes[0]["path"]
        area = next(node["extents"] for node in nodes if node["path"] == area_path)
        cards = [node for node in nodes if node["name"] == name and "showing" in node["states"]]
        if not cards:
            raise ScenarioFailure(f"the open history shows no card {name!r}")
        card = cards[0]["extents"]
        if not card or card[2] <= 0 or card[3] <= 0:
            raise ScenarioFailure(f"the history's card {name!r} is not drawn: extents {card}")
        if contains(area, card):
            return True
        notch = "5" if card[1] + card[3] > area[1] + area[3] else "4"  # 5 rolls down, 4 up
        window = nodes[0]["extents"]
        session.run(["xdotool", "mousemove", "--window", fit.window("panel"), str(area[0] - window[0] + area[2] // 2),
                     str(area[1] - window[1] + area[3] // 2), "click", notch])
        return False

    wait_until(in_view, LAUNCH_TIMEOUT, f"the history's card {name!r} scrolled into the panel")


SESSION_battery_panel_drains_in_a_private_namespace = {"screen": (1280, 800), "state": only("bat")}


def scenario_battery_panel_drains_in_a_private_namespace(session):
    command, refused = namespace_command()
    if command is None:
        print(f"SKIPPED: the battery scenario needs a private mount namespace with a bind mount over {TARGET}, "
              f"which this machine refuses ({refused})")
        return
    power_supply = os.path.join(session.root, "power_supply")
    shutil.copytree(FIXTURE, power_supply)
    set_charge(power_supply, CHARGES[0])
    # The application itself is started unchanged, inside the namespace, once the tree is bound.
    wrapper = os.path.join(session.root, "kestrevane-with-battery")
    with open(wrapper, "w", encoding="utf-8") as handle:
        handle.write("#!/bin/sh\n"
                     f'exec {" ".join(command)} -- sh -c \'mount --bind "$0" {TARGET} && exec "$@"\' '
                     f'"{power_supply}" "{session.app_path}" "$@"\n')
    os.chmod(wrapper, 0o755)
    session.app_path = wrapper

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    fit = FitCheck(session, tree)
    fit.press_in("strip", "Battery")
    wait_until(lambda: (session.property(session.find_window("panel") or "0x0", "_NET_WM_NAME") or "")
               .endswith('"Battery"'), LAUNCH_TIMEOUT, "the Battery panel")
    tree.wait_for_text("Time remaining", timeout=LAUNCH_TIMEOUT)
    for percent in CHARGES:
        set_charge(power_supply, percent)
        tree.wait_for_text(f"{percent}%", timeout=LAUNCH_TIMEOUT)
    # The kernel's energy and power give the time left: 36.936 Wh at 7.421 W is 298.6 minutes.
    tree.wait_for_text("4h 59m remaining", timeout=LAUNCH_TIMEOUT)
    assert not tree.find(contains="No battery"), tree.find(contains="No battery")
    fit.check("the Battery panel", "panel")
    session.screenshot("battery-panel.png")

    # The disclosure's accessible toggle, as a screen reader uses it, opens the history.
    fit.press_in("panel", "Battery history and trends")
    fit.wait_for("panel", contains="Current unplugged period")
    showing = [part for node in fit.window_nodes("panel") if "showing" in node["states"] for part in says(node)]
    assert not any("No battery-powered period" in part for part in showing), \
        "the drained battery's unplugged period is not being recorded"
    # Unplugged, the recent periods card says completed ones appear there, not "Unplug…".
    fit.wait_for("panel", contains="Completed periods appear here")
    assert not any("Unplug your computer" in part for part in showing), showing
    fit.check("the Battery panel's history", "panel")
    session.screenshot("battery-history.png")
    # The history is part of the panel's content, scrolled by the panel's one scroll area: open,
    # it makes the panel taller than this screen allows, and the panel shows one scroll bar, its
    # own. Each card is drawn, inside the panel, and the wheel over the panel brings it into view.
    bars = drawn_scroll_bars(fit.window_nodes("panel"))
    assert len(bars) == 1, f"the panel with its history open shows {len(bars)} scroll bars, not one: {bars}"
    for card in HISTORY_CARDS:
        bring_into_view(session, fit, card)
    session.screenshot("battery-history-scrolled.png")
    quit_app(app)
    fit.report()
