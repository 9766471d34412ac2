#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the rooms of src/ use each other in one direction: the main window may use the other
windows, no window uses the main window, the batch-file text rules, the shared routines and the
platform rooms use no window at all, and only the start-up (and the backend itself) knows the Linux
backend. The compiler already refuses a header of a room that a room's library does not link; this
sees what it cannot: a header reached by a relative path, and rooms that share a library's reach.

    tests/window_direction.py SOURCE_DIR    lists every include and link that goes the wrong way;
                                            ends with 1 when there is one
    tests/window_direction.py --self-test   shows that each kind of wrong way is caught

An include is read as the compiler finds it: beside the including file first, then from src/.
"""

import os
import re
import sys
import tempfile

WINDOWS = ["main_window/", "editor/", "directory_dialog/", "about/"]
BACKEND = "platform/linux/"

# What each room must not include, by the included file's path under src/. Only start_up/ and the
# backend itself may include the backend (and the tests, which are not under src/).
FORBIDDEN = {
    "main_window/": [BACKEND],
    "editor/": ["main_window/", BACKEND],
    "directory_dialog/": ["main_window/", BACKEND],
    "about/": ["main_window/", BACKEND],
    "batch_text/": WINDOWS + ["shared/", "resources/", "platform/controls/", "platform/look/", BACKEND],
    "shared/": WINDOWS + ["batch_text/", "start_up/", BACKEND],
    "start_up/": WINDOWS + ["batch_text/"],
    "resources/": WINDOWS + ["shared/", "batch_text/", BACKEND],
    "platform/": WINDOWS + ["shared/", "batch_text/", "resources/", BACKEND],
    BACKEND: WINDOWS + ["shared/", "batch_text/", "resources/"],
    "main.cpp": [BACKEND],
}

# Known offences, (file, included file) under src/, each to be dropped when it goes; none today. A
# listed include that has gone is an error too, so this list never claims more than there is.
KNOWN = set()

# Only the program and the tests link the main window's library.
MAIN_WINDOW_LIBRARY = "kestrova_main_window"
MAY_LINK_MAIN_WINDOW = {"kestrova"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
LINK = re.compile(r"target_link_libraries\s*\(\s*(\S+)([^)]*)\)", re.DOTALL)


def room_of(relative):
    """The room of a path under src/, the longest of FORBIDDEN's keys it lies in; None for none."""
    rooms = [room for room in FORBIDDEN if relative.startswith(room)]
    return max(rooms, key=len) if rooms else None


def resolved(src, including, name):
    """The included file as a path under src/, as the compiler finds it."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(os.path.join(src, beside)):
        return beside
    return os.path.normpath(name)


def include_offences(src):
    offences = set()
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith((".cpp", ".h")):
                continue
            relative = os.path.relpath(os.path.join(folder, file), src)
            room = room_of(relative)
            if room is None:
                continue
            with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for name in INCLUDE.findall(text):
                target = resolved(src, relative, name)
                if any(target.startswith(banned) for banned in FORBIDDEN[room]):
                    offences.add((relative, target))
    return offences


def link_offences(src):
    cmake = os.path.join(src, "CMakeLists.txt")
    if not os.path.exists(cmake):
        return []
    with open(cmake, encoding="utf-8") as f:
        text = f.read()
    return [target for target, libraries in LINK.findall(text)
            if MAIN_WINDOW_LIBRARY in libraries.split() and target not in MAY_LINK_MAIN_WINDOW]


def problems(src, known=None):
    """One line for each include or link that goes the wrong way, and each known one that has gone."""
    known = KNOWN if known is None else known
    found = include_offences(src)
    lines = [f"src/{file} includes src/{target}, which its room must not use"
             for file, target in sorted(found - known)]
    lines += [f"src/{file} no longer includes src/{target}: drop it from KNOWN in {sys.argv[0]}"
              for file, target in sorted(known - found)]
    lines += [f"{target} links {MAIN_WINDOW_LIBRARY}: only the program and the tests may"
              for target in link_offences(src)]
    return lines


def self_test():
    """A small tree for each wrong way, and a right one; True when each is judged as it should be."""
    def tree(files):
        root = tempfile.TemporaryDirectory()
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root.name, path)), exist_ok=True)
            with open(os.path.join(root.name, path), "w", encoding="utf-8") as f:
                f.write(text)
        return root

    # A known offence of the self-test's own: the list's mechanism is tried while KNOWN is empty.
    sample_known = {("editor/formedit.cpp", "main_window/kestrova.h")}
    known = {file: f'#include "{target}"\n' for file, target in sample_known}
    main_window = {"main_window/kestrova.h": "", "main_window/kestrova.cpp": '#include "about/formload.h"\n'}
    cases = [
        ("the main window using the others", {}, 0),
        ("a window including the main window", {"about/formload.cpp": '#include "main_window/kestrova.h"\n'}, 1),
        ("the same, by a relative path", {"directory_dialog/newpath.cpp": '#include "../main_window/kestrova.h"\n'}, 1),
        ("the text rules including a window", {"batch_text/saved_text.cpp": '#include "editor/formedit.h"\n'}, 1),
        ("a control including the backend",
         {"platform/controls/text_box.cpp": '#include "platform/linux/linux_platform.h"\n'}, 1),
        ("the same, beside it", {"platform/controls/text_box.cpp": '#include "../linux/linux_platform.h"\n',
                                 "platform/linux/linux_platform.h": ""}, 1),
        ("the start-up and the backend including the backend",
         {"start_up/start_up.cpp": '#include "platform/linux/linux_platform.h"\n',
          "platform/linux/logind.cpp": '#include "platform/linux/linux_platform.h"\n'}, 0),
        ("a window library linking the main window",
         {"CMakeLists.txt": "target_link_libraries(kestrova_about PUBLIC\n  kestrova_shared kestrova_main_window)\n"}, 1),
    ]
    ok = True
    for what, files, expected in cases:
        with tree({**main_window, **known, **files}) as root:
            got = len(problems(root, sample_known))
        ok &= got == expected
        print(f"{'ok' if got == expected else 'WRONG'}: {what}: {got} found, {expected} expected")
    stale = {**main_window, **known}
    stale.pop(sorted(sample_known)[0][0])
    with tree(stale) as root:
        got = len(problems(root, sample_known))
    ok &= got == 1
    print(f"{'ok' if got == 1 else 'WRONG'}: a known include that has gone: {got} found, 1 expected")
    return ok


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    lines = problems(os.path.join(argv[1], "src"))
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
