# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys through txtEdit's keys and mouse as a user meets them: real key events from the X
server, whose text and modifiers Qt's own test events only imitate.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_editor_keys.py KESTROVA_BINARY`.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import wait_for_value, wait_until  # noqa: E402
from test_saving import content, item, make_batch_dir, read  # noqa: E402


def open_in_editor(s, name, body):
    batch = make_batch_dir(s, {name: body})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, name))
    s.click(s.find(name="Edit", role="push button"))
    text = s.find(name="Batch file text", role="text")
    wait_until(lambda: content(text).startswith("REM"), what="the file in the editor")
    return os.path.join(batch, name), text


def test_keys_with_ctrl_or_alt_type_nothing_and_home_goes_to_column_0(s):
    old = b"REM Keys\r\n   indented\r\nlast\r\n"
    path, text = open_in_editor(s, "KEYS.BAT", old)
    s.click(text)
    s.key("ctrl+Home Down End")
    # Each of these typed its character into the file before.
    s.key("ctrl+equal ctrl+plus ctrl+comma ctrl+period ctrl+semicolon ctrl+apostrophe ctrl+1 ctrl+KP_1 "
          "ctrl+KP_Add alt+x alt+1 ctrl+alt+q")
    # Column 0 of the indented line, not its first non-blank.
    s.key("Home")
    s.run("xdotool", "type", "X")
    wait_for_value(lambda: content(text), "REM Keys\r\nX   indented\r\nlast\r\n", what="the text after the keys")
    s.click(s.find(name="Save", role="push button"))
    wait_for_value(lambda: read(path), b"REM Keys\r\nX   indented\r\nlast\r\n", what="KEYS.BAT after Save")


def test_right_button_over_the_scroll_bars_opens_the_file_menu(s):
    _, text = open_in_editor(s, "LONG.BAT", b"REM Long\r\n" + b"".join(b"echo %d\r\n" % i for i in range(100)))
    box = a11y.extents(text)
    corners = {"vertical scroll bar": (box.x + box.width - 6, box.y + box.height // 2),
               "horizontal scroll bar": (box.x + box.width // 2, box.y + box.height - 6)}
    names = lambda: [s.window_name(w) for w in s.windows()]
    for where, (x, y) in corners.items():
        before = set(s.windows())
        s.move_pointer(x, y)
        s.run("xdotool", "click", "3")
        wait_until(lambda: set(s.windows()) - before, what=f"a menu over the {where}")
        s.screenshot(os.path.join(s.tmp, where.replace(" ", "-") + ".png"))
        # mnuFile's last entry, not the scroll bar's own menu: About opens.
        s.key("Up Return")
        wait_until(lambda: "About Kestrova" in names(), what=f"About from the menu over the {where}")
        s.click(s.find(name="OK", role="push button"))
        wait_until(lambda: "About Kestrova" not in names(), what="About closed")


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
