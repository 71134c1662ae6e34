#!/usr/bin/python3
"""The close box, over and over: the real program on a virtual display, left disconnected and
connected to the simulated gateway in turn, is closed as a window manager's close box does it.
Each close must end the program within the limit; the first that does not stops the run, with
what the program's threads were doing.  Busy processes beside it can load the machine."""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session_test  # noqa: E402
from desktop import Desktop  # noqa: E402
from session_test import Gateway, connect_over_lan  # noqa: E402

# A busy loop that ends when the run does, however the run ends.
BUSY_LOOP = "import os\nparent = os.getppid()\nwhile os.getppid() == parent:\n    pass\n"


class CloseNotHonoured(Exception):
    pass


def close_once(desktop, program, connected, limit):
    """Starts the program, connects it when asked, closes its window and returns how long it
    took to end."""
    gateway = Gateway() if connected else None
    try:
        app = desktop.launch([program])
        try:
            window = app.window("Tickwell", timeout=60)
            if connected:
                connect_over_lan(window, gateway)
                window.find("push button", "切断", timeout=60)
            started = time.monotonic()
            window.close()
            try:
                code = app.wait_exit(limit)
            except subprocess.TimeoutExpired:
                raise CloseNotHonoured(
                    "not ended %g s after the close; its windows: %r; its threads:\n%s"
                    % (limit, desktop.x_windows(app.pid), app.stacks())) from None
            took = time.monotonic() - started
            if code != 0:
                raise CloseNotHonoured("ended with %d; it printed:\n%s" % (code, app.log))
            return took
        finally:
            app.terminate()
    finally:
        if gateway:
            gateway.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tickwell", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--closes", type=int, default=200)
    parser.add_argument("--limit", type=float, default=10.0,
                        help="seconds a close may take to end the program")
    parser.add_argument("--load", type=int, default=0,
                        help="busy processes to run beside it, one CPU's worth each")
    options = parser.parse_args()
    session_test.PROGRAMS.sim = options.sim

    load = [subprocess.Popen([sys.executable, "-c", BUSY_LOOP]) for _ in range(options.load)]
    started = time.monotonic()
    took = {False: [], True: []}
    try:
        with Desktop() as desktop:
            for number in range(1, options.closes + 1):
                connected = number % 2 == 0
                what = "connected" if connected else "disconnected"
                try:
                    took[connected].append(
                        close_once(desktop, options.tickwell, connected, options.limit))
                except CloseNotHonoured as failure:
                    print("close %d of %d (%s): %s" % (number, options.closes, what, failure))
                    return 1
                print("close %d (%s): ended in %.2f s" % (number, what, took[connected][-1]),
                      flush=True)
    finally:
        for process in load:
            process.kill()
            process.wait()
    for connected, times in took.items():
        if times:
            print("%s: %d closes, median %.2f s, slowest %.2f s"
                  % ("connected" if connected else "disconnected", len(times),
                     statistics.median(times), max(times)))
    print("%d closes honoured in %.0f s, beside %d busy processes"
          % (options.closes, time.monotonic() - started, options.load))
    return 0


if __name__ == "__main__":
    sys.exit(main())
