# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader is told when a 3-D panel's caption changes, watched through AT-SPI on the
panel probe (panel_probe.cpp: one Panel3D, Space switches its caption between "Ready" and "Busy",
Return sets the caption it already shows). Qt hands accessibility events on only while an
assistive technology listens, so the offscreen platform of the unit tests never sees them.

Run with run_e2e.py KESTROVA_BINARY --probe PANEL_PROBE, or this file alone with
`/usr/bin/python3 test_panel_caption.py KESTROVA_BINARY --probe PANEL_PROBE`.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import wait_for_value  # noqa: E402

NAME_CHANGED = "object:property-change:accessible-name"


def test_panel_tells_screen_reader_its_new_caption(s):
    s.start_probe("Ready", "Busy")
    panel = s.find(name="Ready", role="label")
    # The keys go to the window that has the focus.
    window = s.find(name="Panel probe")
    wait_for_value(lambda: s.has_state(window, s.pyatspi.STATE_FOCUSED), True, what="the focus on the probe")

    with s.listen(NAME_CHANGED) as events:
        s.key("Return")  # the caption it shows already: nothing to tell
        s.key("space")
        _, source, name, _ = events.wait_for(lambda t, src, n, d: n == "Busy",
                                             what="the panel's name change to \"Busy\"")
        assert s.same(source, panel), f"the event came from {source.getRoleName()} {name!r}, not the panel"
        # Events from one application arrive in the order it sent them: had Return told anything,
        # it would be here before "Busy".
        assert events.summary() == [(NAME_CHANGED, "Busy")], f"events: {events.summary()}"
        assert s.text_of(panel) == "Busy"

        s.key("space")
        events.wait_for(lambda t, src, n, d: n == "Ready", what="the panel's name change back to \"Ready\"")
        assert events.summary() == [(NAME_CHANGED, "Busy"), (NAME_CHANGED, "Ready")], \
            f"events: {events.summary()}"
        assert s.text_of(panel) == "Ready"


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
