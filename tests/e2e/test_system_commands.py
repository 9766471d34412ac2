# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys through the main window's system side: the help line under the pointer, the minimised
window as a resource display that stays on top, and Reboot PC and Restart Win against a stand-in
logind on the session's private system bus.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_system_commands.py KESTROVA_BINARY`.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import wait_for_value, wait_until  # noqa: E402

# One tick of the program's timer, and room for a loaded machine.
TICK_WAIT = 3.0
# A message box or a caption that must not come is given this long to show up.
GRACE = 1.5

RUN_HELP = "Run the highlighted batch file."
LIST_HELP = ("Batch files in selected directory.  Note: The file must have the *.bat extension.  "
             "Right-click mouse for popup menu.")
REBOOT_HELP = "Reboot PC"


def run(s, *cmd):
    r = subprocess.run(list(cmd), env=s.env, capture_output=True, text=True, timeout=10)
    if r.returncode != 0:
        raise AssertionError(f"{' '.join(cmd)} failed with {r.returncode}: {r.stderr.strip()}")
    return r.stdout


def make_batch_dir(s):
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    for name in ("ALPHA.BAT", "BETA.BAT"):
        with open(os.path.join(batch, name), "wb") as f:
            f.write(b"REM " + name.encode() + b"\r\n")
    return batch


def point_at(s, x, y):
    run(s, "xdotool", "mousemove", "--sync", str(x), str(y))


def click_again(s, acc):
    """Clicks acc where the pointer may already be: xdotool's synced move waits for a motion that
    never comes when the pointer does not move, so it is first moved off without waiting."""
    run(s, "xdotool", "mousemove", "0", "0")
    s.click(acc)


def point_into(s, acc):
    box = s.extents(acc)
    point_at(s, box.x + box.width // 2, box.y + box.height // 2)


def wm_state(s, window):
    """The window manager's view: ("Iconic" or "Normal", the atoms of _NET_WM_STATE)."""
    icccm = run(s, "xprop", "-id", str(window), "WM_STATE")
    m = re.search(r"window state: (\w+)", icccm)
    net = run(s, "xprop", "-id", str(window), "_NET_WM_STATE")
    atoms = set(a.strip() for a in net.split("=", 1)[1].split(",")) if "=" in net else set()
    return (m.group(1) if m else None), atoms


def client_geometry(s, window):
    info = run(s, "xwininfo", "-id", str(window))
    field = lambda label: int(next(l.split(":")[1] for l in info.splitlines()
                                   if l.strip().startswith(label)))
    return field("Width"), field("Height"), field("Absolute upper-left X"), field("Absolute upper-left Y")


def message_boxes(s):
    app = s.app()
    found = []
    for role in ("alert", "dialog"):
        for box in s.find_all(role=role, root=app):
            if s.has_state(box, s.pyatspi.STATE_SHOWING):
                texts = [s.text_of(a) for a in s.find_all(role="label", root=box)]
                found.append((box.name, texts))
    return found


def meter(s):
    """What the resource meter shows: the one panel whose caption is a percentage."""
    shown = [s.text_of(a) for a in s.find_all() if re.fullmatch(r"\d+%", s.text_of(a) or "")]
    return shown[0] if len(shown) == 1 else None


def test_help_line_follows_the_pointer(s):
    s.start_kestrova(os.path.join(s.tmp, "config"), make_batch_dir(s))
    run_button = s.find(name="Run", role="push button")
    reboot = s.find(name="Reboot PC", role="push button")
    lst = s.find(role="list")

    point_into(s, run_button)
    s.find(name=RUN_HELP)
    point_into(s, lst)
    s.find(name=LIST_HELP)
    point_into(s, reboot)
    # "Reboot PC" is both the button's caption and, now, the help line's.
    wait_until(lambda: len(s.find_all(name=REBOOT_HELP)) == 2, what="the help line reading \"Reboot PC\"")

    # The window's background and the heading have no text: the last one stays.
    heading = s.find(name="Path To Batch Files")
    point_into(s, heading)
    time.sleep(GRACE)
    assert len(s.find_all(name=REBOOT_HELP)) == 2, "the help line changed over the heading"
    assert not s.find_all(name=RUN_HELP) and not s.find_all(name=LIST_HELP)


def test_minimised_window_shows_resources_and_stays_on_top(s):
    s.start_kestrova(os.path.join(s.tmp, "config"), make_batch_dir(s))
    window = s.program.window
    wait_until(lambda: meter(s), TICK_WAIT, "the meter showing a percentage after the first tick")
    state, atoms = wm_state(s, window)
    assert state == "Normal" and "_NET_WM_STATE_ABOVE" not in atoms, (state, atoms)
    before = client_geometry(s, window)

    run(s, "xdotool", "windowminimize", "--sync", str(window))
    wait_until(lambda: "_NET_WM_STATE_ABOVE" in wm_state(s, window)[1], what="the minimised window on top")
    caption = wait_until(lambda: re.fullmatch(r"Resources: (\d+)%", s.window_name(window)), TICK_WAIT,
                         "the caption \"Resources: n%\" at the next tick")
    assert 0 <= int(caption.group(1)) <= 100, caption.group(0)
    # Being put on top neither restores nor moves it.
    time.sleep(GRACE)
    state, atoms = wm_state(s, window)
    assert state == "Iconic" and "_NET_WM_STATE_HIDDEN" in atoms, (state, atoms)
    assert "_NET_WM_STATE_ABOVE" in atoms, atoms

    run(s, "xdotool", "windowactivate", "--sync", str(window))
    wait_until(lambda: wm_state(s, window)[0] == "Normal", what="the window restored")
    wait_until(lambda: "_NET_WM_STATE_ABOVE" not in wm_state(s, window)[1],
               what="the restored window out of the top layer")
    wait_for_value(lambda: s.window_name(window), "Kestrova", TICK_WAIT, "the caption after the next tick")
    assert client_geometry(s, window) == before, (client_geometry(s, window), before)


class StandInLogind:
    """python3-dbusmock's logind on the session's own system bus, never the machine's. It logs the
    calls it gets; the harness's environment points the program at the same bus."""

    def __init__(self, s):
        self.s = s
        bus = s.env["DBUS_SYSTEM_BUS_ADDRESS"]
        if not bus.startswith("unix:path=" + s.tmp + "/"):
            raise AssertionError(f"the system bus {bus!r} is not this session's own")
        self.log = os.path.join(s.tmp, "logind-mock.log")
        self.output = open(os.path.join(s.tmp, "logind-mock.out"), "wb")
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind", "-l", self.log],
            env=s.env, stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT)
        wait_until(self._up, 20, "the stand-in logind on the private system bus")

    def _call(self, dest, path, interface, method, signature, args):
        from gi.repository import Gio, GLib
        conn = Gio.DBusConnection.new_for_address_sync(
            self.s.env["DBUS_SYSTEM_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        try:
            reply = conn.call_sync(dest, path, interface, method, GLib.Variant(signature, args), None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
            return reply.unpack()
        finally:
            conn.close_sync(None)

    def _up(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"the logind mock exited with {self.proc.returncode}")
        return self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", "(s)", ("org.freedesktop.login1",))[0]

    def mock(self, method, signature, *args):
        """Calls one of dbusmock's own methods on the manager object."""
        self._call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock",
                   method, signature, args)

    def calls(self):
        """The methods called, without time stamps and property reads: ["Reboot True", ...]."""
        try:
            lines = open(self.log).read().splitlines()
        except FileNotFoundError:
            return []
        calls = [line.split(" ", 1)[1] for line in lines if " " in line]
        return [c for c in calls if not c.startswith(("Get ", "GetAll "))]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.output.close()


def assert_running_without_message(s):
    time.sleep(GRACE)
    assert s.program.alive(), "the program ended"
    assert not message_boxes(s), f"message boxes: {message_boxes(s)}"
    assert s.window_name(s.program.window) == "Kestrova"


def test_reboot_asks_then_asks_logind(s):
    logind = StandInLogind(s)
    try:
        s.start_kestrova(os.path.join(s.tmp, "config"), make_batch_dir(s))
        s.click(s.find(name="Reboot PC", role="push button"))
        wait_until(lambda: any("REBOOT PC?" in texts for _, texts in message_boxes(s)),
                   what="the question \"REBOOT PC?\"")
        s.key("Escape")  # Cancel: nothing is asked of logind
        wait_until(lambda: not message_boxes(s), what="the question closed")
        time.sleep(GRACE)
        assert logind.calls() == [], logind.calls()

        click_again(s, s.find(name="Reboot PC", role="push button"))
        wait_until(lambda: message_boxes(s), what="the question again")
        s.key("Return")  # OK, the default button
        # Interactive, so that polkit may ask for a password.
        wait_for_value(logind.calls, ["Reboot True"], what="the calls logind got")
        # The stand-in reboots nothing: the program carries on as after a refusal.
        assert_running_without_message(s)
    finally:
        logind.stop()


def test_restart_ends_the_session_or_goes_on(s):
    s.start_kestrova(os.path.join(s.tmp, "config"), make_batch_dir(s))
    restart = s.find(name="Restart Win", role="push button")
    # No logind on the bus at all.
    s.click(restart)
    assert_running_without_message(s)

    logind = StandInLogind(s)
    try:
        # The program has no XDG_SESSION_ID here: logind finds its session by its pid.
        logind.mock("AddSession", "(ssusb)", "c7", "seat0", 1000, "ann", True)
        logind.mock("AddMethod", "(sssss)", "org.freedesktop.login1.Manager", "GetSessionByPID", "u",
                    "o", f"ret = '/org/freedesktop/login1/session/c7' if args[0] == {s.program.pid} "
                    "else None")
        click_again(s, restart)
        wait_until(lambda: 'TerminateSession "c7"' in logind.calls(), what="TerminateSession of c7")
        assert not message_boxes(s), message_boxes(s)

        # Refused: the program goes on, without a word.
        logind.mock("AddMethod", "(sssss)", "org.freedesktop.login1.Manager", "TerminateSession", "s",
                    "", "raise dbus.exceptions.DBusException('not allowed', "
                    "name='org.freedesktop.DBus.Error.AccessDenied')")
        click_again(s, restart)
        wait_until(lambda: logind.calls().count('TerminateSession "c7"') == 2, what="the second request")
        assert_running_without_message(s)
    finally:
        logind.stop()


EDITOR_SCRIPT = """#!/bin/sh
# Writes down that it ran, with its arguments and working directory.
printf '%s|' "$#" "$@" > "{marker}.tmp"
pwd >> "{marker}.tmp"
mv "{marker}.tmp" "{marker}"
"""


def place_editor(path, marker):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(EDITOR_SCRIPT.format(marker=marker))
    os.chmod(path, 0o755)


def clipboard(s):
    r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=s.env, capture_output=True,
                       text=True, timeout=10)
    return r.stdout if r.returncode == 0 else None


def started(marker):
    try:
        return open(marker).read().strip()
    except FileNotFoundError:
        return None


def highlight(s, name):
    lst = s.find(role="list")
    item = next(i for i in s.find_all(role="list item", root=lst) if s.text_of(i) == name)
    s.click(item)
    wait_until(lambda: s.has_state(item, s.pyatspi.STATE_SELECTED), what=f"{name} highlighted")


def test_pif_editor_in_the_windows_directory_gets_the_path_on_the_clipboard(s):
    config = os.path.join(s.tmp, "config")
    batch = make_batch_dir(s)
    marker = os.path.join(s.tmp, "pif-started")
    place_editor(os.path.join(config, "kestrova", "pifedit.exe"), marker)
    s.start_kestrova(config, batch)
    pif = s.find(name="PIF Editor", role="push button")

    # No entry highlighted yet: the command says so and starts nothing.
    s.click(pif)
    wait_until(lambda: any("Select a batch file first." in t for _, t in message_boxes(s)),
               what="\"Select a batch file first.\"")
    s.key("Return")
    wait_until(lambda: not message_boxes(s), what="the message closed")
    assert started(marker) is None

    highlight(s, "BETA.BAT")
    click_again(s, pif)
    # No arguments, started in the batch directory.
    wait_for_value(lambda: started(marker), "0|" + batch, what="how the PIF editor was started")
    wait_for_value(lambda: clipboard(s), batch + "/BETA.BAT", what="the clipboard")
    assert_running_without_message(s)


def test_pif_editor_missing_asks_once(s):
    config = os.path.join(s.tmp, "config")
    batch = make_batch_dir(s)
    marker = os.path.join(s.tmp, "pif-started")
    elsewhere = os.path.join(s.tmp, "tools", "my pif editor")
    place_editor(elsewhere, marker)
    s.start_kestrova(config, batch)
    highlight(s, "ALPHA.BAT")
    pif = s.find(name="PIF Editor", role="push button")

    def ask(answer):
        click_again(s, pif)
        box = wait_until(lambda: next(iter(s.find_all(name="PIF Path", role="dialog")), None),
                         what="the input box \"PIF Path\"")
        texts = [s.text_of(a) for a in s.find_all(role="label", root=box)]
        assert "PIF Editor not found.  Enter the path to the PIF Editor." in texts, texts
        s.key("ctrl+a")
        run(s, "xdotool", "type", "--delay", "5", answer)
        s.key("Return")

    # A command line is one file name here: nothing runs, the report says the path is wrong.
    ask(f"/bin/touch {s.tmp}/pwned")
    wait_until(lambda: any(any("The path is invalid." in t for t in texts) for _, texts in message_boxes(s)),
               what="the report of a wrong path")
    s.key("Return")
    wait_until(lambda: not message_boxes(s), what="the report closed")
    assert clipboard(s) in (None, ""), clipboard(s)
    assert not os.path.exists(os.path.join(s.tmp, "pwned"))
    assert started(marker) is None

    # A path with spaces to a real program starts it.
    ask(elsewhere)
    wait_for_value(lambda: started(marker), "0|" + batch, what="how the PIF editor was started")
    wait_for_value(lambda: clipboard(s), batch + "/ALPHA.BAT", what="the clipboard")
    assert_running_without_message(s)


def editor_with_typed_text(s, batch):
    """ALPHA.BAT open in the editor with a line typed into it, the main window brought back in
    front of it, as a user does to reach its buttons."""
    highlight(s, "ALPHA.BAT")
    s.click(s.find(name="Edit", role="push button"))
    body = s.find(name="Batch file text", role="text")
    wait_until(lambda: s.has_state(body, s.pyatspi.STATE_SHOWING), what="the editor")
    s.click(body)
    run(s, "xdotool", "type", "--delay", "15", "echo typed")
    wait_until(lambda: "echo typed" in a11y.fresh(body).queryText().getText(0, -1),
               what="the typed line in the editor")
    window = s.program.window
    run(s, "xdotool", "windowactivate", "--sync", str(window))
    # Restored, it leaves the top layer, which may put it behind the editor: raised once out of it.
    wait_until(lambda: wm_state(s, window)[0] == "Normal" and "_NET_WM_STATE_ABOVE" not in wm_state(s, window)[1],
               what="the main window restored, out of the top layer")
    return os.path.join(batch, "ALPHA.BAT")


def click_in_main_window(s, caption):
    """The main window brought in front of the editor (a question about the editor's text brings
    the editor forward), then caption's button clicked."""
    run(s, "xdotool", "windowactivate", "--sync", str(s.program.window))
    time.sleep(0.3)
    click_again(s, s.find(name=caption, role="push button"))


def wait_for_box(s, text):
    return wait_until(lambda: any(text in texts for _, texts in message_boxes(s)), what=f"the box {text!r}")


def test_restart_and_reboot_ask_about_unsaved_text_first(s):
    logind = StandInLogind(s)
    try:
        batch = make_batch_dir(s)
        s.start_kestrova(os.path.join(s.tmp, "config"), batch)
        path = editor_with_typed_text(s, batch)
        question = f"Save changes to {path}?"

        # Restart Win, Cancel: nothing asked of logind, the text still there.
        click_in_main_window(s, "Restart Win")
        wait_for_box(s, question)
        s.key("Escape")
        wait_until(lambda: not message_boxes(s), what="the question closed")
        # Reboot PC asks its own question first, then about the text; Cancel there too.
        click_in_main_window(s, "Reboot PC")
        wait_for_box(s, "REBOOT PC?")
        s.key("Return")
        wait_for_box(s, question)
        s.key("Escape")
        wait_until(lambda: not message_boxes(s), what="the question closed")
        time.sleep(GRACE)
        # The unsaved text holds a shutdown off (its inhibitor); nothing ends the session.
        asked = [c for c in logind.calls() if not c.startswith("Inhibit ")]
        assert asked == [], asked
        assert open(path, "rb").read() == b"REM ALPHA.BAT\r\n"

        # Restart Win, Yes: saved, then the session asked to end.
        logind.mock("AddSession", "(ssusb)", "c7", "seat0", 1000, "ann", True)
        logind.mock("AddMethod", "(sssss)", "org.freedesktop.login1.Manager", "GetSessionByPID", "u",
                    "o", f"ret = '/org/freedesktop/login1/session/c7' if args[0] == {s.program.pid} "
                    "else None")
        click_in_main_window(s, "Restart Win")
        wait_for_box(s, question)
        s.key("Return")
        wait_until(lambda: 'TerminateSession "c7"' in logind.calls(), what="TerminateSession of c7")
        assert b"echo typed" in open(path, "rb").read(), open(path, "rb").read()
        assert s.program.alive()
    finally:
        logind.stop()
