# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys through the editor's recovery copy: the program killed while text is unsaved offers it
back at the next Edit, and logind is asked to wait for a shutdown only while text is unsaved.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_recovery.py KESTROVA_BINARY`.
"""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import wait_for_value, wait_until  # noqa: E402
from test_saving import content, item, make_batch_dir, read, type_text, window_names  # noqa: E402
from test_system_commands import StandInLogind  # noqa: E402

# The most a kill may lose: what was typed in the last two seconds.
KEPT_WITHIN = 2.0


def recovery_folder(s):
    """Where the program keeps its copies when XDG_STATE_HOME is not set."""
    return os.path.join(s.home, ".local", "state", "kestrova")


def open_in_editor(s, name, first_line):
    s.click(item(s, name))
    s.click(s.find(name="Edit", role="push button"))
    body = s.find(name="Batch file text", role="text")
    wait_until(lambda: content(body).startswith(first_line), what=f"{name} in the editor")
    return body


def labels_matching(s, pattern):
    return [s.text_of(a) for a in s.find_all(role="label") if re.fullmatch(pattern, s.text_of(a) or "")]


def test_killed_while_typing_offers_the_text_back(s):
    batch = make_batch_dir(s, {"NOTES.BAT": b"REM Notes\r\necho one\r\n"})
    path = os.path.join(batch, "NOTES.BAT")
    config = os.path.join(s.tmp, "config")
    s.start_kestrova(config, batch)
    body = open_in_editor(s, "NOTES.BAT", "REM Notes")
    s.click(body)
    s.key("ctrl+End")
    type_text(s, "echo typed")
    wait_until(lambda: content(body).endswith("echo typed"), what="the typing in the editor")
    time.sleep(KEPT_WITHIN)

    # SIGKILL: nothing of the program runs after it.
    pid = s.program.pid
    os.kill(pid, signal.SIGKILL)
    wait_until(lambda: not s.program.alive(), what="the killed program gone")
    s.stop_program()
    assert read(path) == b"REM Notes\r\necho one\r\n", read(path)
    copies = os.listdir(recovery_folder(s))
    assert copies == [path.replace("/", "%2F") + ".recovery"], copies
    assert os.stat(recovery_folder(s)).st_mode & 0o777 == 0o700
    assert os.stat(os.path.join(recovery_folder(s), copies[0])).st_mode & 0o777 == 0o600

    s.start_kestrova(config, batch)
    s.click(item(s, "NOTES.BAT"))
    s.click(s.find(name="Edit", role="push button"))
    pattern = re.escape(path) + r" has unsaved text from a session that ended on " \
        r"\d{4}-\d\d-\d\d \d\d:\d\d\. Recover it\?"
    wait_until(lambda: labels_matching(s, pattern), what="the offer of the unsaved text")
    s.screenshot(os.path.join(s.tmp, "recovery-offer.png"))
    s.key("Return")  # Yes, the default
    body = s.find(name="Batch file text", role="text")
    wait_for_value(lambda: content(body), "REM Notes\r\necho one\r\necho typed", what="the text recovered")

    # Recovered text is unsaved text: Close asks, and Yes saves it; the copy then goes.
    s.click(s.find(name="Close", role="push button"))
    s.find(name=f"Save changes to {path}?")
    s.key("Return")
    wait_for_value(lambda: read(path), b"REM Notes\r\necho one\r\necho typed\r\n", what="NOTES.BAT saved")
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")
    assert os.listdir(recovery_folder(s)) == []


def test_shutdown_waits_only_while_text_is_unsaved(s):
    from gi.repository import GLib
    logind = StandInLogind(s)
    try:
        batch = make_batch_dir(s, {"NOTES.BAT": b"REM Notes\r\necho one\r\n"})
        path = os.path.join(batch, "NOTES.BAT")
        s.start_kestrova(os.path.join(s.tmp, "config"), batch)
        body = open_in_editor(s, "NOTES.BAT", "REM Notes")
        time.sleep(1)
        assert inhibitors(logind) == [], inhibitors(logind)

        s.click(body)
        s.key("ctrl+End")
        type_text(s, "echo two")
        wait_for_value(lambda: inhibitors(logind),
                       [("shutdown", "Kestrova", "Unsaved text in the batch editor", "delay")],
                       what="the inhibitor logind holds")
        # The machine about to shut down: the text is kept at once, and logind waits no longer.
        logind.mock("EmitSignal", "(sssav)", "org.freedesktop.login1.Manager", "PrepareForShutdown", "b",
                    [GLib.Variant("b", True)])
        wait_for_value(lambda: inhibitors(logind), [], what="the inhibitor let go at the shutdown")
        copy = os.path.join(recovery_folder(s), path.replace("/", "%2F") + ".recovery")
        wait_until(lambda: b"echo two" in (read(copy) or b""), what="the recovery copy")
        # Called off: held again while the text is unsaved, and let go after Save.
        logind.mock("EmitSignal", "(sssav)", "org.freedesktop.login1.Manager", "PrepareForShutdown", "b",
                    [GLib.Variant("b", False)])
        wait_for_value(lambda: len(inhibitors(logind)), 1, what="the inhibitor taken again")
        s.click(s.find(name="Save", role="push button"))
        wait_for_value(lambda: inhibitors(logind), [], what="the inhibitor let go after Save")
        wait_until(lambda: read(copy) is None, what="the recovery copy gone after Save")
    finally:
        logind.stop()


def inhibitors(logind):
    """What the stand-in logind holds: (what, who, why, mode) each."""
    found = logind._call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                         "ListInhibitors", "()", ())[0]
    return [tuple(i[:4]) for i in found]


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
