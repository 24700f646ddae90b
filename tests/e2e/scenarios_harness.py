"""Scenarios of the harness itself: what it reads from the X server holds while windows come and go."""

import os
import subprocess
import sys

CHURN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window_churn.py")
READS = 40


def scenario_window_listing_survives_windows_that_vanish(session):
    churn = subprocess.Popen([sys.executable, CHURN], env=session.env(), stderr=subprocess.PIPE, text=True)
    try:
        for _ in range(READS):
            session.windows()
            assert session.find_window("strip") is None
        assert churn.poll() is None, f"the window churn ended: {churn.stderr.read()}"
    finally:
        churn.kill()
        churn.wait()
