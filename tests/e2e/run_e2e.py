"""Runs the end-to-end journeys: every test_* function of every test_*.py beside this file.

    /usr/bin/python3 run_e2e.py KESTROVA_BINARY [FILE.py ...] [-k SUBSTRING]

Each test function gets a fresh Session (its own X server, buses and temp directory) and runs in a
process of its own: libatspi binds to one accessibility bus per process, and a hung journey can be
ended without taking the others with it. The closing line is "N passed, M failed"; the exit code
is non-zero when any test failed or none ran.
"""

import importlib.util
import inspect
import os
import signal
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
# Each wait inside a journey is bounded far below this; it only catches a harness that hangs.
TEST_TIMEOUT = 90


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


def run_one(binary, path, name):
    """In the child: one test function with its own Session."""
    sys.path.insert(0, HERE)
    import harness

    def stop(signum, frame):
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # a second signal must not cut the clean-up short
        raise KeyboardInterrupt(f"ended by the runner (signal {signum})")
    signal.signal(signal.SIGTERM, stop)

    func = getattr(load(path), name)
    try:
        with harness.Session(binary) as session:
            func(session)
    except BaseException:
        traceback.print_exc()
        return 1
    return 0


def main(argv):
    if len(argv) >= 4 and argv[0] == "--child":
        return run_one(argv[1], argv[2], argv[3])
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[0])
    rest, pattern = argv[1:], None
    if "-k" in rest:
        i = rest.index("-k")
        pattern = rest[i + 1]
        del rest[i:i + 2]
    files = [os.path.abspath(f) for f in rest] or sorted(
        os.path.join(HERE, f) for f in os.listdir(HERE) if f.startswith("test_") and f.endswith(".py"))
    if not os.access(binary, os.X_OK):
        print(f"run_e2e: {binary} is not an executable", file=sys.stderr)
        return 1

    # Ended from outside (Ctrl-C, a CI timeout): let the running journey end what it started.
    current = []
    def forward(signum, frame):
        for child in current:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=30)
            except subprocess.TimeoutExpired:
                child.kill()
        sys.exit(128 + signum)
    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGINT, forward)

    passed = failed = 0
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
            if pattern and pattern not in label:
                continue
            started = time.monotonic()
            child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--child", binary, path, name])
            current[:] = [child]
            try:
                rc = child.wait(timeout=TEST_TIMEOUT)
            except subprocess.TimeoutExpired:
                print(f"run_e2e: {label} took over {TEST_TIMEOUT} s; ending it", file=sys.stderr)
                child.send_signal(signal.SIGTERM)  # lets the session end what it started
                try:
                    rc = child.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    child.kill()
                    rc = child.wait()
                rc = rc or 1
            current.clear()
            took = time.monotonic() - started
            if rc == 0:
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
