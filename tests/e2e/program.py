# SPDX-License-Identifier: GPL-3.0-or-later
"""Starting and stopping a program on a desktop (desktop.py), and what a user does with it: its
settings record and config home, waiting for its window, clicks, keys, and pictures of its window
compared with a reference picture.
"""

import os
import struct
import subprocess
import tempfile
import time

from desktop import HarnessError, START_TIMEOUT, WAIT_TIMEOUT, wait_until
import a11y

SETTINGS_RECORD = 128


# ---- the settings file --------------------------------------------------------------------------

def settings_record(directory):
    """The 128-byte record naming directory, as the program itself stores it: a 16-bit little-endian
    length, then the directory with a trailing "/" spelt as the file system spells it (the bytes
    os.fsencode gives; a bytes directory is taken as it is), then zero bytes."""
    text = directory if isinstance(directory, bytes) else os.fsencode(str(directory))
    if not text.endswith(b"/"):
        text += b"/"
    if 2 + len(text) > SETTINGS_RECORD:
        raise ValueError(f"directory too long for the settings record: {directory!r}")
    record = struct.pack("<H", len(text)) + text
    return record + b"\0" * (SETTINGS_RECORD - len(record))


def write_settings(config_home, directory):
    """Writes config_home/kestrova/kestrova.inf naming directory; returns its path."""
    folder = os.path.join(config_home, "kestrova")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "kestrova.inf")
    with open(path, "wb") as f:
        f.write(settings_record(directory))
    return path


# ---- a running program --------------------------------------------------------------------------

class Program:
    """A program started on a desktop: its process (proc), the name its AT-SPI application goes by
    (app_name) and its mapped main window (window, an X window id)."""

    def __init__(self, desktop, proc, app_name, window_name):
        self.desktop, self.proc, self.app_name, self.window_name = desktop, proc, app_name, window_name
        self.window = None

    @property
    def pid(self):
        return self.proc.pid

    def alive(self):
        return self.proc.alive()

    def output(self):
        return self.proc.output()

    def windows(self):
        """Ids of the program's mapped X windows."""
        out = self.desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid),
                               "--name", "", timeout=5, check=False)
        return [int(w) for w in out.split()]

    def title(self, window):
        return self.desktop.run("xdotool", "getwindowname", str(window)).strip()

    def client_geometry(self, window=None):
        """(x, y, width, height) on the screen of the window's client area, without the window
        manager's frame."""
        info = self.desktop.run("xwininfo", "-id", str(window or self.window), timeout=5)
        field = lambda label: int(next(l.split(":")[1] for l in info.splitlines()
                                       if l.strip().startswith(label)))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame_extents(self, window=None):
        """(left, right, top, bottom): how far the window manager's frame reaches past the client."""
        out = self.desktop.run("xprop", "-id", str(window or self.window), "_NET_FRAME_EXTENTS", timeout=5)
        return tuple(int(v) for v in out.split("=")[1].split(",")) if "=" in out else (0, 0, 0, 0)

    def frame_geometry(self, window=None):
        """(x, y, width, height) of the window with the window manager's frame around it."""
        x, y, w, h = self.client_geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return x - left, y - top, w + left + right, h + top + bottom

    def _wait_window(self):
        cmd = ["xdotool", "search", "--sync", "--all", "--onlyvisible",
               "--pid", str(self.pid), "--name", f"^{self.window_name}$"]
        search = subprocess.Popen(cmd, env=self.desktop.env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            # Polls the program too, so a crash at start fails at once rather than at the timeout.
            deadline = time.monotonic() + START_TIMEOUT
            while search.poll() is None:
                if not self.alive():
                    raise HarnessError(f"the program exited with {self.proc.popen.returncode} "
                                       f"before its window \"{self.window_name}\" was mapped")
                if time.monotonic() >= deadline:
                    raise HarnessError(f"no mapped window \"{self.window_name}\" after {START_TIMEOUT:.0f} s")
                time.sleep(0.05)
            out = search.stdout.read().split()
            if search.returncode != 0 or not out:
                raise HarnessError(f"xdotool search failed with {search.returncode}")
            return int(out[0])
        finally:
            if search.poll() is None:
                search.kill()
            search.wait()
            search.stdout.close()


def start(desktop, name, cmd, app_name, window_name, env=None):
    """Starts cmd on the desktop as a Qt program on X with its accessibility bridge always on, from
    an empty folder of its own, and waits until its window window_name is mapped.
    env: variables added to the desktop's environment."""
    env = dict(desktop.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", **(env or {}))
    # Started from its own empty folder, so a relative path it uses cannot touch the checkout.
    cwd = tempfile.mkdtemp(prefix="cwd-", dir=desktop.tmp)
    program = Program(desktop, desktop.spawn(name, [str(c) for c in cmd], env=env, cwd=cwd),
                      app_name, window_name)
    try:
        program.window = program._wait_window()
    except BaseException:
        desktop.end(program.proc)
        raise
    return program


# ---- pointer and keys ---------------------------------------------------------------------------

def click(desktop, acc, button=1, times=1):
    """Clicks at the centre of acc's extents on the screen, as a pointer would; times=2 is a
    double-click (two clicks close enough together)."""
    box = a11y.extents(acc)
    if box.width <= 0 or box.height <= 0:
        raise HarnessError(f"cannot click {acc.getRoleName()} {acc.name!r}: extents {box}")
    move_pointer(desktop, box.x + box.width // 2, box.y + box.height // 2)
    desktop.run("xdotool", "click", "--repeat", str(times), "--delay", "80", str(button))


def move_pointer(desktop, x, y):
    # --sync waits for the pointer to move, so for good when it is there already.
    where = dict(line.split("=", 1) for line in
                 desktop.run("xdotool", "getmouselocation", "--shell").split())
    if (int(where["X"]), int(where["Y"])) == (x, y):
        return
    desktop.run("xdotool", "mousemove", "--sync", str(x), str(y))


def key(desktop, keys):
    """Types key names such as "Down" or "ctrl+c" into the focused window."""
    desktop.run("xdotool", "key", "--clearmodifiers", *keys.split())


# ---- pictures -----------------------------------------------------------------------------------

def png_size(path):
    """Width and height from a PNG's header; raises if the file is not a PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise HarnessError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def crop(source, box, dest):
    """Writes the part (x, y, width, height) of the picture source to dest."""
    x, y, w, h = box
    subprocess.run(["convert", str(source), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(dest)],
                   check=True, capture_output=True, timeout=20)
    return dest


def differing_pixels(expected, actual, diff=None):
    """How many pixels of two pictures of one size differ at all (ImageMagick's AE metric, no fuzz);
    with diff, also writes a picture of where (in red)."""
    r = subprocess.run(["compare", "-metric", "AE", str(expected), str(actual), str(diff or "null:")],
                       capture_output=True, text=True, timeout=20)
    if r.returncode not in (0, 1):
        raise HarnessError(f"compare failed: {r.stderr.strip()}")
    return int(float(r.stderr.split()[0]))


def grab_client(desktop, program, path):
    """The client area of the program's main window, as the screen shows it, in a PNG file."""
    screen = desktop.screenshot(os.path.join(desktop.tmp, "screen.png"))
    return crop(screen, program.client_geometry(), path)


def blank(path, boxes):
    """Paints each (x, y, width, height) of the picture at path black, in place."""
    if not boxes:
        return
    draws = []
    for x, y, w, h in boxes:
        draws += ["-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}"]
    subprocess.run(["convert", str(path), "-fill", "black", *draws, str(path)],
                   check=True, capture_output=True, timeout=20)


def assert_client_looks_like(desktop, program, picture, framed=False, timeout=WAIT_TIMEOUT, masks=()):
    """Checks, pixel for pixel, that the client area of the program's main window is the
    reference picture's (the pictures in docs/ are client areas, menu bar included). A framed picture shows the window with the window manager's frame, which
    is cut off first, exactly as far as this desktop's frame reaches past the client area (the
    frame's title is drawn by the window manager with the system's fonts, not by the program).

    Waits up to timeout for the window to be drawn so. On a mismatch the grab, the reference's
    client area and a picture of the differing pixels are kept in the journey's failure folder and
    the message says where.

    masks: screen rectangles (x, y, width, height) left out of the comparison, for controls that
    show what the machine says (the resource meter)."""
    x, y, w, h = program.client_geometry()
    boxes = [(mx - x, my - y, mw, mh) for mx, my, mw, mh in masks]
    left, right, top, bottom = program.frame_extents() if framed else (0, 0, 0, 0)
    pw, ph = png_size(picture)
    if (pw, ph) != (w + left + right, h + top + bottom):
        raise HarnessError(
            f"{picture} is {pw}x{ph}, but the window is {w}x{h} with a frame of "
            f"{left}+{right} x {top}+{bottom} pixels: not a picture of this window as framed here")
    expected = crop(picture, (left, top, w, h), os.path.join(desktop.tmp, "expected.png"))
    blank(expected, boxes)
    actual = os.path.join(desktop.tmp, "actual.png")

    def same():
        grab_client(desktop, program, actual)
        blank(actual, boxes)
        return differing_pixels(expected, actual) == 0
    try:
        wait_until(same, timeout, f"the window to look like {os.path.basename(picture)}", interval=0.2)
    except HarnessError:
        if not os.path.exists(actual):
            raise  # no grab to compare: the error says why
        keep = desktop.failure_dir()
        kept = {label: os.path.join(keep, f"{label}.png") for label in ("actual", "expected", "diff")}
        os.replace(actual, kept["actual"])
        os.replace(expected, kept["expected"])
        count = differing_pixels(kept["expected"], kept["actual"], kept["diff"])
        raise HarnessError(
            f"the client area ({w}x{h} at {x},{y}) differs from {picture} in {count} of {w * h} "
            f"pixels (waited {timeout:.0f} s); kept the grab as {kept['actual']}, the reference's "
            f"client area as {kept['expected']} and the differing pixels (red) as {kept['diff']}") from None
