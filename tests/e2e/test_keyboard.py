# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys with the keyboard alone, from the main window's first focus: View, Edit and Save,
Make through the Save As dialog, Delete, and the directory change. No pointer moves; AT-SPI only
reads what the windows show.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_keyboard.py KESTROVA_BINARY`.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import read_bytes as read, wait_for_value, wait_until, write_files  # noqa: E402


def make_batch_dir(s):
    return write_files(os.path.join(s.tmp, "batch"), {
        "ALPHA.BAT": b"REM Alpha one\r\necho a\r\n", "BETA.BAT": b"echo b\r\n", "more/GAMMA.BAT": b"REM Gamma\r\n"})


def window_names(s):
    return [s.program.title(w) for w in s.program.windows()]


def focused(s, name, role="push button", root=None):
    """Waits until the control called name has the keyboard focus; asks anew each time, since a
    closing window's controls may still be listed for a moment."""
    return wait_until(lambda: next((c for c in s.find_all(name=name, role=role, root=root)
                                    if s.has_state(c, s.pyatspi.STATE_FOCUSED)), None),
                      what=f"{role} {name!r} focused")


def highlighted(s):
    lst = s.find(name="Batch files", role="list")
    return [s.text_of(i) for i in s.find_all(role="list item", root=lst)
            if s.has_state(i, s.pyatspi.STATE_SELECTED)]


def type_text(s, text):
    s.run("xdotool", "type", "--delay", "15", text)


def editor_open(s):
    wait_until(lambda: "Batch Editor" in window_names(s), what="the editor")
    focused(s, "Batch file text", role="text")


def editor_closed(s):
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back alone")


def test_every_command_from_the_keyboard(s):
    batch = make_batch_dir(s)
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    focused(s, "Run")

    # The list from no highlight: the first Down highlights the first file.
    s.key("Tab " * 7)
    focused(s, "Batch files", role="list")
    s.key("Down")
    wait_for_value(lambda: highlighted(s), ["ALPHA.BAT"], what="the first file highlighted")
    s.find(name="Alpha one")

    # View, then Close, with Enter on each focused button.
    s.key("shift+Tab " * 4)
    focused(s, "View")
    # The entry under the list's caret is focused no more once the list has lost the focus.
    wait_for_value(lambda: [(o.getRoleName(), o.name) for o in s.find_all()
                            if s.has_state(o, s.pyatspi.STATE_FOCUSED)],
                   [("push button", "View")], what="one focused object")
    s.key("Return")
    editor_open(s)
    wait_until(lambda: not s.has_state(s.find(name="Save", role="push button"), s.pyatspi.STATE_ENABLED),
               what="Save disabled in view mode")
    s.key("Tab Tab")  # the description, then Close: the disabled buttons take no focus
    focused(s, "Close")
    s.key("Return")
    editor_closed(s)

    # Edit, change the body and the description, Save, Close.
    focused(s, "View")
    s.key("Tab Tab")
    focused(s, "Edit")
    s.key("KP_Enter")
    editor_open(s)
    s.key("ctrl+End")
    type_text(s, "echo more")
    s.key("Tab")
    focused(s, "Description", role="text")
    s.key("ctrl+a")
    type_text(s, "Alpha edited")
    s.key("Tab")
    focused(s, "Save")
    s.key("Return")
    alpha = os.path.join(batch, "ALPHA.BAT")
    wait_for_value(lambda: read(alpha), b"REM Alpha edited\r\necho a\r\necho more\r\n", what="ALPHA.BAT saved")
    s.key("Tab " * 4)
    focused(s, "Close")
    s.key("Return")
    editor_closed(s)
    s.find(name="Alpha edited")

    # Make, through the Save As dialog.
    focused(s, "Edit")
    s.key("shift+Tab " * 4)
    focused(s, "Make")
    s.key("Return")
    editor_open(s)
    s.key("ctrl+a")  # over the single space a new file starts with
    type_text(s, "echo new")
    s.key("Tab")
    s.key("ctrl+a")
    type_text(s, "Made by keys")
    s.key("Tab Return")
    dialog = s.find(name="Batch Editor", role="dialog")
    wait_until(lambda: s.has_state(dialog, s.pyatspi.STATE_ACTIVE), what="the Save As dialog active")
    type_text(s, "NEWONE")
    s.key("Return")
    made = os.path.join(batch, "NEWONE.bat")
    wait_for_value(lambda: read(made), b"REM Made by keys\r\necho new\r\n", what="NEWONE.bat")
    focused(s, "Save")
    s.key("Tab " * 4 + "Return")
    editor_closed(s)
    s.find(name="3 Files", role="label")

    # Delete the new file: End highlights the last entry.
    focused(s, "Make")
    s.key("Tab " * 6)
    focused(s, "Batch files", role="list")
    s.key("End")
    wait_for_value(lambda: highlighted(s), ["NEWONE.bat"], what="the last file highlighted")
    s.key("shift+Tab " * 3)
    focused(s, "Delete")
    s.key("Return")
    s.find(name=f"Delete {made}?")
    s.key("Return")  # Yes is the default button
    wait_until(lambda: not os.path.exists(made), what="NEWONE.bat deleted")
    s.find(name="2 Files", role="label")

    # The directory chooser: Esc closes it without a choice, then Enter opens a directory and
    # Enter on OK takes it.
    focused(s, "Delete")
    s.key("Tab Tab")
    focused(s, "Change Batch Directory")
    s.key("Return")
    chooser = s.find(name="Select a Directory", role="dialog")
    focused(s, "Directories", role="list", root=chooser)
    s.key("Escape")
    wait_until(lambda: "Select a Directory" not in window_names(s), what="the chooser closed by Esc")
    s.find(name=batch + "/", role="label")
    focused(s, "Change Batch Directory")
    s.key("Return")
    chooser = s.find(name="Select a Directory", role="dialog")
    directories = focused(s, "Directories", role="list", root=chooser)
    s.key("Down")
    wait_until(lambda: any(s.text_of(i) == "more" and s.has_state(i, s.pyatspi.STATE_SELECTED)
                           for i in s.find_all(role="list item", root=directories)),
               what="\"more\" highlighted in the directories")
    s.key("Return")
    more = os.path.join(batch, "more")
    s.find(name=more, role="label", root=chooser)
    s.key("Tab")
    focused(s, "OK", root=chooser)
    s.key("Return")
    s.find(name=more + "/", role="label")
    s.find(name="1 Files", role="label")


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
