#!/usr/bin/python3
"""For bench/steps.py: Add by Enter as a person does it in the window.

Connected to the X server of DISPLAY, it waits for the program's window
and its status line (the window's _FERROWYN_STATUS_LINE, which the window
display sets to the line it draws) to say ROWS rows, clears both fields
and types NAME and ADDRESS with the X server's keyboard (XTest, as
tests/desktop/desktop_session.py does), then presses Enter and waits for
the status line to say one row more.  Prints the wall seconds from the
Enter to that and the program's processor seconds over the same span
(/proc/PID/schedstat), then presses Esc, which ends the program.

  bench/window_person.py PID ROWS NAME ADDRESS
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
from desktop_session import Xserver  # noqa: E402

PATIENCE = 120.0


def main():
    pid, rows, name, address = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    server = Xserver(None, os.environ["DISPLAY"])
    atom = server.x.intern_atom("_FERROWYN_STATUS_LINE")

    def status():
        window = server.find_window("Ferrowyn")
        if not window:
            return ""
        value = window.get_full_property(atom, 0)
        return value.value.decode("utf-8", errors="replace") if value else ""

    def wait_rows(count):
        pattern = re.compile(r"\b%d rows\b|\bof %d\b" % (count, count))
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            if pattern.search(status()):
                return time.monotonic()
            time.sleep(0.0005)
        sys.exit("window_person.py: the window never said %d rows (it says %r)" % (count, status()))

    def cpu():
        with open("/proc/%s/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9

    try:
        wait_rows(rows)
        # Both fields hold the first row's texts: cleared with BackSpace.
        server.key("End")
        for _ in range(130):
            server.key("BackSpace")
        server.type(name)
        server.key("Tab")
        server.key("End")
        for _ in range(20):
            server.key("BackSpace")
        server.type(address)
        time.sleep(0.3)  # the typing taken in and drawn
        before, begin = cpu(), time.monotonic()
        server.key("Return")
        end = wait_rows(rows + 1)
        print("%.6f %.6f" % (end - begin, cpu() - before), flush=True)
        server.key("Escape")
    finally:
        server.close()


if __name__ == "__main__":
    main()
