#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the licence's SPDX line at the top of every source file that lacks one, or lists them:

    tools/spdx_headers.py [--check] [SOURCE_DIR]

Source files are C++ (.cpp, .h), CMake (CMakeLists.txt, .cmake), Python (.py) and shell (.sh, and
files whose first line runs a shell). The line goes first, or second after a #! line. A file that
names a licence of its own already is left as it is. --check changes nothing and ends with 1 when
a file lacks the line. SOURCE_DIR is the checkout (default: the one this script lies in).
"""

import os
import sys

LICENCE = "GPL-3.0-or-later"
TAG = "SPDX-License-Identifier:"
SKIPPED_DIRS = {".git", "build", "__pycache__"}
SHELLS = (b"#!/bin/sh", b"#!/bin/bash", b"#!/usr/bin/env bash", b"#!/usr/bin/env sh")


def comment_for(path):
    """The comment leader of a source file's language; None for a file that is no source file."""
    name = os.path.basename(path)
    if name.endswith((".cpp", ".h")):
        return "//"
    if name == "CMakeLists.txt" or name.endswith((".cmake", ".py", ".sh")):
        return "#"
    try:
        with open(path, "rb") as f:
            first = f.readline().rstrip()
    except OSError:
        return None
    return "#" if first.startswith(SHELLS) else None


def sources(top):
    for root, dirs, files in os.walk(top):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                leader = comment_for(path)
                if leader:
                    yield path, leader


def has_tag(text):
    return TAG.encode() in b"\n".join(text.split(b"\n")[:3])


def with_tag(text, leader):
    line = f"{leader} {TAG} {LICENCE}\n".encode()
    if text.startswith(b"#!"):
        end = text.find(b"\n") + 1 or len(text)
        return text[:end] + line + text[end:]
    return line + text


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    top = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), ".."))
    missing = []
    for path, leader in sources(top):
        with open(path, "rb") as f:
            text = f.read()
        if has_tag(text):
            continue
        missing.append(os.path.relpath(path, top))
        if not check:
            with open(path, "wb") as f:
                f.write(with_tag(text, leader))
    if check and missing:
        print(f"{len(missing)} source files lack an {TAG} line (tools/spdx_headers.py adds it):")
        for path in missing:
            print(f"  {path}")
        return 1
    if not check and missing:
        print(f"added the {TAG} line to {len(missing)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
