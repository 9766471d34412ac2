# SPDX-License-Identifier: GPL-3.0-or-later
"""A journey through the main window's list while other programs work in the batch directory:
files made, removed and renamed there show in the list and its count within a second or two, the
highlighted file stays highlighted, and its description changes only when that file does.

Each test_* function receives a running harness.Session; run them with run_e2e.py.
"""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import wait_for_value  # noqa: E402

# "Within a second or two", with room for a loaded machine.
SHOWS_WITHIN = 4.0
# Where the kernel cannot tell, the directory is looked at every 2 s.
LOOKED_AT_WITHIN = SHOWS_WITHIN + 2.0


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


def test_the_list_follows_a_directory_removed_renamed_and_made_again(s):
    batch = os.path.join(s.tmp, "batch")
    away = os.path.join(s.tmp, "away")
    os.mkdir(batch)
    shell(batch, "printf 'REM First\\r\\n' > ALPHA.BAT; printf 'REM Second\\r\\n' > BETA.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    wait_for_value(lambda: listed(s), ["ALPHA.BAT", "BETA.BAT"], what="the list at start")

    # Removed: the list and its count say so, and the directory made again fills it.
    shutil.rmtree(batch)
    wait_for_value(lambda: listed(s), [], SHOWS_WITHIN, "the list of a removed directory")
    wait_for_value(lambda: count(s), "0 Files", SHOWS_WITHIN, "the count of a removed directory")
    os.mkdir(batch)
    shell(batch, "printf 'REM New\\r\\n' > NEW.BAT")
    wait_for_value(lambda: listed(s), ["NEW.BAT"], LOOKED_AT_WITHIN, "the directory made again")
    wait_for_value(lambda: count(s), "1 Files", SHOWS_WITHIN, "the count of the directory made again")

    # Renamed away: what is done under its new name is not listed; renamed back, it is.
    os.rename(batch, away)
    wait_for_value(lambda: listed(s), [], SHOWS_WITHIN, "the list of a directory renamed away")
    shell(away, ": > MOVED.BAT")
    time.sleep(1.0)
    assert listed(s) == [], listed(s)
    os.rename(away, batch)
    wait_for_value(lambda: listed(s), ["MOVED.BAT", "NEW.BAT"], LOOKED_AT_WITHIN, "the directory renamed back")

    # Followed again as before.
    shell(batch, ": > LATER.BAT")
    wait_for_value(lambda: listed(s), ["LATER.BAT", "MOVED.BAT", "NEW.BAT"], SHOWS_WITHIN, "a file made after")
    wait_for_value(lambda: count(s), "3 Files", SHOWS_WITHIN, "the count after")
    assert s.program.alive()


def kernel_watches(pid, directory):
    """Whether the process has an inotify watch on directory, as /proc tells of its descriptors."""
    inode = "ino:%x " % os.stat(directory).st_ino
    fds = os.path.join("/proc", str(pid), "fdinfo")
    for fd in os.listdir(fds):
        try:
            with open(os.path.join(fds, fd)) as f:
                if any(line.startswith("inotify") and inode in line for line in f):
                    return True
        except OSError:
            pass
    return False


def test_the_list_follows_when_the_kernel_has_no_watch_left(s):
    """Run in a user namespace of its own whose inotify watches are limited to none, and later to
    plenty: the list looks at the directory meanwhile, and takes the kernel's watch once it can."""
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    shell(batch, "printf 'REM First\\r\\n' > ALPHA.BAT")
    limit = "/proc/sys/user/max_inotify_watches"
    s.start_kestrova(os.path.join(s.tmp, "config"), batch,
                     through=["unshare", "--user", "--map-root-user", "--",
                              "/bin/sh", "-c", 'echo 0 > %s && exec "$0" "$@"' % limit])
    wait_for_value(lambda: listed(s), ["ALPHA.BAT"], what="the list at start")
    time.sleep(1.0)
    assert not kernel_watches(s.program.pid, batch)

    shell(batch, ": > GAMMA.BAT")
    wait_for_value(lambda: listed(s), ["ALPHA.BAT", "GAMMA.BAT"], LOOKED_AT_WITHIN, "a file made, no watch left")
    wait_for_value(lambda: count(s), "2 Files", SHOWS_WITHIN, "the count, no watch left")

    subprocess.run(["nsenter", "--user", "--target", str(s.program.pid), "--",
                    "/bin/sh", "-c", "echo 1000 > %s" % limit], check=True, timeout=10)
    wait_for_value(lambda: kernel_watches(s.program.pid, batch), True, LOOKED_AT_WITHIN, "the kernel's watch taken")
    shell(batch, "rm GAMMA.BAT")
    wait_for_value(lambda: listed(s), ["ALPHA.BAT"], SHOWS_WITHIN, "a file removed, watched again")
    assert s.program.alive()
