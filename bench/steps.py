# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a command that prints a line as each of its steps begins ("STEP") and another as it ends
("STEP shown"), stamps each line as it arrives, and prints "STEP milliseconds" for every step, in
order. The clock is this process's: the command itself keeps no time.

    steps.py COMMAND [ARG...]
"""

import subprocess
import sys
import time


def main():
    proc = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, bufsize=0)
    begun = {}
    for line in iter(proc.stdout.readline, b""):
        now = time.monotonic()
        text = line.decode("utf-8", "replace").rstrip("\n")
        if text.endswith(" shown") and text[:-6] in begun:
            print("%s %.3f" % (text[:-6], (now - begun.pop(text[:-6])) * 1e3))
        elif " " not in text:
            begun[text] = now
    if proc.wait() != 0:
        sys.exit("steps.py: %s failed" % sys.argv[1])


if __name__ == "__main__":
    main()
