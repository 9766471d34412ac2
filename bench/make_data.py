# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the benchmark's data under ROOT: an empty batch directory, and as asked the batch
directories of 1,000 to 1,000,000 batch files (listing), of 1,000,000 and 3,000,000 (millions) and
the big batch files (big), each with a configuration directory whose settings file points at it;
listing and big when none is named.

    make_data.py ROOT [listing] [millions] [big]
"""

import os
import struct
import sys

MIB = 1 << 20
LISTINGS = [1000, 10000, 100000, 1000000]
MILLIONS = [1000000, 3000000]
STEMS = ["backup", "Setup", "RUN", "net", "Copy", "deploy", "Clean", "sync", "mkdisk", "Print"]
EXTS = ["BAT", "bat", "Bat"]

# Lines as batch files have them, with the look-alikes a reader must pass over: a REM after a blank
# or an at sign, REM in other letter cases, REM inside a line.
LINES = [
    b"@echo off",
    b"set PATH=C:\\DOS;C:\\WINDOWS;C:\\UTIL;%PATH%",
    b"if exist C:\\TEMP\\*.TMP del C:\\TEMP\\*.TMP",
    b"copy /b A:\\SETUP\\*.* C:\\INSTALL > NUL",
    b"  REM an indented remark is no description",
    b"@REM neither is a quiet one",
    b"rEm nor this one",
    b"echo Backing up the work disk (REM: check the tape)",
    b"for %%f in (*.DOC) do xcopy %%f B:\\ /s",
    b"",
    b"goto end",
    b":end",
]


def block(size):
    """About size bytes of batch lines ending in CR LF, line after line."""
    out = bytearray()
    n = 0
    while len(out) < size:
        line = LINES[n % len(LINES)]
        out += line + (b" %d" % n if line else b"") + b"\r\n"
        n += 1
    return bytes(out[: out.rfind(b"\r\n", 0, size) + 2])


def big_file(path, size, rem_first):
    """A batch file of about size bytes whose one description line is its first or its last."""
    rem = b"REM The description line\r\n"
    chunk = block(MIB)
    with open(path, "wb") as f:
        if rem_first:
            f.write(rem)
        for _ in range(max(1, size // len(chunk))):
            f.write(chunk)
        if not rem_first:
            f.write(rem)


def long_line(path, size):
    """A REM line, then one command line of about size bytes, words and blanks."""
    words = b"copy %1 a:\\backup & "
    with open(path, "wb") as f:
        f.write(b"REM One long line\r\necho ")
        f.write(words * (size // len(words)))
        f.write(b"\r\n")


def listing(path, count):
    """count batch files with names of mixed case, and a twentieth as many other files."""
    os.mkdir(path)
    for i in range(count):
        name = "%s%07d.%s" % (STEMS[i % len(STEMS)], (i * 7919) % 10000019, EXTS[i % len(EXTS)])
        os.close(os.open(os.path.join(path, name), os.O_CREAT | os.O_WRONLY, 0o644))
    for i in range(count // 20):
        os.close(os.open(os.path.join(path, "notes%07d.txt" % i), os.O_CREAT | os.O_WRONLY, 0o644))


def settings(root, name, batch_dir):
    """XDG_CONFIG_HOME for a run over batch_dir: kestrova/kestrova.inf, one 128-byte record."""
    folder = os.path.join(root, "config", name, "kestrova")
    os.makedirs(folder)
    text = os.fsencode(batch_dir) + b"/"
    assert len(text) <= 126, batch_dir
    with open(os.path.join(folder, "kestrova.inf"), "wb") as f:
        f.write((struct.pack("<H", len(text)) + text).ljust(128, b"\0"))


def main():
    root, parts = sys.argv[1], set(sys.argv[2:]) or {"listing", "big"}
    if not parts <= {"listing", "millions", "big"}:
        sys.exit("usage: make_data.py ROOT [listing] [millions] [big]")
    batch = os.path.join(root, "batch")
    os.makedirs(os.path.join(batch, "empty"))
    settings(root, "empty", os.path.join(batch, "empty"))
    counts = (set(LISTINGS) if "listing" in parts else set()) | (set(MILLIONS) if "millions" in parts else set())
    for count in sorted(counts):
        listing(os.path.join(batch, "n%d" % count), count)
        settings(root, "n%d" % count, os.path.join(batch, "n%d" % count))
    if "big" in parts:
        big = os.path.join(batch, "big")
        os.mkdir(big)
        big_file(os.path.join(big, "last.bat"), 1024 * MIB, rem_first=False)
        big_file(os.path.join(big, "first.bat"), 1024 * MIB, rem_first=True)
        for mib in (1, 16, 128):
            big_file(os.path.join(big, "size%d.bat" % mib), mib * MIB, rem_first=False)
        big_file(os.path.join(big, "edit.bat"), 20 * MIB, rem_first=True)
        big_file(os.path.join(big, "edit1.bat"), 1 * MIB, rem_first=True)
        # Just under the editor's 64 MiB, and one line of 60 MB.
        big_file(os.path.join(big, "edit64.bat"), 63 * MIB, rem_first=True)
        long_line(os.path.join(big, "line.bat"), 60 * 1000 * 1000)
        settings(root, "big", big)


if __name__ == "__main__":
    main()
