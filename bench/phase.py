# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command that prints a line as each of its steps begins and ends, stamps each line as it
arrives, and prints the milliseconds from the line that starts with BEGIN to the next line that
starts with END. The clock is this process's: the command itself keeps no time.

    phase.py BEGIN END COMMAND [ARG...]
"""

import os
import subprocess
import sys
import time


def main():
    begin, end, cmd = sys.argv[1].encode(), sys.argv[2].encode(), sys.argv[3:]
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, bufsize=0)
    started = None
    out = proc.stdout
    for line in iter(out.readline, b""):
        now = time.monotonic()
        if started is None and line.startswith(begin):
            started = now
        elif started is not None and line.startswith(end):
            print("%.3f" % ((now - started) * 1e3))
            break
    else:
        proc.wait()
        sys.exit("phase.py: %s never printed %r then %r" % (cmd[0], begin, end))
    out.read()
    if proc.wait() != 0:
        sys.exit("phase.py: %s failed" % cmd[0])


if __name__ == "__main__":
    main()
