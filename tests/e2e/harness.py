# SPDX-License-Identifier: GPL-3.0-or-later
"""What a journey gets: a Session, a private desktop with one program at a time on it, and the
waits. A journey is a function `def test_something(s):` in a tests/e2e/test_*.py file; run_e2e.py
gives it a fresh, started Session s and ends everything afterwards, pass or fail. A file whose
journeys need another screen says so in a module-level DESKTOP = {"screen": "2048x1536x24",
"dpi": 192} (by default 1024x768 at 96 dpi).

    s.start_kestrova(config_home, batch_dir, arguments)   the program, its settings file naming batch_dir
    s.start_probe()                            the panel probe (panel_probe.cpp) instead
    s.stop_program()                           ends it; its exit code
    s.find(name=..., role=...)                 a control of the running program, through AT-SPI
    s.text_of(acc), s.has_state(acc, state), s.extents(acc)
    s.click(acc), s.double_click(acc), s.key("Down"), s.move_pointer(x, y)
    s.listen("object:property-change:accessible-name")   the events a screen reader gets
    s.assert_looks_like(picture, masks=[...])  the main window's client area, pixel for pixel
    s.screenshot(path)                         the whole screen
    s.program                                  the running program: .alive(), .windows(), .window
    s.tmp                                      a temporary directory of the journey's own
    write_files(folder, {path: bytes}), read_bytes(path)   files as a journey makes and reads them

The pieces: desktop.py (X server, window manager, buses, ending processes, the failure report),
a11y.py (AT-SPI queries and events), program.py (settings record, starting and stopping, window,
pointer, keys and pictures).
"""

import os

import a11y
import program as programs
from desktop import Desktop, HarnessError, START_TIMEOUT, WAIT_TIMEOUT, wait_for_value, wait_until
from program import png_size, settings_record, write_settings

# What journeys import from here.
__all__ = ["Session", "HarnessError", "START_TIMEOUT", "WAIT_TIMEOUT", "wait_for_value", "wait_until",
           "png_size", "settings_record", "write_settings", "read_bytes", "write_files"]


def write_files(folder, files):
    """Writes each file of files, a dict of relative path to bytes, under folder (made with any
    folder a path names); returns folder."""
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
    return folder


def read_bytes(path):
    """The file's bytes as they are on the disk now; None while there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Session(Desktop):
    """A private desktop (see desktop.py) that runs one program at a time; use as
    `with Session(binary) as s:`.

    binary: the Kestrova executable (default $KESTROVA_BINARY); probe: the panel probe's
    (default $KESTROVA_PANEL_PROBE); name: the journey's, for the folder a failure leaves;
    desktop: screen and dpi for Desktop."""

    def __init__(self, binary=None, keep_dir=None, name=None, probe=None, **desktop):
        super().__init__(keep_dir=keep_dir, name=name, **desktop)
        self.binary = binary or os.environ.get("KESTROVA_BINARY")
        self.probe = probe or os.environ.get("KESTROVA_PANEL_PROBE")
        self.program = None
        self._last_program = None

    def start(self):
        super().start()
        self.pyatspi = a11y.connect(self.env)

    def stop(self):
        if self.program is not None:
            self.stop_program()
        super().stop()

    def report(self, exc_info, always=()):
        last = self.program or self._last_program
        if last is not None:
            always = [(last.proc.name, last.proc.log), *always]
        super().report(exc_info, always)

    # ---- the program ------------------------------------------------------------------------

    def start_kestrova(self, config_home, batch_dir=None, arguments=(), through=()):
        """Starts Kestrova with XDG_CONFIG_HOME=config_home (after writing a settings file naming
        batch_dir, when given) and the command-line arguments given, and waits until its window
        "Kestrova" is mapped. through: a command that runs Kestrova (its path and arguments after
        through's own) in the same process, such as unshare."""
        if not self.binary:
            raise HarnessError("no Kestrova binary given")
        if batch_dir is not None:
            write_settings(config_home, batch_dir)
        return self._start("kestrova", [*through, self.binary, *arguments], "kestrova", "Kestrova",
                           {"XDG_CONFIG_HOME": str(config_home)})

    def start_probe(self, *captions):
        """Starts the panel probe (a window "Panel probe" with one 3-D panel whose caption Space
        changes; see panel_probe.cpp) with its captions."""
        if not self.probe:
            raise HarnessError("no panel probe given (run_e2e.py --probe PATH)")
        return self._start("panel probe", [self.probe, *captions], "kestrova_panel_probe",
                           "Panel probe", {"XDG_CONFIG_HOME": os.path.join(self.tmp, "probe-config")})

    def _start(self, name, cmd, app_name, window_name, env):
        if self.program is not None:
            raise HarnessError(f"{self.program.proc.name} is already running in this session")
        self.program = programs.start(self, name, cmd, app_name, window_name, env)
        self._last_program = self.program
        return self.program

    def stop_program(self):
        """Ends the running program; returns its exit code."""
        program, self.program = self.program, None
        return self.end(program.proc) if program is not None else None

    def windows(self):
        return self.program.windows()

    def window_name(self, window):
        return self.program.title(window)

    def frame_geometry(self, window):
        return self.program.frame_geometry(window)

    # ---- AT-SPI -----------------------------------------------------------------------------

    def app(self, timeout=START_TIMEOUT):
        """The running program's AT-SPI Application."""
        if self.program is None:
            raise HarnessError("no program is running")
        return a11y.application(self.program.app_name, self.program.pid, timeout)

    def find_all(self, name=None, role=None, root=None):
        return a11y.find_all(root if root is not None else self.app(), name, role)

    def find(self, name=None, role=None, root=None, timeout=WAIT_TIMEOUT):
        return a11y.find(root if root is not None else self.app(), name, role, timeout)

    text_of = staticmethod(a11y.text_of)
    states = staticmethod(a11y.states)
    has_state = staticmethod(a11y.has_state)
    extents = staticmethod(a11y.extents)
    same = staticmethod(a11y.same)

    def listen(self, event_type):
        """`with s.listen(type) as events:` collects the events of that type from now on; the
        running program knows of the listener once this returns (see a11y.Events)."""
        return a11y.Events(event_type, self.app() if self.program is not None else None)

    # ---- pointer, keys, screen ----------------------------------------------------------------

    def click(self, acc, button=1):
        programs.click(self, acc, button)

    def double_click(self, acc):
        programs.click(self, acc, 1, times=2)

    def key(self, keys):
        programs.key(self, keys)

    def move_pointer(self, x, y):
        programs.move_pointer(self, x, y)

    def assert_looks_like(self, picture, framed=False, timeout=WAIT_TIMEOUT, masks=()):
        programs.assert_client_looks_like(self, self.program, picture, framed, timeout, masks)
