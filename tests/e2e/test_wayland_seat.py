# SPDX-License-Identifier: GPL-3.0-or-later
"""A journey on Wayland alone with a compositor that has a seat with a keyboard, as a desktop
compositor has: weston drawing into the session's X server (its x11 backend), the program a Wayland
client of it. Where a compositor has no seat (a headless weston, test_accessibility.py's Wayland
journey), the program takes Qt's client-side input context, since Qt 6.4 would ask the missing
seat for its text input; where it has one, Qt's Wayland input context stays, so that a desktop's
input methods keep working.

The journey receives a running harness.Session; run it with run_e2e.py.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import START_TIMEOUT, HarnessError, read_bytes, wait_for_value, wait_until  # noqa: E402
from test_wayland import GRACE, SOCKET, frame_named, mapped_libraries, start_program  # noqa: E402

# weston's window on the session's X server, inside its 1024x768 screen.
OUTPUT = (960, 720)
COMPOSE = "libcomposeplatforminputcontextplugin"


def start_weston_on_x11(s):
    """weston with its x11 backend on the session's X server: a seat with a keyboard and a pointer,
    fed by the X server's input (xdotool's keys reach the Wayland window that has the focus)."""
    proc = s.spawn("weston", ["weston", "--backend=x11-backend.so", "--use-pixman", "--no-config",
                              f"--socket={SOCKET}", f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}",
                              "--idle-time=0"])

    def up():
        if not proc.alive():
            raise HarnessError(f"weston exited: {proc.output()[-2000:]}")
        return os.path.exists(os.path.join(s.runtime_dir, SOCKET)) and "launching" in proc.output()
    wait_until(up, START_TIMEOUT, "weston's Wayland socket")
    return proc


def test_save_as_typed_on_a_compositor_with_a_keyboard(s):
    # Make, then Save: the name typed on the keyboard into the focused name box, through weston's
    # seat. This is the path that ended the program without a seat; with one, Qt's Wayland input
    # context draws the caret and takes the keys.
    weston = start_weston_on_x11(s)
    program = start_program(s, {})
    app = a11y.application("kestrova", program.pid, START_TIMEOUT)
    main = wait_until(lambda: frame_named(app, "Kestrova"), START_TIMEOUT, "the main window's frame")
    assert "libqwayland" in mapped_libraries(program.pid), "not a Wayland client"
    a11y.find(main, role="push button", name="Make").queryAction().doAction(0)
    editor = wait_until(lambda: frame_named(app, "Batch Editor"), 10, "the editor")
    a11y.find(editor, role="push button", name="Save").queryAction().doAction(0)
    dialog = a11y.find(app, role="dialog", name="Batch Editor")
    name_box = a11y.find(dialog, role="text", name="File name:")
    wait_until(lambda: a11y.has_state(name_box, s.pyatspi.STATE_FOCUSED), 10, "the name box focused")
    s.key("K E Y E D Return")
    made = os.path.join(s.tmp, "batch", "KEYED.bat")
    wait_for_value(lambda: read_bytes(made), b"REM  \r\n \r\n", what="KEYED.bat saved")
    time.sleep(GRACE)
    assert program.alive(), f"the program ended: {program.output()}"
    # The compositor's text input stays the program's where there is a seat: Qt's client-side
    # context is not loaded.
    assert COMPOSE not in mapped_libraries(program.pid), "Qt's Wayland input context not used"
    s.end(program)
    s.end(weston)
