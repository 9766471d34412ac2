# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys on a Wayland session: a headless weston with XWayland, started by the journey on the
session's own runtime directory and ended by its pid. With XWayland there (DISPLAY set) the
program opens as an X11 client, centred as on X11; with Wayland alone it opens as a Wayland client
and works as far as Wayland lets it, without a message and without a crash.

Each test_* function receives a running harness.Session; run them with run_e2e.py.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import START_TIMEOUT, HarnessError, wait_until, write_settings  # noqa: E402

SCREEN = (1024, 768)
SOCKET = "wayland-kestrova"
# Time for a message box or a crash that must not come.
GRACE = 1.5


def start_weston(s, xwayland=True):
    """weston on the session's XDG_RUNTIME_DIR, headless, with XWayland or without; (its Proc, X
    display or None). It draws with pixman, so that its screenshooter (--debug lets any client use
    it) has pixels to give."""
    env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
    proc = s.spawn("weston", ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                              *(["--xwayland"] if xwayland else []), "--no-config",
                              f"--socket={SOCKET}", f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                              "--idle-time=0"], env=env)

    def display():
        if not proc.alive():
            raise HarnessError(f"weston exited: {proc.output()[-2000:]}")
        if not os.path.exists(os.path.join(s.runtime_dir, SOCKET)):
            return None
        if not xwayland:
            return "none"
        found = re.search(r"xserver listening on display (:\d+)", proc.output())
        return found.group(1) if found else None
    shown = wait_until(display, START_TIMEOUT, "weston's Wayland socket" + (" and XWayland display" if xwayland else ""))
    return proc, shown if xwayland else None


def start_program(s, env_changes):
    """Kestrova on the weston session, with no QT_QPA_PLATFORM: the program chooses."""
    batch = os.path.join(s.tmp, "batch")
    os.makedirs(batch, exist_ok=True)
    with open(os.path.join(batch, "HELLO.BAT"), "wb") as f:
        f.write(b"REM Says hello\r\n@echo hello\r\n")
    config = os.path.join(s.tmp, "config")
    write_settings(config, batch)
    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
    env.update({"XDG_CONFIG_HOME": config, "XDG_SESSION_TYPE": "wayland", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "WAYLAND_DISPLAY": SOCKET, **env_changes})
    cwd = tempfile.mkdtemp(prefix="cwd-", dir=s.tmp)
    return s.spawn("kestrova", [s.binary], env=env, cwd=cwd)


def mapped_libraries(pid):
    with open(f"/proc/{pid}/maps") as f:
        return f.read()


def frame_named(app, name):
    return next((w for w in a11y.find_all(app, role="frame") if w.name == name), None)


def test_xwayland_session_opens_on_x11_centred(s):
    weston, x_display = start_weston(s)
    program = start_program(s, {"DISPLAY": x_display})
    x_env = dict(s.env, DISPLAY=x_display)
    on_x = lambda *cmd: subprocess.run(cmd, env=x_env, capture_output=True, text=True, timeout=5).stdout
    window = wait_until(lambda: on_x("xdotool", "search", "--onlyvisible", "--pid", str(program.pid),
                                     "--name", "^Kestrova$").split(),
                        START_TIMEOUT, "the main window on XWayland")[0]
    maps = mapped_libraries(program.pid)
    assert "libqxcb.so" in maps and "libqwayland" not in maps, "not an X11 client"

    def centred(window):
        out = on_x("xwininfo", "-id", window)
        field = lambda label: int(next(l.split(":")[1] for l in out.splitlines()
                                       if l.strip().startswith(label)))
        x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
        w, h = field("Width"), field("Height")
        # weston's window manager announces no frame extents, so the window is centred by its
        # client area and its frame, border and title bar, hangs right and below that place.
        left, top = (SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2
        return (x, y) if 0 <= x - left <= 8 and 0 <= y - top <= 40 else None
    wait_until(lambda: centred(window), 10, "the main window centred on the screen")
    # The directory chooser and the About window draw themselves once and wait: each is centred
    # too, for the X server as on the screen, without the user touching it. Several opens, since
    # weston's window manager moves a frame only after a later picture, and whether the window's
    # first pictures come as one or two is a matter of timing.
    app = a11y.application("kestrova", program.pid, START_TIMEOUT)
    opens = [("push button", "Change Batch Directory", "Select a Directory", "Cancel")] * 3 + \
            [("menu item", "About Kestrova", "About Kestrova", "OK")]
    for role, opener, title, closer in opens:
        a11y.find(app, role=role, name=opener).queryAction().doAction(0)
        shown = lambda: on_x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.pid),
                             "--name", f"^{title}$").split()
        opened = wait_until(shown, 10, f"the window {title!r} on XWayland")[0]
        wait_until(lambda: centred(opened), 10, f"the window {title!r} centred on the screen")
        a11y.find(app, role="push button", name=closer).queryAction().doAction(0)
        wait_until(lambda: not shown(), 10, f"the window {title!r} closed")
    assert program.alive()
    s.end(program)
    s.end(weston)


def test_wayland_alone_opens_a_wayland_client(s):
    weston, _ = start_weston(s)
    program = start_program(s, {})
    app = a11y.application("kestrova", program.pid, START_TIMEOUT)
    main = wait_until(lambda: frame_named(app, "Kestrova"), START_TIMEOUT, "the main window's frame")
    maps = mapped_libraries(program.pid)
    assert "libqwayland" in maps and "libqxcb.so" not in maps, "not a Wayland client"
    # What Wayland does not allow (placing the window, keeping it above) is left undone quietly:
    # the list is filled, and no message box stands in the way.
    count = a11y.find(app, name="1 Files")
    assert count is not None
    time.sleep(GRACE)
    assert program.alive(), f"the program ended: {program.output()}"
    frames = [w.name for w in a11y.find_all(app, role="frame")] + \
             [w.name for w in a11y.find_all(app, role="dialog")]
    assert frames == ["Kestrova"], f"windows: {frames}"
    # The directory chooser centres itself too; on Wayland that is asked of no one, and it opens.
    update = a11y.find(main, role="push button", name="Change Batch Directory")
    update.queryAction().doAction(0)
    wait_until(lambda: frame_named(app, "Select a Directory") or
               next((w for w in a11y.find_all(app, role="dialog") if w.name == "Select a Directory"), None),
               10, "the directory chooser")
    assert program.alive(), f"the program ended: {program.output()}"
    assert program.output() == "", f"the program said: {program.output()}"
    s.end(program)
    s.end(weston)


# ---- Wayland alone: the main window comes back after the editor -------------------------------

# The main window's client area as docs/main-window.png shows it; its top rows (menu bar, the
# "Batch Files" and "Description" headings) do not depend on the files listed.
MAIN_PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "main-window.png")
TOP_ROWS = 40


def rgb(path):
    """(width, height, bytes) of a picture, 3 bytes a pixel."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          check=True, timeout=20).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True,
                          timeout=20).stdout
    return int(size[0]), int(size[1]), data


def weston_screenshot(s, env):
    """The whole weston screen as a PNG, from weston's screenshooter."""
    folder = tempfile.mkdtemp(prefix="shot-", dir=s.tmp)
    subprocess.run(["weston-screenshooter"], env=env, cwd=folder, check=True, capture_output=True, timeout=10)
    shots = os.listdir(folder)
    if len(shots) != 1:
        raise HarnessError(f"weston-screenshooter left {shots}")
    return os.path.join(folder, shots[0])


def where_on_screen(picture, rows, screen):
    """Where the top rows of picture lie on the screenshot, pixel for pixel: (x, y) or None."""
    pw, _, p = rgb(picture)
    sw, sh, shot = rgb(screen)
    stride, width = sw * 3, pw * 3
    band = [p[r * width:(r + 1) * width] for r in range(rows)]
    for y in range(sh - rows + 1):
        line = shot[y * stride:(y + 1) * stride]
        x = line.find(band[0])
        while x >= 0:
            if x % 3 == 0 and all(shot[(y + r) * stride + x:(y + r) * stride + x + width] == band[r]
                                  for r in range(1, rows)):
                return x // 3, y
            x = line.find(band[0], x + 1)
    return None


def top_level(app, name):
    """The program's window of that title, whatever role it gives itself."""
    a11y.fresh(app)
    windows = (app.getChildAtIndex(i) for i in range(app.childCount))
    return next((w for w in windows if w is not None and a11y.fresh(w).name == name), None)


def editor_closed_brings_back(s, app, main, button, shown, gone):
    """Opens the editor with the main window's button, checks that the main window left the screen
    while the editor is open, closes the editor with its Close button and waits for the main window
    to be on the screen again."""
    a11y.find(main, role="push button", name=button).queryAction().doAction(0)
    editor = wait_until(lambda: top_level(app, "Batch Editor"), 10, f"the editor opened by {button}")
    # Minimised: the compositor keeps it off the screen while the editor is open.
    wait_until(gone, 10, f"the main window off the screen after {button}")
    a11y.find(editor, role="push button", name="Close").queryAction().doAction(0)
    wait_until(lambda: top_level(app, "Batch Editor") is None, 10, "the editor closed")
    wait_until(shown, 10, f"the main window back on the screen after {button}, Close")


def test_wayland_alone_main_window_comes_back_after_the_editor(s):
    weston, _ = start_weston(s, xwayland=False)
    program = start_program(s, {})
    wayland_env = {k: v for k, v in s.env.items() if k != "DISPLAY"}
    wayland_env["WAYLAND_DISPLAY"] = SOCKET
    app = a11y.application("kestrova", program.pid, START_TIMEOUT)
    main = wait_until(lambda: frame_named(app, "Kestrova"), START_TIMEOUT, "the main window's frame")
    maps = mapped_libraries(program.pid)
    assert "libqwayland" in maps and "libqxcb.so" not in maps, "not a Wayland client"
    shown = lambda: where_on_screen(MAIN_PICTURE, TOP_ROWS, weston_screenshot(s, wayland_env))
    gone = lambda: shown() is None
    wait_until(shown, 10, "the main window on the screen")
    editor_closed_brings_back(s, app, main, "Make", shown, gone)
    editor_closed_brings_back(s, app, main, "Make", shown, gone)
    # View needs a highlight, which on Wayland alone only AT-SPI can make here (no pointer, no keys).
    a11y.find(main, name="HELLO.BAT", role="list item").queryAction().doAction(0)
    a11y.find(main, role="push button", name="View").queryAction().doAction(0)
    editor = wait_until(lambda: top_level(app, "Batch Editor"), 10, "the editor of the highlighted file")
    a11y.find(editor, role="push button", name="Close").queryAction().doAction(0)
    wait_until(lambda: top_level(app, "Batch Editor") is None, 10, "the editor closed")
    wait_until(shown, 10, "the main window back on the screen after View, Close")
    assert program.alive(), f"the program ended: {program.output()}"
    s.end(program)
    s.end(weston)
