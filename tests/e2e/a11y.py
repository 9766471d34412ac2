# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading a program as a screen reader does, through AT-SPI (pyatspi, which works only under
Debian's /usr/bin/python3): finding its controls, what they show, their states and extents, and
the events they send.

connect(env) must come first, once per process: libatspi binds to the accessibility bus that the
environment names when it is first imported.
"""

import os

from desktop import HarnessError, START_TIMEOUT, WAIT_TIMEOUT, wait_until

pyatspi = None


def connect(env):
    """Points this process's AT-SPI client at the desktop whose environment env is."""
    global pyatspi
    for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        os.environ[key] = env[key]
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    os.environ.pop("WAYLAND_DISPLAY", None)
    import pyatspi as module
    pyatspi = module
    return module


def fresh(acc):
    """libatspi caches names, states and children; a test polls for changes, so always ask anew."""
    try:
        acc.clear_cache()
    except Exception:
        pass
    return acc


def application(name, pid=None, timeout=START_TIMEOUT):
    """The AT-SPI Application called name (QApplication's applicationName), of that process when
    pid is given; registration takes a moment after the window maps."""
    def look():
        desktop = fresh(pyatspi.Registry.getDesktop(0))
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is None or a.name != name:
                continue
            if pid is None or a.get_process_id() == pid:
                return a
        return None
    return wait_until(look, timeout, f"the AT-SPI application \"{name}\"")


def find_all(root, name=None, role=None, max_nodes=5000):
    """Every accessible under root with that name and role name ("push button", "list", "label",
    ...), walked breadth first."""
    found, todo, seen = [], [root], 0
    while todo and seen < max_nodes:
        node = todo.pop(0)
        seen += 1
        if node is None:
            continue
        fresh(node)
        if (name is None or node.name == name) and (role is None or node.getRoleName() == role):
            found.append(node)
        todo.extend(node.getChildAtIndex(i) for i in range(node.childCount))
    return found


def find(root, name=None, role=None, timeout=WAIT_TIMEOUT):
    """The first such accessible, waiting for it to appear. The failure lists what there is."""
    what = " ".join(filter(None, [role or "accessible", repr(name) if name is not None else None]))
    try:
        return wait_until(lambda: next(iter(find_all(root, name, role)), None), timeout, what)
    except HarnessError as e:
        try:
            there = [(a.getRoleName(), text_of(a)) for a in find_all(root, None, role)][:30]
        except Exception as inner:
            there = repr(inner)
        raise HarnessError(f"{e}; found instead: {there}") from None


def text_of(acc):
    """What a control shows: its accessible name, or else its Text interface's content."""
    fresh(acc)
    if acc.name:
        return acc.name
    try:
        return acc.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def states(acc):
    return fresh(acc).getState()


def has_state(acc, state):
    return states(acc).contains(state)


def extents(acc):
    """(x, y, width, height) on the screen."""
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def same(a, b):
    """Whether two accessibles are one object of one application."""
    try:
        return a == b or (a.path == b.path and a.get_process_id() == b.get_process_id())
    except Exception:
        return False


class Events:
    """The AT-SPI events of one type that reach this process, in the order they arrive; use as
    `with Events("object:property-change:accessible-name", app) as events:`.

    Each entry is (type, source, the source's name when the event arrived, any_data). On entering,
    the listener is registered and then one call is made to the application `app`: the registry
    tells every application about a new listener before it answers us, and an application handles
    its D-Bus messages in order, so once that call is answered the application knows it has a
    listener and sends the events it used to keep to itself."""

    def __init__(self, event_type, app=None):
        self.event_type = event_type
        self.app = app
        self.seen = []

    def _record(self, event):
        try:
            name = event.source.name if event.source is not None else None
        except Exception as e:
            name = e
        self.seen.append((event.type, event.source, name, event.any_data))

    def __enter__(self):
        pyatspi.Registry.registerEventListener(self._record, self.event_type)
        if self.app is not None:
            fresh(self.app).name  # the round trip described above
        return self

    def __exit__(self, *exc):
        try:
            pyatspi.Registry.deregisterEventListener(self._record, self.event_type)
        except Exception:
            pass
        return False

    def pump(self):
        """Hands on whatever events have arrived; they come through GLib's main context."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return self.seen

    def wait_for(self, match, timeout=WAIT_TIMEOUT, what=None):
        """Waits for an event for which match(type, source, name, any_data) holds; returns it."""
        def look():
            return next((e for e in self.pump() if match(*e)), None)
        try:
            return wait_until(look, timeout, what or f"an event {self.event_type}", interval=0.02)
        except HarnessError as e:
            raise HarnessError(f"{e}; events seen: {self.summary()}") from None

    def summary(self):
        return [(t, n) for t, _, n, _ in self.seen]
