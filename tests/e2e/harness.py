"""A private desktop for driving the real Kestrova binary as a user would.

Session() builds, in a fresh temporary directory, an X server (Xvfb), a session bus, a stand-in
"system" bus, the AT-SPI bus and a window manager; start_kestrova() runs the program inside it.
Pointer and keys go through xdotool, controls are found and read through AT-SPI (pyatspi, which
works only under Debian's /usr/bin/python3).

Nothing here may reach the machine's real buses or display: every child gets an environment built
from scratch, and the program's DBUS_SYSTEM_BUS_ADDRESS points at a bus this session owns, so even
a click on "Reboot PC" reaches nothing real. Every wait is bounded. On exit every process started
here is ended by its pid and the temporary directory is removed.
"""

import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SCREEN = "1024x768x24"
SETTINGS_RECORD = 128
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


def write_settings(config_home, directory):
    """Writes config_home/kestrova/kestrova.inf naming directory, as the program itself stores it:
    a 16-bit little-endian length, the text with a trailing "/", zero bytes up to 128."""
    directory = str(directory)
    if not directory.endswith("/"):
        directory += "/"
    text = directory.encode("cp1252")
    if 2 + len(text) > SETTINGS_RECORD:
        raise ValueError(f"directory too long for the settings record: {directory}")
    record = struct.pack("<H", len(text)) + text
    record += b"\0" * (SETTINGS_RECORD - len(record))
    folder = os.path.join(config_home, "kestrova")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "kestrova.inf")
    with open(path, "wb") as f:
        f.write(record)
    return path


def png_size(path):
    """Width and height from a PNG's header; raises if the file is not a PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise HarnessError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


class _Proc:
    def __init__(self, name, pid, cmd, log=None, popen=None):
        self.name, self.pid, self.cmd, self.log, self.popen = name, pid, cmd, log, popen

    def alive(self):
        if self.popen is not None:
            return self.popen.poll() is None
        return _pid_alive(self.pid)


def _pid_alive(pid):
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


class Session:
    """A private desktop; use as `with Session(binary) as s:`."""

    def __init__(self, binary=None, keep_dir=None):
        self.binary = binary or os.environ.get("KESTROVA_BINARY")
        # Where screenshots and logs are copied when a test fails, if set.
        self.keep_dir = keep_dir or os.environ.get("KESTROVA_E2E_KEEP")
        self.procs = []
        self.kestrova = None
        self.tmp = None
        self._pyatspi = None

    # ---- life cycle -------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._report(sys.exc_info())
            self._stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self._report((kind, value, tb))
        self._stop()
        return False

    def _start(self):
        self.tmp = tempfile.mkdtemp(prefix="kestrova-e2e-")
        self.runtime_dir = os.path.join(self.tmp, "run")
        self.home = os.path.join(self.tmp, "home")
        self.logs = os.path.join(self.tmp, "logs")
        os.mkdir(self.runtime_dir, 0o700)
        os.chmod(self.runtime_dir, 0o700)  # mkdir's mode is cut by the umask
        os.mkdir(self.home)
        os.mkdir(self.logs)
        # Everything this session starts inherits this exact value: it finds stragglers at the end.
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
        self._init_pyatspi()

    def _spawn(self, name, cmd, env=None, **kw):
        log = os.path.join(self.logs, name.replace(" ", "_") + ".log")
        with open(log, "wb") as out:
            p = subprocess.Popen(cmd, env=env or self.env, stdin=subprocess.DEVNULL,
                                 stdout=out, stderr=subprocess.STDOUT, **kw)
        proc = _Proc(name, p.pid, cmd, log, p)
        self.procs.append(proc)
        return proc

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            proc = self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
                                        "-dpi", "96", "-nolisten", "tcp", "-noreset"],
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
        self.procs.append(_Proc(name, int(lines[1]), cmd, out_path))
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
        launcher = self._spawn("at-spi-bus-launcher",
                               ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        def up():
            if not launcher.alive():
                raise HarnessError("at-spi-bus-launcher exited")
            return self._bus_has_owner("org.a11y.Bus")
        wait_until(up, START_TIMEOUT, "org.a11y.Bus on the session bus")

    def _start_wm(self):
        wm = self._spawn("openbox", ["openbox", "--sm-disable"])
        def managed():
            if not wm.alive():
                raise HarnessError("openbox exited")
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                 capture_output=True, text=True, timeout=5).stdout
            return "window id" in out
        wait_until(managed, START_TIMEOUT, "the window manager")

    def _init_pyatspi(self):
        # libatspi finds its bus through this process's environment, read once at import.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env[key]
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.pop("WAYLAND_DISPLAY", None)
        import pyatspi
        self._pyatspi = pyatspi

    def _stop(self):
        if self.kestrova is not None:
            self.stop_kestrova()
        # The program and window manager first, the X server and buses they talk to last.
        for proc in reversed(self.procs):
            self._end(proc.pid, proc.popen)
        if self.tmp:
            for pid in self._stragglers():
                print(f"harness: ending leftover process {pid}: {_cmdline(pid)}", file=sys.stderr)
                self._end(pid)
        self.procs = []
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    def _end(self, pid, popen=None, grace=5.0):
        # Children first (the AT-SPI bus and its registry live under the launcher).
        for kid in reversed(_descendants(pid)):
            self._signal(kid, signal.SIGTERM)
        self._signal(pid, signal.SIGTERM)
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            if popen is not None:
                if popen.poll() is not None:
                    break
            elif not _pid_alive(pid):
                break
            time.sleep(0.05)
        else:
            for kid in _descendants(pid):
                self._signal(kid, signal.SIGKILL)
            self._signal(pid, signal.SIGKILL)
            if popen is not None:
                try:
                    popen.wait(timeout=grace)
                except subprocess.TimeoutExpired:
                    pass

    @staticmethod
    def _signal(pid, sig):
        try:
            os.kill(pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def _stragglers(self):
        """Processes that inherited this session's environment and outlived their parents, such as
        services the buses activated."""
        mine = {os.getpid()}
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) not in mine and _pid_alive(int(entry)) \
                    and _carries_marker(entry, self._marker):
                found.append(int(entry))
        return found

    # ---- failure report ---------------------------------------------------------------------

    def _report(self, exc_info):
        err = sys.stderr
        print("=" * 70, file=err)
        print("harness: test failed; what this session started:", file=err)
        if self.tmp:
            print(f"  temp dir {self.tmp}", file=err)
        for proc in self.procs:
            state = "running" if proc.alive() else "exited"
            if proc.popen is not None and proc.popen.poll() is not None:
                state = f"exited with {proc.popen.returncode}"
            print(f"  {proc.name}: pid {proc.pid} ({state}): {' '.join(map(str, proc.cmd))}", file=err)
        for proc in self.procs:
            if proc.log and os.path.exists(proc.log):
                text = open(proc.log, errors="replace").read().strip()
                if text or proc is self.kestrova:
                    print(f"--- output of {proc.name} ---", file=err)
                    print(text[-6000:] if text else "(nothing)", file=err)
        if self.kestrova is None and self._last_kestrova_log:
            print("--- output of kestrova ---", file=err)
            print(open(self._last_kestrova_log, errors="replace").read()[-6000:] or "(nothing)", file=err)
        if self.tmp and self.keep_dir:
            try:
                if "DISPLAY" in self.env and any(p.name == "Xvfb" and p.alive() for p in self.procs):
                    self.screenshot(os.path.join(self.tmp, "at-failure.png"))
                os.makedirs(self.keep_dir, exist_ok=True)
                dest = tempfile.mkdtemp(prefix="failed-", dir=self.keep_dir)
                for root, _, files in os.walk(self.tmp):
                    for name in files:
                        if name.endswith((".png", ".log")):
                            shutil.copy(os.path.join(root, name), dest)
                print(f"harness: screenshots and logs kept in {dest}", file=err)
            except Exception as e:
                print(f"harness: could not keep artefacts: {e!r}", file=err)
        print("=" * 70, file=err)

    _last_kestrova_log = None

    # ---- the program ------------------------------------------------------------------------

    def start_kestrova(self, config_home, batch_dir=None):
        """Starts the binary with XDG_CONFIG_HOME=config_home (after writing a settings file naming
        batch_dir, when given) and waits until its window "Kestrova" is mapped."""
        if not self.binary:
            raise HarnessError("no Kestrova binary given")
        if self.kestrova is not None:
            raise HarnessError("Kestrova is already running in this session")
        if batch_dir is not None:
            write_settings(config_home, batch_dir)
        env = dict(self.env, XDG_CONFIG_HOME=str(config_home), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORM="xcb")
        # Started from its own empty folder, so a relative path it uses cannot touch the checkout.
        cwd = tempfile.mkdtemp(prefix="cwd-", dir=self.tmp)
        self.kestrova = self._spawn("kestrova", [self.binary], env=env, cwd=cwd)
        self._last_kestrova_log = self.kestrova.log
        self.window = self._wait_window()
        return self.kestrova

    def _wait_window(self):
        cmd = ["xdotool", "search", "--sync", "--all", "--onlyvisible",
               "--pid", str(self.kestrova.pid), "--name", "^Kestrova$"]
        search = subprocess.Popen(cmd, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        try:
            # Polls the program too, so a crash at start fails at once rather than at the timeout.
            deadline = time.monotonic() + START_TIMEOUT
            while search.poll() is None:
                if not self.kestrova.alive():
                    raise HarnessError(f"the program exited with {self.kestrova.popen.returncode} "
                                       "before its window \"Kestrova\" was mapped")
                if time.monotonic() >= deadline:
                    raise HarnessError(f"no mapped window \"Kestrova\" after {START_TIMEOUT:.0f} s")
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

    def stop_kestrova(self):
        proc, self.kestrova = self.kestrova, None
        if proc is None:
            return None
        self._end(proc.pid, proc.popen)
        self.procs.remove(proc)
        return proc.popen.returncode

    def kestrova_output(self):
        return open(self._last_kestrova_log, errors="replace").read() if self._last_kestrova_log else ""

    def windows(self):
        """Ids of the program's mapped X windows."""
        out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible",
                              "--pid", str(self.kestrova.pid), "--name", ""],
                             env=self.env, capture_output=True, text=True, timeout=5).stdout
        return [int(w) for w in out.split()]

    def window_name(self, window):
        return self._xdotool("getwindowname", str(window)).strip()

    def frame_geometry(self, window):
        """(x, y, width, height) of the window with the window manager's frame around it."""
        info = subprocess.run(["xwininfo", "-id", str(window)], env=self.env, capture_output=True,
                              text=True, timeout=5).stdout
        field = lambda label: int(next(l.split(":")[1] for l in info.splitlines()
                                       if l.strip().startswith(label)))
        x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
        w, h = field("Width"), field("Height")
        extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=self.env,
                                 capture_output=True, text=True, timeout=5).stdout
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(",")) \
            if "=" in extents else (0, 0, 0, 0)
        return x - left, y - top, w + left + right, h + top + bottom

    # ---- AT-SPI -----------------------------------------------------------------------------

    @property
    def pyatspi(self):
        return self._pyatspi

    def app(self, timeout=START_TIMEOUT):
        """The program's AT-SPI Application; registration takes a moment after the window maps."""
        pid = self.kestrova.pid if self.kestrova else None

        def look():
            desktop = self._pyatspi.Registry.getDesktop(0)
            _fresh(desktop)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is None or a.name != "kestrova":
                    continue
                if pid is None or a.get_process_id() == pid:
                    return a
            return None
        return wait_until(look, timeout, "the AT-SPI application \"kestrova\"")

    def find_all(self, name=None, role=None, root=None, max_nodes=5000):
        """Every accessible under root (default: the program) with that name and role name
        ("push button", "list", "label", ...), walked breadth first."""
        root = root if root is not None else self.app()
        found, todo, seen = [], [root], 0
        while todo and seen < max_nodes:
            node = todo.pop(0)
            seen += 1
            if node is None:
                continue
            _fresh(node)
            if (name is None or node.name == name) and (role is None or node.getRoleName() == role):
                found.append(node)
            todo.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        return found

    def find(self, name=None, role=None, root=None, timeout=WAIT_TIMEOUT):
        """The first such accessible, waiting for it to appear. The failure lists what there is."""
        what = " ".join(filter(None, [role or "accessible", repr(name) if name is not None else None]))
        try:
            return wait_until(lambda: next(iter(self.find_all(name, role, root)), None), timeout, what)
        except HarnessError as e:
            try:
                there = [(a.getRoleName(), text_of(a)) for a in self.find_all(None, role, root)][:30]
            except Exception as inner:
                there = repr(inner)
            raise HarnessError(f"{e}; found instead: {there}") from None

    def text_of(self, acc):
        return text_of(acc)

    def states(self, acc):
        _fresh(acc)
        return acc.getState()

    def has_state(self, acc, state):
        return self.states(acc).contains(state)

    def extents(self, acc):
        return acc.queryComponent().getExtents(self._pyatspi.DESKTOP_COORDS)

    # ---- pointer, keys, screen ----------------------------------------------------------------

    def _xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=10)
        if r.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(args)} failed: {r.stderr.strip()}")
        return r.stdout

    def click(self, acc, button=1):
        """Clicks at the centre of acc's extents on the screen, as a pointer would."""
        box = self.extents(acc)
        if box.width <= 0 or box.height <= 0:
            raise HarnessError(f"cannot click {acc.getRoleName()} {acc.name!r}: extents {box}")
        x, y = box.x + box.width // 2, box.y + box.height // 2
        self._xdotool("mousemove", "--sync", str(x), str(y))
        self._xdotool("click", str(button))

    def key(self, keys):
        """Types key names such as "Down" or "ctrl+c" into the focused window."""
        self._xdotool("key", "--clearmodifiers", *keys.split())

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, check=True,
                       capture_output=True, timeout=20)
        return path


def _fresh(acc):
    # libatspi caches names, states and children; a test polls for changes, so always ask anew.
    try:
        acc.clear_cache()
    except Exception:
        pass


def text_of(acc):
    """What a control shows: its accessible name, or else its Text interface's content."""
    _fresh(acc)
    if acc.name:
        return acc.name
    try:
        return acc.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def _cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"
