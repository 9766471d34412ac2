# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop: an X server (Xvfb), a session bus, a stand-in "system" bus, the AT-SPI bus and
a window manager (openbox), all in a fresh temporary directory, and the ending of every process
started in it.

Nothing here may reach the machine's real buses or display: every child gets an environment built
from scratch, and DBUS_SYSTEM_BUS_ADDRESS points at a bus this desktop owns, so even a click on
"Reboot PC" reaches nothing real. Every wait is bounded. On exit every process started here is ended
by its pid, then any process that still carries this desktop's environment, and the temporary
directory is removed.

When a journey fails, its screenshots and logs are kept in a folder of their own under keep_dir
(see failure_dir()); the failure report names it.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "1024x768x24"
DPI = 96
# Long enough for a loaded CI machine, short enough that a broken program fails instead of hanging.
START_TIMEOUT = 20.0
WAIT_TIMEOUT = 10.0


class HarnessError(AssertionError):
    pass


def wait_until(check, timeout=WAIT_TIMEOUT, what="a condition", interval=0.1):
    """Polls check() until it returns something truthy and returns that; raises after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = check()
            if value:
                return value
        except Exception as e:  # AT-SPI objects come and go while the program starts
            last_error = e
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def wait_for_value(read, expected, timeout=WAIT_TIMEOUT, what="a value"):
    """Polls read() until it equals expected; the failure shows the last value read."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            actual = read()
        except Exception as e:
            actual = e
        if actual == expected:
            return actual
        if time.monotonic() >= deadline:
            raise HarnessError(f"{what}: expected {expected!r}, got {actual!r} (waited {timeout:.0f} s)")
        time.sleep(0.1)


class Proc:
    """A process this desktop started: its name for reports, pid, command line and log file."""

    def __init__(self, name, pid, cmd, log=None, popen=None):
        self.name, self.pid, self.cmd, self.log, self.popen = name, pid, cmd, log, popen

    def alive(self):
        if self.popen is not None:
            return self.popen.poll() is None
        return pid_alive(self.pid)

    def state(self):
        if self.popen is not None and self.popen.poll() is not None:
            return f"exited with {self.popen.returncode}"
        return "running" if self.alive() else "exited"

    def output(self):
        return open(self.log, errors="replace").read() if self.log and os.path.exists(self.log) else ""


def pid_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def _children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if ppid == pid:
            kids.append(int(entry))
    return kids


def _descendants(pid):
    found, todo = [], [pid]
    while todo:
        for kid in _children_of(todo.pop()):
            found.append(kid)
            todo.append(kid)
    return found


def _carries_marker(pid, marker):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return marker in f.read().split(b"\0")
    except OSError:
        return False


def _cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def _signal(pid, sig):
    try:
        os.kill(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


def end_process(pid, popen=None, grace=5.0):
    """Ends pid and everything below it: SIGTERM, then SIGKILL after grace seconds."""
    # Children first (the AT-SPI bus and its registry live under the launcher).
    for kid in reversed(_descendants(pid)):
        _signal(kid, signal.SIGTERM)
    _signal(pid, signal.SIGTERM)
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        if popen is not None:
            if popen.poll() is not None:
                break
        elif not pid_alive(pid):
            break
        time.sleep(0.05)
    else:
        for kid in _descendants(pid):
            _signal(kid, signal.SIGKILL)
        _signal(pid, signal.SIGKILL)
        if popen is not None:
            try:
                popen.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                pass


class Desktop:
    """The X server, window manager and buses; use as `with Desktop() as d:`.

    screen: Xvfb's screen, "WIDTHxHEIGHTxDEPTH"; dpi: the resolution the desktop announces, as
    desktops do, in the X resource Xft.dpi, which Qt reads (Xvfb's own -dpi it ignores).

    After start: d.tmp (the temporary directory), d.home, d.logs, d.display and d.env, the
    environment every child gets (DISPLAY, HOME, XDG_RUNTIME_DIR and the bus addresses)."""

    def __init__(self, keep_dir=None, name=None, screen=SCREEN, dpi=DPI):
        self.screen = screen
        self.dpi = dpi
        # Where a failed journey's screenshots and logs are kept.
        self.keep_dir = keep_dir or os.environ.get("KESTROVA_E2E_KEEP") \
            or os.path.join(tempfile.gettempdir(), "kestrova-e2e-failures")
        self.name = name or "journey"
        self.procs = []
        self.tmp = None
        self._failure_dir = None

    # ---- life cycle -------------------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.report(sys.exc_info())
            self.stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self.report((kind, value, tb))
        self.stop()
        return False

    def start(self):
        self.tmp = tempfile.mkdtemp(prefix="kestrova-e2e-")
        self.runtime_dir = os.path.join(self.tmp, "run")
        self.home = os.path.join(self.tmp, "home")
        self.logs = os.path.join(self.tmp, "logs")
        os.mkdir(self.runtime_dir, 0o700)
        os.chmod(self.runtime_dir, 0o700)  # mkdir's mode is cut by the umask
        os.mkdir(self.home)
        os.mkdir(self.logs)
        # Everything this desktop starts inherits this exact value: it finds stragglers at the end.
        self._marker = f"XDG_RUNTIME_DIR={self.runtime_dir}".encode()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
        }
        self._start_xvfb()
        self.session_bus = self._start_bus("session bus", ["--session"], "sessbus")
        self.system_bus = self._start_bus(
            "private system bus", ["--config-file=/usr/share/dbus-1/session.conf"], "sysbus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.session_bus
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus
        self._start_atspi()
        self._start_wm()

    def stop(self):
        # The program and window manager first, the X server and buses they talk to last.
        for proc in reversed(self.procs):
            end_process(proc.pid, proc.popen)
        if self.tmp:
            for pid in self._stragglers():
                print(f"harness: ending leftover process {pid}: {_cmdline(pid)}", file=sys.stderr)
                end_process(pid)
        self.procs = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    def spawn(self, name, cmd, env=None, **kw):
        """Starts cmd with its output in logs/NAME.log; it is ended when the desktop stops."""
        log = os.path.join(self.logs, name.replace(" ", "_") + ".log")
        with open(log, "wb") as out:
            p = subprocess.Popen(cmd, env=env or self.env, stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=subprocess.STDOUT, **kw)
        proc = Proc(name, p.pid, cmd, log, p)
        self.procs.append(proc)
        return proc

    def end(self, proc):
        """Ends one process started with spawn() before the desktop stops; returns its exit code."""
        end_process(proc.pid, proc.popen)
        if proc in self.procs:
            self.procs.remove(proc)
        return proc.popen.returncode if proc.popen is not None else None

    def run(self, *cmd, timeout=10, check=True):
        """Runs a short command (xdotool, xprop, import ...) on this desktop; returns its stdout."""
        r = subprocess.run(cmd, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and r.returncode != 0:
            raise HarnessError(f"{' '.join(map(str, cmd))} failed with {r.returncode}: {r.stderr.strip()}")
        return r.stdout

    def _stragglers(self):
        """Processes that inherited this desktop's environment and outlived their parents, such as
        services the buses activated."""
        mine = {os.getpid()}
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) not in mine and pid_alive(int(entry)) \
                    and _carries_marker(entry, self._marker):
                found.append(int(entry))
        return found

    # ---- the pieces ---------------------------------------------------------------------------

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            proc = self.spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                                       "-dpi", str(self.dpi), "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            # Xvfb writes its display number once it accepts connections.
            data = b""
            deadline = time.monotonic() + START_TIMEOUT
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not proc.alive():
                    raise HarnessError("Xvfb did not report a display number")
                ready, _, _ = select.select([read_end], [], [], min(left, 0.5))
                if ready:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        raise HarnessError("Xvfb closed -displayfd without a display number")
                    data += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + data.decode().strip()
        self.env["DISPLAY"] = self.display
        # The resource lives as long as the server, which -noreset keeps through its last client.
        r = subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {self.dpi}\n", text=True,
                           env=self.env, capture_output=True, timeout=START_TIMEOUT)
        if r.returncode != 0:
            raise HarnessError(f"xrdb could not set Xft.dpi: {r.stderr.strip()}")

    def _start_bus(self, name, config, socket_name):
        address = "unix:path=" + os.path.join(self.tmp, socket_name)
        out_path = os.path.join(self.logs, socket_name + ".out")
        # The daemon forks away; its address and pid land in a file, not a pipe it could keep open.
        cmd = ["dbus-daemon", *config, f"--address={address}", "--fork", "--print-address=1",
               "--print-pid=1"]
        with open(out_path, "wb") as out:
            try:
                subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.STDOUT, timeout=START_TIMEOUT, check=True)
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
                raise HarnessError(f"{name} did not start: {e}; {open(out_path).read()}")
        lines = open(out_path).read().split()
        if len(lines) < 2 or not lines[1].isdigit():
            raise HarnessError(f"{name}: unexpected dbus-daemon output {lines!r}")
        self.procs.append(Proc(name, int(lines[1]), cmd, out_path))
        return lines[0]

    def _bus_has_owner(self, name):
        from gi.repository import Gio, GLib
        conn = Gio.DBusConnection.new_for_address_sync(
            self.session_bus,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        try:
            reply = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                                   Gio.DBusCallFlags.NONE, 2000, None)
            return reply.unpack()[0]
        finally:
            conn.close_sync(None)

    def _start_atspi(self):
        launcher = self.spawn("at-spi-bus-launcher",
                              ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        def up():
            if not launcher.alive():
                raise HarnessError("at-spi-bus-launcher exited")
            return self._bus_has_owner("org.a11y.Bus")
        wait_until(up, START_TIMEOUT, "org.a11y.Bus on the session bus")

    def _start_wm(self):
        wm = self.spawn("openbox", ["openbox", "--sm-disable"])
        def managed():
            if not wm.alive():
                raise HarnessError("openbox exited")
            return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", timeout=5)
        wait_until(managed, START_TIMEOUT, "the window manager")

    # ---- screen -------------------------------------------------------------------------------

    def screenshot(self, path):
        """The whole screen as a PNG file."""
        self.run("import", "-window", "root", str(path), timeout=20)
        return path

    # ---- failure report -----------------------------------------------------------------------

    def failure_dir(self):
        """A folder of this journey's own under keep_dir, made on first use, that outlives the
        desktop: what a failure leaves to look at goes there."""
        if self._failure_dir is None:
            os.makedirs(self.keep_dir, exist_ok=True)
            self._failure_dir = tempfile.mkdtemp(prefix=f"{self.name}-", dir=self.keep_dir)
        return self._failure_dir

    def report(self, exc_info, always=()):
        """Prints what this desktop started and the output of each process; keeps the screen and
        the logs. always: (name, log path) of processes whose output is printed even when empty,
        running or already ended (the program under test)."""
        err = sys.stderr
        print("=" * 70, file=err)
        print("harness: test failed; what this session started:", file=err)
        if self.tmp:
            print(f"  temp dir {self.tmp}", file=err)
        for proc in self.procs:
            print(f"  {proc.name}: pid {proc.pid} ({proc.state()}): {' '.join(map(str, proc.cmd))}", file=err)
        shown = {log for _, log in always}
        for proc in self.procs:
            text = proc.output().strip()
            if text and proc.log not in shown:
                print(f"--- output of {proc.name} ---", file=err)
                print(text[-6000:], file=err)
        for name, log in always:
            print(f"--- output of {name} ---", file=err)
            text = open(log, errors="replace").read().strip() if log and os.path.exists(log) else ""
            print(text[-6000:] or "(nothing)", file=err)
        if self.tmp:
            try:
                if "DISPLAY" in getattr(self, "env", {}) and any(p.name == "Xvfb" and p.alive() for p in self.procs):
                    self.screenshot(os.path.join(self.tmp, "at-failure.png"))
                dest = self.failure_dir()
                for root, _, files in os.walk(self.tmp):
                    for name in files:
                        if name.endswith((".png", ".log")):
                            shutil.copy(os.path.join(root, name), dest)
                print(f"harness: screenshots and logs kept in {dest}", file=err)
            except Exception as e:
                print(f"harness: could not keep artefacts: {e!r}", file=err)
        print("=" * 70, file=err)
