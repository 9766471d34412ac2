# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys through the main window at start-up: what it lists and shows for the stored directory,
and how it looks.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_main_window.py KESTROVA_BINARY`.
"""

import contextlib
import fcntl
import os
import shutil
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from harness import HarnessError, wait_for_value, wait_until  # noqa: E402

# A message box raised at start-up may come a moment after the main window maps.
MESSAGE_BOX_GRACE = 1.5


def make_batch_dir(s):
    """Batch files in three letter cases, one file that is no batch file, and a directory whose
    name matches the pattern but that is no file."""
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    for name in ("Gamma.Bat", "notes.txt", "ALPHA.BAT", "beta.bat"):
        with open(os.path.join(batch, name), "wb") as f:
            f.write(b"REM " + name.encode() + b"\r\n@echo off\r\n")
    os.mkdir(os.path.join(batch, "sub.bat"))
    return batch


def list_items(s, lst):
    return [s.text_of(item) for item in s.find_all(role="list item", root=lst)]


def assert_no_message_box(s):
    """The program shows its main window alone: one mapped X window, and one showing top-level
    accessible, both named "Kestrova"."""
    time.sleep(MESSAGE_BOX_GRACE)
    assert s.program.alive(), "the program ended"
    windows = s.windows()
    names = [s.window_name(w) for w in windows]
    assert names == ["Kestrova"], f"mapped windows of the program: {names}"
    app = s.app()
    showing = []
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top is not None and s.has_state(top, s.pyatspi.STATE_SHOWING):
            showing.append((top.getRoleName(), top.name))
    assert len(showing) == 1 and showing[0][1] == "Kestrova", f"showing top-level windows: {showing}"
    boxes = [(a.getRoleName(), s.text_of(a)) for role in ("alert", "dialog")
             for a in s.find_all(role=role, root=app)]
    assert not boxes, f"message boxes: {boxes}"


def test_lists_batch_files_of_stored_directory(s):
    batch = make_batch_dir(s)
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)

    lst = s.find(role="list")
    expected = ["ALPHA.BAT", "beta.bat", "Gamma.Bat"]
    wait_for_value(lambda: list_items(s, lst), expected, what="entries of the file list")
    s.find(name="3 Files", role="label")
    s.find(name=batch + "/", role="label")

    # A screen reader finds every push button by its caption, the picture button by what it does,
    # and reads the 3-D panels' captions.
    for caption in ("Run", "View", "Edit", "Make", "Delete", "Exit", "PIF Editor", "Restart Win",
                    "Reboot PC", "Change Batch Directory"):
        s.find(name=caption, role="push button")
    for caption in ("Batch Files", "Description", "Path To Batch Files"):
        s.find(name=caption)
    # The resource meter: "65" until the first tick a second after start, then a percentage.
    wait_until(lambda: [a for a in s.find_all(role="label") if re.fullmatch(r"65|\d+%", s.text_of(a))],
               what="the resource meter")

    run = s.find(name="Run", role="push button")
    wait_until(lambda: s.has_state(run, s.pyatspi.STATE_FOCUSED), what="the focus on \"Run\"")

    items = s.find_all(role="list item", root=lst)
    s.click(items[1])
    selected = lambda: [s.text_of(i) for i in items if s.has_state(i, s.pyatspi.STATE_SELECTED)]
    wait_for_value(selected, ["beta.bat"], what="selected entries after clicking the second")

    # Centred on the 1024 x 768 screen, frame included.
    window = s.windows()[0]
    def centre():
        x, y, w, h = s.frame_geometry(window)
        return abs(2 * x + w - 1024) <= 2 and abs(2 * y + h - 768) <= 2
    wait_until(centre, what=f"the window centred (framed at {s.frame_geometry(window)})")


def test_lists_batch_files_of_non_ascii_directory(s):
    # Stored as the file system spells it (UTF-8 here), the name reads back as it was written.
    batch = os.path.join(s.tmp, "Stapel-Dateien äöü")
    os.mkdir(batch)
    for name in ("start.bat", "BACKUP.BAT", "readme.txt"):
        with open(os.path.join(batch, name), "wb") as f:
            f.write(b"REM " + name.encode() + b"\r\n")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)

    lst = s.find(role="list")
    wait_for_value(lambda: list_items(s, lst), ["BACKUP.BAT", "start.bat"], what="entries of the file list")
    s.find(name="2 Files", role="label")
    s.find(name=batch + "/", role="label")


def test_first_start_creates_empty_settings_file(s):
    config = os.path.join(s.tmp, "config")
    os.mkdir(config)
    s.start_kestrova(config)

    # The load handler creates it before the window is shown.
    settings = os.path.join(config, "kestrova", "kestrova.inf")
    assert os.path.isfile(settings), f"{settings} was not created"
    assert os.path.getsize(settings) == 0, f"{settings} holds {open(settings, 'rb').read()!r}"
    assert_no_message_box(s)


def test_stored_directory_missing(s):
    gone = os.path.join(s.tmp, "gone")
    s.start_kestrova(os.path.join(s.tmp, "config"), gone)

    assert_no_message_box(s)
    s.find(name=gone + "/", role="label")


# docs/main-window.png shows the batch directory /tmp/shot/bat/ with these files, none selected.
DOCUMENTED_DIR = "/tmp/shot/bat"
DOCUMENTED_FILES = ("BACKUP.BAT", "build.bat", "Clean.bat", "network.bat")
DOCUMENTED_PICTURE = os.path.join(HERE, "..", "..", "docs", "main-window.png")


@contextlib.contextmanager
def documented_batch_dir():
    """/tmp/shot/bat with the files of the documented picture, made for the journey and removed
    after it. The path is shown in the picture, so it cannot live in the session's own temporary
    directory: a lock file keeps two runs from sharing it, a marker file tells a leftover of an
    ended run from a folder someone else made (which is never touched)."""
    top = os.path.dirname(DOCUMENTED_DIR)
    marker = os.path.join(top, ".made-by-kestrova-e2e")
    with open(top + ".kestrova-e2e.lock", "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            if os.path.lexists(top):
                if not os.path.isfile(marker):
                    raise HarnessError(f"{top} exists and was not made by this harness; the journey "
                                       f"needs {DOCUMENTED_DIR}/ as docs/main-window.png shows it")
                shutil.rmtree(top)
            os.mkdir(top)
            open(marker, "w").close()
            os.mkdir(DOCUMENTED_DIR)
            for name in DOCUMENTED_FILES:
                with open(os.path.join(DOCUMENTED_DIR, name), "wb") as f:
                    f.write(b"REM " + name.encode() + b"\r\n@echo off\r\n")
            yield DOCUMENTED_DIR
        finally:
            if os.path.isfile(marker):
                shutil.rmtree(top, ignore_errors=True)
            fcntl.flock(lock, fcntl.LOCK_UN)


def test_main_window_looks_as_documented(s):
    looks_as_documented(s)


def test_qt_options_are_taken_and_the_style_stays(s):
    # Qt's own options pass the command line; a style asked for there gives way to the fixed look.
    looks_as_documented(s, ["-platform", "xcb", "-style", "fusion"])


def looks_as_documented(s, arguments=()):
    # The picture is of the window as it opens: "Run" has the focus, nothing is selected.
    with documented_batch_dir() as batch:
        s.start_kestrova(os.path.join(s.tmp, "config"), batch, arguments)
        s.find(name="4 Files", role="label")
        s.find(name=batch + "/", role="label")
        run = s.find(name="Run", role="push button")
        wait_until(lambda: s.has_state(run, s.pyatspi.STATE_FOCUSED), what="the focus on \"Run\"")
        # The pointer starts at the screen's centre, over the window: out of the way.
        s.move_pointer(0, 0)
        # The resource meter shows this machine's figure from the first tick on: left out here
        # (the unit test compares it against a fixed figure).
        meter = next(a for a in s.find_all(role="label") if re.fullmatch(r"65|\d+%", s.text_of(a)))
        # The client area only: the frame's title is drawn by openbox with the system's fonts.
        s.assert_looks_like(DOCUMENTED_PICTURE, masks=[s.extents(meter)])
        s.stop_program()  # before its batch directory goes


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
