# SPDX-License-Identifier: GPL-3.0-or-later
"""A journey through the main window as a screen reader reads it over AT-SPI: every control with
its role, its name and, where the window has a help text for it, that text as its description.
Text displays (labels and 3-D panels) are named by what they show, as Qt names a label.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_accessibility.py KESTROVA_BINARY`.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import a11y  # noqa: E402
from harness import read_bytes as read, wait_for_value, wait_until, write_files, write_settings  # noqa: E402

DESCRIPTION_HELP = ("Description of selected batch file. The description is taken from the first REM "
                    "statement in the file.")
HELP_HELP = "Move the mouse over any area for context-sensitive help."
RUN_HELP = "Run the highlighted batch file."
METER = re.compile(r"65|\d+%")  # "65" until the first tick, then the machine's figure


def main_window_controls(batch):
    """(role, name, description) of every control, in the order the window makes them; a name may
    be a pattern."""
    return [
        ("label", METER, "Available Resources"),
        ("push button", "Reboot PC", "Reboot PC"),
        ("push button", "Restart Win", "Restart Windows"),
        ("push button", "PIF Editor", "Call the PIF editor.  The batch file's path will be copied to the "
                                      "clipboard.  <Ctrl-V> will paste the path in the PIF editor's "
                                      "Program Filename box."),
        ("label", "Path To Batch Files", ""),
        ("label", "Description", ""),
        ("label", "", DESCRIPTION_HELP),  # shows nothing until a file is highlighted
        ("label", "", HELP_HELP),         # shows nothing until the pointer moves over a control
        ("panel", "Batch Files", ""),
        ("list", "Batch files", "Batch files in selected directory.  Note: The file must have the *.bat "
                                "extension.  Right-click mouse for popup menu."),
        ("label", "2 Files", "Number of batch files"),
        ("push button", "Change Batch Directory",
         "Press the button to create or update the path to your batch files."),
        ("push button", "Edit", "Edit the highlighted batch file."),
        ("push button", "Delete", "Delete the batch file."),
        ("push button", "View", "View the contents of the highlighted batch file."),
        ("push button", "Exit", "Exit the program."),
        ("push button", "Make", "Create a new batch file."),
        ("push button", "Run", RUN_HELP),
        ("label", batch + "/", "This is the path to your batch files."),
        ("menu item", "Options", ""),
        ("menu item", "PIF Editor", ""),
        ("menu item", "Run Selected File", ""),
        ("menu item", "View Selected File", ""),
        ("menu item", "Edit Selected File", ""),
        ("menu item", "Make a New Batch File", ""),
        ("menu item", "Delete Selected File", ""),
        ("menu item", "Exit Program", ""),
        ("menu item", "About Kestrova", ""),
    ]


# What holds the controls without being one: the client area, the menu bar and its popup menu;
# the menu's separators, and the list's entries, which are its content.
STRUCTURE = {"filler", "menu bar", "popup menu", "separator", "list item"}


def read_controls(s, node, found):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        a11y.fresh(child)  # asks anew: names and descriptions change as the program runs
        if child.getRoleName() not in STRUCTURE:
            found.append((child.getRoleName(), child.name, child.description))
        read_controls(s, child, found)
    return found


def matches(expected, actual):
    role, name, description = expected
    got_role, got_name, got_description = actual
    named = name.fullmatch(got_name) if isinstance(name, re.Pattern) else name == got_name
    return role == got_role and bool(named) and description == got_description


def test_every_control_is_named_and_described(s):
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    for name in ("GO.BAT", "backup.bat"):
        with open(os.path.join(batch, name), "wb") as f:
            f.write(b"REM Copies the day's work\r\n")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.find(name="2 Files", role="label")
    window = s.find(name="Kestrova", role="frame")

    found = read_controls(s, window, [])
    expected = main_window_controls(batch)
    wrong = [(want, got) for want, got in zip(expected, found) if not matches(want, got)]
    assert len(found) == len(expected) and not wrong, (
        f"{len(found)} controls read, {len(expected)} expected; differing: {wrong}; "
        f"extra: {found[len(expected):]}; missing: {expected[len(found):]}")
    # Every control has a name, but the text displays that show nothing yet.
    unnamed = [c for c in found if not c[1] and c[2] not in (DESCRIPTION_HELP, HELP_HELP)]
    assert not unnamed, f"controls without a name: {unnamed}"

    # The text displays read what they show once they show it.
    lst = s.find(name="Batch files", role="list")
    entries = s.find_all(role="list item", root=lst)
    assert [s.text_of(e) for e in entries] == ["backup.bat", "GO.BAT"]
    s.click(entries[0])
    description = s.find(name="Copies the day's work", role="label")
    assert description.description == DESCRIPTION_HELP
    s.move_pointer(*centre(s.extents(s.find(name="Run", role="push button"))))
    help_line = s.find(name=RUN_HELP, role="label")
    assert help_line.description == HELP_HELP


def press(s, name, root=None):
    """Presses a push button through its AT-SPI action, as a screen reader does."""
    button = s.find(name=name, role="push button", root=root)
    wait_until(lambda: s.has_state(button, s.pyatspi.STATE_ENABLED), what=f"{name!r} enabled")
    button.queryAction().doAction(0)


def set_text(s, field, text):
    a11y.fresh(field).queryEditableText().setTextContents(text)


def focused_objects(s):
    """Every object of the program that says it has the keyboard focus."""
    return [(o.getRoleName(), o.name) for o in s.find_all() if s.has_state(o, s.pyatspi.STATE_FOCUSED)]


def frames(s):
    return sorted(f.name for f in s.find_all(role="frame"))


def select_entry(s, lst, name):
    """Highlights the entry called name through the list's Selection interface."""
    entries = [s.text_of(i) for i in s.find_all(role="list item", root=lst)]
    assert a11y.fresh(lst).querySelection().selectChild(entries.index(name))
    wait_until(lambda: [a11y.fresh(lst).querySelection().getSelectedChild(0).name] == [name],
               what=f"{name} selected")


def journey_files(s):
    return write_files(os.path.join(s.tmp, "batch"), {
        "ALPHA.BAT": b"REM Alpha one\r\necho a\r\n", "BETA.BAT": b"REM Beta two\r\n", "more/GAMMA.BAT": b"REM Gamma\r\n"})


def editor_gone(s):
    wait_until(lambda: "Batch Editor" not in frames(s), what="the editor gone")


def test_every_command_through_the_screen_reader(s):
    batch = journey_files(s)
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    every_command_through_at_spi(s, batch, on_x11=True)


def test_every_command_through_the_screen_reader_on_wayland_alone(s):
    # weston without XWayland: the program is a Wayland client, and AT-SPI works as on X11.
    import program as programs
    from test_wayland import SOCKET, start_weston
    start_weston(s)
    batch = journey_files(s)
    config = os.path.join(s.tmp, "config")
    write_settings(config, batch)
    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    env.update({"XDG_CONFIG_HOME": config, "XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": SOCKET,
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    cwd = os.path.join(s.tmp, "cwd")
    os.mkdir(cwd)
    s.program = programs.Program(s, s.spawn("kestrova", [s.binary], env=env, cwd=cwd), "kestrova", "Kestrova")
    every_command_through_at_spi(s, batch, on_x11=False)


def every_command_through_at_spi(s, batch, on_x11):
    """View, Edit, Make, Delete and, on X11, the directory change, through AT-SPI alone."""
    s.find(name="Run", role="push button")
    # A headless compositor gives no window the keyboard: the focus is checked on X11.
    if on_x11:
        wait_for_value(lambda: focused_objects(s), [("push button", "Run")], what="one focused object")
    lst = s.find(name="Batch files", role="list")
    assert a11y.fresh(lst).querySelection().nSelectedChildren == 0

    # A highlight through the Selection interface, and through an entry's own action, is the
    # program's: it shows the description, and View opens that file.
    select_entry(s, lst, "BETA.BAT")
    s.find(name="Beta two")
    selection = a11y.fresh(lst).querySelection()
    assert [selection.isChildSelected(i) for i in range(2)] == [False, True]
    # Taken off through it, the highlight is gone for the program too.
    assert selection.clearSelection()
    press(s, "View")
    s.find(name="No file selected.")
    press(s, "OK")
    wait_until(lambda: not s.find_all(name="No file selected."), what="the message closed")
    alpha = next(i for i in s.find_all(role="list item", root=lst) if s.text_of(i) == "ALPHA.BAT")
    alpha.queryAction().doAction(0)
    s.find(name="Alpha one")
    assert a11y.fresh(lst).querySelection().getSelectedChild(0).name == "ALPHA.BAT"
    # The list's entry is not focused while the focus is on a button.
    if on_x11:
        wait_for_value(lambda: focused_objects(s), [("push button", "Run")], what="one focused object")

    press(s, "View")
    editor = s.find(name="Batch Editor", role="frame")
    body = s.find(name="Batch file text", role="text", root=editor)
    wait_until(lambda: a11y.fresh(body).queryText().getText(0, -1).startswith("REM Alpha one"),
               what="ALPHA.BAT in the editor")
    if on_x11:
        # Minimised, the main window is named by the caption it shows.
        wait_until(lambda: [s.program.title(w) for w in s.program.windows()] == ["Batch Editor"],
                   what="the main window minimised")
        wait_until(lambda: any(re.fullmatch(r"Resources: \d+%", n) for n in frames(s)),
                   what="the minimised main window named by its caption")
    press(s, "Close", root=editor)
    editor_gone(s)
    if on_x11:
        wait_until(lambda: frames(s) == ["Kestrova"], what="the main window back")

    # Edit: a new description, saved.
    press(s, "Edit")
    editor = s.find(name="Batch Editor", role="frame")
    set_text(s, s.find(name="Description", role="text", root=editor), "Alpha by ear")
    press(s, "Save", root=editor)
    path = os.path.join(batch, "ALPHA.BAT")
    wait_for_value(lambda: read(path), b"REM Alpha by ear\r\necho a\r\n", what="ALPHA.BAT saved")
    press(s, "Close", root=editor)
    editor_gone(s)
    s.find(name="Alpha by ear")

    # Make, named in the Save As dialog. On a compositor without a seat, Qt 6.4's Wayland client
    # died here, drawing the name box (the program now takes Qt's client-side input context there).
    press(s, "Make")
    editor = s.find(name="Batch Editor", role="frame")
    set_text(s, s.find(name="Description", role="text", root=editor), "Made by ear")
    press(s, "Save", root=editor)
    dialog = s.find(name="Batch Editor", role="dialog")
    if on_x11:
        wait_until(lambda: s.has_state(dialog, s.pyatspi.STATE_ACTIVE), what="the Save As dialog active")
        name_box = wait_until(lambda: next((t for t in s.find_all(role="text", root=dialog)
                                            if s.has_state(t, s.pyatspi.STATE_FOCUSED)), None),
                              what="the focused name box")
    else:
        name_box = s.find(name="File name:", role="text", root=dialog)
    set_text(s, name_box, "EARED")
    press(s, "Save", root=dialog)
    made = os.path.join(batch, "EARED.bat")
    wait_for_value(lambda: read(made), b"REM Made by ear\r\n \r\n", what="EARED.bat")
    press(s, "Close", root=editor)
    editor_gone(s)
    s.find(name="3 Files", role="label")

    # Delete the new file.
    lst = s.find(name="Batch files", role="list")
    select_entry(s, lst, "EARED.bat")
    press(s, "Delete")
    s.find(name=f"Delete {made}?")
    press(s, "Yes")
    wait_until(lambda: not os.path.exists(made), what="EARED.bat deleted")
    s.find(name="2 Files", role="label")
    if not on_x11:
        return  # a key is passed on through the X server

    # The directory change: the directory highlighted through Selection, opened with Enter as a
    # screen reader passes it on, and taken with OK.
    press(s, "Change Batch Directory")
    chooser = s.find(name="Select a Directory", role="dialog")
    directories = s.find(name="Directories", role="list", root=chooser)
    select_entry(s, directories, "more")
    a11y.fresh(directories).queryComponent().grabFocus()
    wait_until(lambda: s.has_state(directories, s.pyatspi.STATE_FOCUSED), what="the directories focused")
    s.pyatspi.Registry.generateKeyboardEvent(0xff0d, None, s.pyatspi.KEY_SYM)  # Return
    more = os.path.join(batch, "more")
    s.find(name=more, role="label", root=chooser)
    press(s, "OK", root=chooser)
    s.find(name=more + "/", role="label")
    s.find(name="1 Files", role="label")


def centre(box):
    return box.x + box.width // 2, box.y + box.height // 2


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
