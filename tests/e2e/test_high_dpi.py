# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys on a desktop of 192 dpi, announced as desktops do in the X resource Xft.dpi: the main
window keeps every control's place in twips, twice its pixels at 96 dpi, with text and pictures
doubled pixel for pixel.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_high_dpi.py KESTROVA_BINARY`.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from harness import wait_until  # noqa: E402
from test_main_window import documented_batch_dir  # noqa: E402

# Room for a window twice the size of the 96 dpi one.
DESKTOP = {"screen": "2048x1536x24", "dpi": 192}

# docs/main-window.png at 192 dpi: the same batch directory and files, none selected.
DOCUMENTED_PICTURE = os.path.join(HERE, "..", "..", "docs", "main-window-192dpi.png")

# The client area at 96 dpi, menu bar left out: 5625 x 5610 twips.
CLIENT_96 = (375, 374)


def test_main_window_at_192_dpi_looks_as_documented(s):
    with documented_batch_dir() as batch:
        s.start_kestrova(os.path.join(s.tmp, "config"), batch)
        s.find(name="4 Files", role="label")
        run = s.find(name="Run", role="push button")
        wait_until(lambda: s.has_state(run, s.pyatspi.STATE_FOCUSED), what="the focus on \"Run\"")

        # Twice as wide; twice as high below the menu bar, whose height follows its font.
        _, _, width, height = s.program.client_geometry()
        menu = s.find(role="menu bar")
        menu_height = s.extents(menu).height
        assert (width, height - menu_height) == (2 * CLIENT_96[0], 2 * CLIENT_96[1]), \
            f"client area {width}x{height} with a menu bar {menu_height} high"
        # A push button keeps its twips: Run is 975 x 375 twips, 65 x 25 pixels at 96 dpi.
        box = s.extents(run)
        assert (box.width, box.height) == (130, 50), f"Run is {box.width}x{box.height}"

        s.move_pointer(0, 0)
        meter = next(a for a in s.find_all(role="label") if re.fullmatch(r"65|\d+%", s.text_of(a)))
        s.assert_looks_like(DOCUMENTED_PICTURE, masks=[s.extents(meter)])
        s.stop_program()  # before its batch directory goes


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
