# SPDX-License-Identifier: GPL-3.0-or-later
"""A journey through the editor's text box as a screen reader reads it over AT-SPI: its whole text
through a NUL, each character's extents where it is drawn, an event for every change of the
selection (Shift+arrows included) and of the text, and the caret's column kept after the reader
moves the caret; a very long line, shown in pieces, read whole.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_text_box_reading.py KESTROVA_BINARY`.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import wait_for_value, wait_until  # noqa: E402

BODY = b"REM Reading test\r\necho one\r\necho t\x00o\r\necho six\r\n"
# What the reader gets: a NUL cannot travel in a D-Bus string, so it comes as the symbol for one.
SPOKEN = BODY.decode("latin-1").replace("\x00", "\u2400")


def open_editor(s, body=BODY, description="Reading test"):
    spoken = body.decode("latin-1").replace("\x00", "\u2400")
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    with open(os.path.join(batch, "READ.BAT"), "wb") as f:
        f.write(body)
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    lst = s.find(role="list")
    wait_until(lambda: s.find_all(role="list item", root=lst), what="READ.BAT listed")
    s.click(s.find_all(role="list item", root=lst)[0])
    s.find(name=description)
    s.click(s.find(name="Edit", role="push button"))
    box = s.find(name="Batch file text", role="text")
    wait_until(lambda: a11y.fresh(box).queryText().characterCount == len(spoken), what="the file in the editor")
    return box


def offset(line, column):
    lines = SPOKEN.split("\r\n")
    return sum(len(t) + 2 for t in lines[:line]) + column


def test_text_box_reads_its_text_extents_and_selection(s):
    body = open_editor(s)
    text = body.queryText()
    assert text.getText(0, -1) == SPOKEN
    assert text.getText(offset(2, 5), offset(2, 8)) == "t\u2400o"

    # Extents: side by side along a line, a line lower on the next, inside the box, each where
    # the character is drawn rather than at the box's corner.
    box = a11y.extents(body)
    coords = s.pyatspi.DESKTOP_COORDS
    row1 = [text.getCharacterExtents(offset(1, c), coords) for c in range(4)]
    row2 = [text.getCharacterExtents(offset(2, c), coords) for c in range(4)]
    for (x, y, w, h) in row1 + row2:
        assert box.x <= x and x + w <= box.x + box.width and box.y <= y and y + h <= box.y + box.height, \
            (x, y, w, h, box)
        assert w > 0 and h > 0
    assert all(b[0] == a[0] + a[2] and b[1] == a[1] for a, b in zip(row1, row1[1:])), row1
    assert [e[0] for e in row2] == [e[0] for e in row1], (row1, row2)
    assert row2[0][1] == row1[0][1] + row1[0][3], (row1[0], row2[0])
    # (Qt's bridge takes in the character at the range's end as well.)
    range_box = tuple(text.getRangeExtents(offset(1, 0), offset(1, 3), coords))
    assert range_box == (row1[0][0], row1[0][1], sum(e[2] for e in row1), row1[0][3]), (range_box, row1)
    x, y, w, h = row1[2]
    assert text.getOffsetAtPoint(x + w // 2, y + h // 2, coords) == offset(1, 2)

    # The caret's column after the reader moves it: Down keeps it.
    s.click(body)
    text.setCaretOffset(offset(1, 6))
    wait_for_value(lambda: text.caretOffset, offset(1, 6), what="the caret where the reader put it")
    s.key("Down")
    # As in a plain box, Down keeps the caret's place across the box: the caret place of the next
    # line nearest below it (a proportional font, and a NUL there drawn as a blank of its own width).
    across = text.getCharacterExtents(offset(1, 6), coords)[0]
    places = range(offset(2, 0), offset(3, 0) - 1)
    nearest = min(places, key=lambda o: abs(text.getCharacterExtents(o, coords)[0] - across))
    wait_for_value(lambda: text.caretOffset, nearest, what="the caret a line down, at the same place across")

    # Every selection change, with Shift+arrows too.
    with s.listen("object:text-selection-changed") as events:
        s.key("Home")
        for _ in range(3):
            s.key("shift+Right")
        events.wait_for(lambda *e: text.getNSelections() == 1 and text.getSelection(0) == (offset(2, 0), offset(2, 3)),
                        what="three characters selected")
        count = len(events.pump())
        assert count >= 3, events.summary()
        s.key("shift+Left")
        wait_until(lambda: len(events.pump()) > count, what="an event for the selection made smaller")
        assert text.getSelection(0) == (offset(2, 0), offset(2, 2))

    # Text inserted and removed, where it was.
    with s.listen("object:text-changed") as changes:
        s.key("End")
        s.key("z")
        changes.wait_for(lambda t, src, n, data: t.endswith("insert") and data == "z", what="z inserted")
        s.key("BackSpace")
        changes.wait_for(lambda t, src, n, data: t.endswith("delete") and data == "z", what="z removed")
    assert text.getText(0, -1) == SPOKEN


def test_long_line_is_read_whole(s):
    # A line the box shows in pieces of 2,048 characters: the reader gets it whole, and a change at
    # the end of a piece is told where it is in the line.
    line = b"echo " + b"copy %1 a:\\backup & " * 600
    spoken = "REM Long line\r\n" + line.decode("latin-1") + "\r\n"
    body = open_editor(s, spoken.encode("latin-1"), "Long line")
    text = body.queryText()
    assert text.getText(0, -1) == spoken
    s.click(body)
    piece_start = len("REM Long line\r\n") + 2048
    text.setCaretOffset(piece_start)
    wait_for_value(lambda: text.caretOffset, piece_start, what="the caret at a piece's start")
    with s.listen("object:text-changed") as changes:
        s.key("BackSpace")
        gone = spoken[piece_start - 1]
        changes.wait_for(lambda t, src, name, data: t.endswith("delete") and data == gone,
                         what="the character before the break removed")
    wait_until(lambda: text.getText(0, -1) == spoken[:piece_start - 1] + spoken[piece_start:],
               what="the line without that character")
    assert text.caretOffset == piece_start - 1
    s.key("ctrl+z")
    wait_until(lambda: text.getText(0, -1) == spoken, what="the line back as it was")


def test_long_line_put_in_by_the_reader_is_read_whole(s):
    # The box held no long line until the reader typed one in: it is shown in pieces and read whole.
    body = open_editor(s)
    line = "copy %1 a:\\backup & " * 300
    body.queryEditableText().insertText(len(SPOKEN), line, len(line))
    text = body.queryText()
    wait_until(lambda: text.characterCount == len(SPOKEN) + len(line), what="the line in the box")
    assert text.getText(0, -1) == SPOKEN + line
    assert text.getText(len(SPOKEN) + 2040, len(SPOKEN) + 2056) == line[2040:2056]


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))
