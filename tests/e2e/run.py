"""Runs one end-to-end scenario: python3 run.py --app <kestrevane> --artifacts <folder> <module> <name>."""

import argparse
import importlib
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("module")
    parser.add_argument("name")
    options = parser.parse_args()

    module = importlib.import_module(options.module)
    scenario = getattr(module, f"scenario_{options.name}")
    settings = getattr(module, f"SESSION_{options.name}", {})
    session = Session(options.app, options.artifacts, options.name, **settings)
    try:
        session.start()
        scenario(session)
    except Exception:  # a failed check or a tool that broke: report and fail the test
        traceback.print_exc()
        for index, app in enumerate(session.apps):
            print(f"--- log of launch {index} (pid {app.pid}) ---")
            try:
                print(app.log())
            except OSError:
                pass
        return 1
    finally:
        session.stop()
    print(f"scenario {options.module}.{options.name} passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
