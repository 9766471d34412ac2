# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys through the commands on batch files: the description line, the Options menu from the
keyboard and over the list, Run in DOSBox, Delete, View and Exit.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_batch_commands.py KESTROVA_BINARY`.
"""

import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import wait_for_value, wait_until  # noqa: E402

# DOSBox starts, runs the batch file and closes in about a second; a loaded machine needs longer.
DOSBOX_TIMEOUT = 60


def make_batch_dir(s, files):
    """A batch directory holding files, a dict of name (bytes) to content (bytes)."""
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    for name, content in files.items():
        with open(os.path.join(os.fsencode(batch), name), "wb") as f:
            f.write(content)
    return batch


def items(s):
    lst = s.find(role="list")
    wait_until(lambda: s.find_all(role="list item", root=lst), what="entries in the file list")
    return s.find_all(role="list item", root=lst)


def item(s, name):
    return next(i for i in items(s) if s.text_of(i) == name)


def selected(s):
    return [s.text_of(i) for i in items(s) if s.has_state(i, s.pyatspi.STATE_SELECTED)]


def test_highlight_shows_description(s):
    batch = make_batch_dir(s, {b"ALPHA.BAT": b"@echo off\r\nRem Start network\r\n",
                               b"BETA.BAT": b"@echo off\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "ALPHA.BAT"))
    s.find(name="Start network")
    s.key("Down")  # the keyboard highlights too
    wait_for_value(lambda: selected(s), ["BETA.BAT"], what="the highlight after Down")
    s.find(name="No description available")


def test_menu_from_the_keyboard(s):
    batch = make_batch_dir(s, {b"A.BAT": b"REM a\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.find(name="Run", role="push button")
    options = s.find(name="Options", role="menu item", root=s.find(role="menu bar"))
    entry = s.find(name="Exit Program", role="menu item")
    showing = lambda acc: s.has_state(acc, s.pyatspi.STATE_SHOWING)
    s.key("F10")
    wait_until(lambda: s.has_state(options, s.pyatspi.STATE_FOCUSED), what="\"Options\" selected")
    assert not showing(entry), "F10 opened the menu instead of selecting it"
    s.key("Down")
    wait_until(lambda: showing(entry), what="the open Options menu")
    s.key("Escape Escape")
    wait_until(lambda: not showing(entry), what="the menu closed")
    s.key("alt")  # Alt pressed and released alone does as F10 does
    wait_until(lambda: s.has_state(options, s.pyatspi.STATE_FOCUSED), what="\"Options\" selected by Alt")
    s.key("Return")
    wait_until(lambda: showing(entry), what="the Options menu opened with Enter")
    s.key("Escape Escape")


def test_run_in_dosbox_writes_a_file(s):
    # A leading "-" and shell characters in the name: DOSBox gets it as one absolute path.
    batch = make_batch_dir(s, {b"-$(W)&.BAT": b"@echo off\r\necho written by DOS> OUT.TXT\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "-$(W)&.BAT"))
    s.click(s.find(name="Run", role="push button"))
    out = os.path.join(batch, "OUT.TXT")
    wait_until(lambda: os.path.exists(out) and open(out, "rb").read().strip() == b"written by DOS",
               DOSBOX_TIMEOUT, "OUT.TXT written by the batch file in DOSBox")
    assert not os.path.exists(os.path.join(batch, "W")), "a shell ran part of the name"


def test_popup_menu_deletes_the_highlighted_file(s):
    names = [b"-rf $(touch x).bat", b"KEEP.BAT"]
    batch = make_batch_dir(s, {n: b"REM " + n + b"\r\n" for n in names})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.find(name="2 Files", role="label")
    s.click(item(s, "-rf $(touch x).bat"))
    s.click(item(s, "KEEP.BAT"), button=3)  # the right button leaves the highlight where it was
    s.click(s.find(name="Delete Selected File", role="menu item"))
    path = os.path.join(batch, "-rf $(touch x).bat")
    s.find(name=f"Delete {path}?")
    assert selected(s) == ["-rf $(touch x).bat"], f"highlight moved: {selected(s)}"
    s.key("Return")  # Yes is the default button
    wait_until(lambda: not os.path.exists(path), what="the file deleted")
    s.find(name="1 Files", role="label")
    assert os.path.exists(os.path.join(batch, "KEEP.BAT"))
    assert not os.path.exists(os.path.join(batch, "x")), "a shell ran part of the name"


def test_view_opens_the_editor_read_only(s):
    batch = make_batch_dir(s, {b"A.BAT": b"REM about a\r\necho a\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "A.BAT"))
    s.click(s.find(name="View", role="push button"))
    save = s.find(name="Save", role="push button")
    wait_until(lambda: not s.has_state(save, s.pyatspi.STATE_ENABLED), what="Save disabled")
    wait_until(lambda: [s.window_name(w) for w in s.windows()] == ["Batch Editor"],
               what="the main window minimised behind the editor")
    s.click(s.find(name="Close", role="push button"))
    wait_until(lambda: [s.window_name(w) for w in s.windows()] == ["Kestrova"],
               what="the main window back")


def test_exit_shows_about_then_ends(s):
    batch = make_batch_dir(s, {b"A.BAT": b"REM a\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(s.find(name="Exit", role="push button"))
    s.find(name="OK", role="push button")
    wait_until(lambda: "About Kestrova" in [s.window_name(w) for w in s.windows()],
               what="the About window")
    s.key("Return")
    wait_until(lambda: not s.program.alive(), what="the program ended")


def test_a_fifo_named_bat_never_holds_the_window(s):
    batch = make_batch_dir(s, {b"A.BAT": b"REM alpha\r\n", b"PIPE.BAT": b"REM pipe\r\n",
                               b"Z.BAT": b"REM zulu\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "PIPE.BAT"))
    s.find(name="pipe")
    # Replaced by a FIFO while highlighted: read as a file, it would wait for a writer for good.
    # The list follows the folder and lists regular files only, so the FIFO leaves it; the
    # description stays, nothing waits, and the window goes on answering.
    pipe = os.path.join(batch, "PIPE.BAT")
    os.remove(pipe)
    os.mkfifo(pipe)
    wait_for_value(lambda: [s.text_of(i) for i in items(s)], ["A.BAT", "Z.BAT"], what="the FIFO left the list")
    s.find(name="2 Files")
    s.find(name="pipe")
    s.click(item(s, "Z.BAT"))
    s.find(name="zulu")
    s.key("Up")
    wait_for_value(lambda: selected(s), ["A.BAT"], what="the highlight moved up")
    s.find(name="alpha")
    assert stat.S_ISFIFO(os.stat(pipe).st_mode)


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
