# SPDX-License-Identifier: GPL-3.0-or-later
"""Journey: changing the batch directory through the directory chooser, and finding it again after
a restart.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_directory_change.py KESTROVA_BINARY`.
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import wait_for_value, wait_until  # noqa: E402


def make_batch(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"REM " + name.encode() + b"\r\n")


def list_items(s, lst):
    return [s.text_of(item) for item in s.find_all(role="list item", root=lst)]


def stored_directory(config):
    with open(os.path.join(config, "kestrova", "kestrova.inf"), "rb") as f:
        record = f.read(128)
    n = struct.unpack("<H", record[:2])[0]
    return record[2:2 + n].decode()


def test_choose_a_subdirectory_and_find_it_after_a_restart(s):
    config = os.path.join(s.tmp, "config")
    first = os.path.join(s.tmp, "batch")
    chosen = os.path.join(first, "more batches")
    make_batch(first, ["FIRST.BAT"])
    make_batch(chosen, ["one.bat", "Two.BAT", "readme.txt"])
    s.start_kestrova(config, first)
    s.find(name=first + "/", role="label")

    s.click(s.find(name="Change Batch Directory", role="push button"))
    chooser = s.find(name="Select a Directory", role="dialog")
    directories = s.find(name="Directories", role="list", root=chooser)
    files = s.find(name="Batch files in directory", role="list", root=chooser)
    s.find(name=first, role="label", root=chooser)  # opens where the main window is
    wait_for_value(lambda: list_items(s, files), ["FIRST.BAT"], what="files shown in the chooser")

    entry = wait_until(lambda: next(iter(s.find_all(name="more batches", role="list item",
                                                    root=directories)), None),
                       what="the entry \"more batches\"")
    s.double_click(entry)
    s.find(name=chosen, role="label", root=chooser)
    wait_for_value(lambda: list_items(s, files), ["one.bat", "Two.BAT"],
                   what="files shown after opening the subdirectory")

    s.click(s.find(name="OK", role="push button", root=chooser))
    s.find(name=chosen + "/", role="label")
    main_list = wait_until(lambda: next(iter(s.find_all(role="list")), None), what="the file list")
    wait_for_value(lambda: list_items(s, main_list), ["one.bat", "Two.BAT"],
                   what="entries of the main window's list")
    s.find(name="2 Files", role="label")
    wait_until(lambda: not s.find_all(name="Select a Directory", role="dialog"),
               what="the chooser to close")
    assert stored_directory(config) == chosen + "/", stored_directory(config)

    s.stop_program()
    s.start_kestrova(config)
    s.find(name=chosen + "/", role="label")
    main_list = s.find(role="list")
    wait_for_value(lambda: list_items(s, main_list), ["one.bat", "Two.BAT"],
                   what="entries after the restart")
    s.find(name="2 Files", role="label")


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))


def test_a_long_directory_name_is_where_it_is_reported(s):
    # The entry's extents, as a screen reader gets them, lie within the list, so a pointer sent to
    # their centre opens that entry.
    config = os.path.join(s.tmp, "config")
    first = os.path.join(s.tmp, "batch")
    long_name = "a directory whose name runs on far past the right edge of the list"
    chosen = os.path.join(first, long_name)
    make_batch(first, ["FIRST.BAT"])
    make_batch(chosen, ["LONG.BAT"])
    s.start_kestrova(config, first)
    s.click(s.find(name="Change Batch Directory", role="push button"))
    chooser = s.find(name="Select a Directory", role="dialog")
    directories = s.find(name="Directories", role="list", root=chooser)
    entry = wait_until(lambda: next(iter(s.find_all(name=long_name, role="list item", root=directories)), None),
                       what="the long entry")
    box, shown = s.extents(entry), s.extents(directories)
    assert shown.x <= box.x and box.x + box.width <= shown.x + shown.width, \
        f"the entry reaches {box.x}..{box.x + box.width}, the list {shown.x}..{shown.x + shown.width}"
    s.double_click(entry)
    s.find(name=chosen, role="label", root=chooser)
