# SPDX-License-Identifier: GPL-3.0-or-later
"""A journey through the main window's list while other programs work in the batch directory:
files made, removed and renamed there show in the list and its count within a second or two, the
highlighted file stays highlighted, and its description changes only when that file does.

Each test_* function receives a running harness.Session; run them with run_e2e.py.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import wait_for_value  # noqa: E402

# "Within a second or two", with room for a loaded machine.
SHOWS_WITHIN = 4.0


def listed(s):
    lst = s.find(role="list")
    return [s.text_of(i) for i in s.find_all(role="list item", root=lst)]


def selected(s):
    lst = s.find(role="list")
    return [s.text_of(i) for i in s.find_all(role="list item", root=lst)
            if s.has_state(i, s.pyatspi.STATE_SELECTED)]


def count(s):
    return next((s.text_of(a) for a in s.find_all(role="label") if re.fullmatch(r"\d+ Files", s.text_of(a))), None)


def shell(batch, script):
    """Another program at work in the batch directory."""
    subprocess.run(["/bin/sh", "-c", script], cwd=batch, check=True, timeout=30)


def test_the_list_follows_the_batch_directory(s):
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    shell(batch, "printf 'REM First\\r\\n' > ALPHA.BAT; printf 'REM Second\\r\\n' > BETA.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    wait_for_value(lambda: listed(s), ["ALPHA.BAT", "BETA.BAT"], what="the list at start")
    lst = s.find(role="list")
    s.click(next(i for i in s.find_all(role="list item", root=lst) if s.text_of(i) == "BETA.BAT"))
    s.find(name="Second")

    shell(batch, "printf 'echo\\r\\n' > GAMMA.BAT; printf 'not batch\\r\\n' > notes.txt")
    wait_for_value(lambda: listed(s), ["ALPHA.BAT", "BETA.BAT", "GAMMA.BAT"], SHOWS_WITHIN, "a file made")
    wait_for_value(lambda: count(s), "3 Files", SHOWS_WITHIN, "the count after a file was made")
    shell(batch, "rm ALPHA.BAT; mv GAMMA.BAT DELTA.BAT")
    wait_for_value(lambda: listed(s), ["BETA.BAT", "DELTA.BAT"], SHOWS_WITHIN, "a file removed, one renamed")
    wait_for_value(lambda: count(s), "2 Files", SHOWS_WITHIN, "the count after a removal")
    # The highlight stayed on its file throughout, its description unread and unchanged.
    assert selected(s) == ["BETA.BAT"], selected(s)
    s.find(name="Second")

    # A burst of files made at once: all of them come, and the program keeps up.
    shell(batch, "i=0; while [ $i -lt 2000 ]; do : > B$i.BAT; i=$((i+1)); done")
    wait_for_value(lambda: count(s), "2002 Files", SHOWS_WITHIN, "the count after a burst")
    assert selected(s) == ["BETA.BAT"], selected(s)

    # The highlighted file rewritten in place: its description is read again.
    shell(batch, "printf 'REM Rewritten elsewhere\\r\\n' > BETA.BAT")
    s.find(name="Rewritten elsewhere", timeout=SHOWS_WITHIN)
    assert s.program.alive()
