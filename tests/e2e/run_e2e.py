# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the end-to-end journeys: every test_* function of every test_*.py beside this file.

    /usr/bin/python3 run_e2e.py KESTROVA_BINARY [--probe PANEL_PROBE] [--keep DIR] [-j JOBS]
                                [FILE.py ...] [-k SUBSTRING]

Each test function gets a fresh Session (its own X server, buses and temp directory) and runs in a
process of its own: libatspi binds to one accessibility bus per process, and a hung journey can be
ended without taking the others with it. Up to JOBS journeys (default: 4, or fewer processors) run
at once; each one's output is printed in one piece, then its PASS or FAIL line. The closing line is
"N passed, M failed"; the exit code is non-zero when any test failed or none ran.

--probe names the panel probe (panel_probe.cpp) for the journeys that need it. A failed journey
leaves its screenshots and logs in a folder of its own under --keep (default $KESTROVA_E2E_KEEP,
else kestrova-e2e-failures in the temporary directory); the failure report says which.
"""

import importlib.util
import inspect
import os
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
# Each wait inside a journey is bounded far below this; it only catches a harness that hangs.
TEST_TIMEOUT = 90
# Journeys run at once by default; each one is mostly waiting for its desktop and program.
JOBS = max(1, min(4, os.cpu_count() or 1))


def load(path):
    name = "e2e_" + os.path.splitext(os.path.basename(path))[0]
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    sys.path.insert(0, os.path.dirname(path))
    found.loader.exec_module(module)
    return module


def tests_in(path):
    module = load(path)
    found = [(f.__code__.co_firstlineno, n) for n, f in vars(module).items()
             if n.startswith("test_") and inspect.isfunction(f) and f.__module__ == module.__name__]
    return [n for _, n in sorted(found)]


def run_one(binary, path, name, probe=None):
    """In the child: one test function with its own Session."""
    sys.path.insert(0, HERE)
    import harness

    def stop(signum, frame):
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # a second signal must not cut the clean-up short
        raise KeyboardInterrupt(f"ended by the runner (signal {signum})")
    signal.signal(signal.SIGTERM, stop)

    module = load(path)
    func = getattr(module, name)
    try:
        with harness.Session(binary, name=name, probe=probe or None,
                             **getattr(module, "DESKTOP", {})) as session:
            func(session)
    except BaseException:
        traceback.print_exc()
        return 1
    return 0


def main(argv):
    if len(argv) >= 5 and argv[0] == "--child":
        return run_one(argv[1], argv[2], argv[3], argv[4])
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[0])
    rest = argv[1:]

    def option(flag):
        if flag not in rest:
            return None
        i = rest.index(flag)
        if i + 1 >= len(rest):
            print(f"run_e2e: {flag} needs a value", file=sys.stderr)
            sys.exit(2)
        value = rest[i + 1]
        del rest[i:i + 2]
        return value
    pattern = option("-k")
    probe = option("--probe")
    probe = os.path.abspath(probe) if probe else ""
    jobs = option("-j")
    jobs = int(jobs) if jobs else JOBS
    keep = option("--keep")
    if keep:
        os.environ["KESTROVA_E2E_KEEP"] = os.path.abspath(keep)
    files = [os.path.abspath(f) for f in rest] or sorted(
        os.path.join(HERE, f) for f in os.listdir(HERE) if f.startswith("test_") and f.endswith(".py"))
    if not os.access(binary, os.X_OK):
        print(f"run_e2e: {binary} is not an executable", file=sys.stderr)
        return 1

    # The journeys to run, in file and line order.
    journeys, failed = [], 0
    for path in files:
        try:
            names = tests_in(path)
        except Exception:
            traceback.print_exc()
            print(f"FAIL {os.path.basename(path)} (does not load)")
            failed += 1
            continue
        for name in names:
            label = f"{os.path.basename(path)}::{name}"
            if not pattern or pattern in label:
                journeys.append((path, name, label))

    # Ended from outside (Ctrl-C, a CI timeout): let the running journeys end what they started.
    running = {}
    def forward(signum, frame):
        for child in running:
            child.send_signal(signal.SIGTERM)
        for child, (label, _, out, _) in running.items():
            try:
                child.wait(timeout=30)
            except subprocess.TimeoutExpired:
                child.kill()
            out.seek(0)
            sys.stdout.flush()
            sys.stdout.buffer.write(out.read())
            print(f"FAIL {label} (ended by signal {signum})", flush=True)
        sys.exit(128 + signum)
    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGINT, forward)

    # Each journey has a desktop of its own, so several run at once; each one's output is printed
    # in one piece when it ends.
    passed = 0
    todo = list(journeys)
    while todo or running:
        while todo and len(running) < jobs:
            path, name, label = todo.pop(0)
            out = tempfile.TemporaryFile()
            child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--child", binary, path,
                                      name, probe], stdout=out, stderr=subprocess.STDOUT)
            running[child] = (label, time.monotonic(), out, False)
        time.sleep(0.05)
        for child, (label, started, out, ending) in list(running.items()):
            rc = child.poll()
            took = time.monotonic() - started
            if rc is None:
                if not ending and took > TEST_TIMEOUT:
                    print(f"run_e2e: {label} took over {TEST_TIMEOUT} s; ending it", file=sys.stderr)
                    child.send_signal(signal.SIGTERM)  # lets the session end what it started
                    running[child] = (label, started, out, True)
                elif ending and took > TEST_TIMEOUT + 30:
                    child.kill()
                continue
            del running[child]
            out.seek(0)
            sys.stdout.flush()
            sys.stdout.buffer.write(out.read())
            out.close()
            if rc == 0 and not ending:
                passed += 1
                print(f"PASS {label} ({took:.1f} s)", flush=True)
            else:
                failed += 1
                print(f"FAIL {label} ({took:.1f} s)", flush=True)
    if passed + failed == 0:
        print("run_e2e: no test ran", file=sys.stderr)
        print("0 passed, 0 failed")
        return 1
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
