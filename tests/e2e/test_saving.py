# SPDX-License-Identifier: GPL-3.0-or-later
"""Journeys through the editor's Save: editing a file and its description, and making a new file
through the Save As dialog.

Each test_* function receives a running harness.Session; run them with run_e2e.py, or this file
alone with `/usr/bin/python3 test_saving.py KESTROVA_BINARY`.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import a11y  # noqa: E402
from harness import wait_for_value, wait_until  # noqa: E402


def make_batch_dir(s, files):
    batch = os.path.join(s.tmp, "batch")
    os.mkdir(batch)
    for name, content in files.items():
        with open(os.path.join(batch, name), "wb") as f:
            f.write(content)
    return batch


def list_items(s):
    lst = s.find(role="list")
    return [s.text_of(i) for i in s.find_all(role="list item", root=lst)]


def item(s, name):
    lst = s.find(role="list")
    wait_until(lambda: name in list_items(s), what=f"{name} in the file list")
    return next(i for i in s.find_all(role="list item", root=lst) if s.text_of(i) == name)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def content(acc):
    """What a named text box holds (its name is what it is, not what it shows)."""
    return a11y.fresh(acc).queryText().getText(0, -1)


def type_text(s, text):
    s.run("xdotool", "type", "--delay", "15", text)


def type_over(s, field, text):
    """Everything in field replaced by text, as a user does: click, select all, type."""
    s.click(field)
    s.key("ctrl+a")
    type_text(s, text)


def save_as_dialog(s):
    """The Save As dialog, once it takes the keys."""
    dialog = s.find(name="Batch Editor", role="dialog")
    wait_until(lambda: s.has_state(dialog, s.pyatspi.STATE_ACTIVE), what="the Save As dialog active")
    return dialog


def window_names(s):
    return [s.program.title(w) for w in s.program.windows()]


def test_edit_change_save_close(s):
    batch = make_batch_dir(s, {"BACKUP.BAT": b"REM Old backup\r\n@echo off\r\nxcopy a b\r\n",
                               "OTHER.BAT": b"echo other\r\n"})
    path = os.path.join(batch, "BACKUP.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "BACKUP.BAT"))
    s.find(name="Old backup")
    s.click(s.find(name="Edit", role="push button"))

    body = s.find(name="Batch file text", role="text")
    wait_until(lambda: content(body).startswith("REM Old backup"), what="the file in the editor")
    s.click(body)
    s.key("ctrl+End")
    type_text(s, "echo done")
    description = s.find(name="Description", role="text")
    type_over(s, description, "Backs up the work disk")
    s.click(s.find(name="Save", role="push button"))

    expected = b"REM Backs up the work disk\r\n@echo off\r\nxcopy a b\r\necho done\r\n"
    wait_for_value(lambda: read(path), expected, what="BACKUP.BAT after Save")
    assert not [n for n in os.listdir(batch) if n.startswith(".")], "a temporary file was left"
    s.screenshot(os.path.join(s.tmp, "saved.png"))

    s.click(s.find(name="Close", role="push button"))
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")
    s.find(name="Backs up the work disk")
    assert read(os.path.join(batch, "OTHER.BAT")) == b"echo other\r\n"


def test_code_page_characters_are_read_out_and_saved_as_they_were(s):
    old = b"REM Caf\xe9 menu\r\necho \x80 5 \x81\r\n"
    batch = make_batch_dir(s, {"MENU.BAT": old})
    path = os.path.join(batch, "MENU.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "MENU.BAT"))
    s.find(name="Caf\u00e9 menu")
    s.click(s.find(name="Edit", role="push button"))

    # A screen reader hears the code page's characters: the euro sign for 0x80.
    body = s.find(name="Batch file text", role="text")
    wait_for_value(lambda: content(body), "REM Caf\u00e9 menu\r\necho \u20ac 5 \u0081\r\n",
                   what="the file in the editor, read out")
    s.click(body)
    s.key("ctrl+End")
    type_text(s, "rem")
    s.click(s.find(name="Save", role="push button"))
    wait_for_value(lambda: read(path), old + b"rem\r\n", what="MENU.BAT after Save")


def test_make_a_new_file_through_save_as(s):
    batch = make_batch_dir(s, {"OLD.BAT": b"REM Old one\r\n"})
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(s.find(name="Make", role="push button"))

    body = s.find(name="Batch file text", role="text")
    type_over(s, body, "echo new")
    description = s.find(name="Description", role="text")
    type_over(s, description, "Made here")
    s.click(s.find(name="Save", role="push button"))

    # The Save As dialog opens in the batch directory with the name box focused; typed without an
    # extension, the name gets .bat.
    save_as_dialog(s)
    s.screenshot(os.path.join(s.tmp, "save-as.png"))
    type_text(s, "NEWONE")
    s.key("Return")
    made = os.path.join(batch, "NEWONE.bat")
    wait_for_value(lambda: read(made), b"REM Made here\r\necho new\r\n", what="NEWONE.bat")

    s.click(s.find(name="Close", role="push button"))
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")
    wait_for_value(lambda: list_items(s), ["NEWONE.bat", "OLD.BAT"], what="the file list")
    s.find(name="2 Files", role="label")


def test_save_as_a_name_of_another_letter_case(s):
    batch = make_batch_dir(s, {"OLD.BAT": b"REM Old one\r\n"})
    old = os.path.join(batch, "OLD.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(s.find(name="Make", role="push button"))
    body = s.find(name="Batch file text", role="text")
    type_over(s, body, "echo replaced")
    s.click(s.find(name="Save", role="push button"))

    # "OLD" typed in the name box, then Return, as a user does: that is OLD.BAT, and replacing it
    # is asked under its own name.
    save_as_dialog(s)
    type_text(s, "OLD")
    s.key("Return")
    s.find(name="OLD.BAT already exists.\nDo you want to replace it?")
    s.click(s.find(name="Yes", role="push button"))
    wait_for_value(lambda: read(old), b"REM  \r\necho replaced\r\n", what="OLD.BAT replaced")
    assert sorted(os.listdir(batch)) == ["OLD.BAT"], os.listdir(batch)

    s.click(s.find(name="Close", role="push button"))
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")
    wait_for_value(lambda: list_items(s), ["OLD.BAT"], what="the file list")


def test_edit_the_rem_line_in_the_body_and_save(s):
    batch = make_batch_dir(s, {"ALPHA.BAT": b"@echo off\r\nREM Alpha file\r\necho a\r\n"})
    path = os.path.join(batch, "ALPHA.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "ALPHA.BAT"))
    s.find(name="Alpha file")
    s.click(s.find(name="Edit", role="push button"))

    body = s.find(name="Batch file text", role="text")
    wait_until(lambda: content(body).startswith("@echo off"), what="the file in the editor")
    s.click(body)
    s.key("ctrl+Home")
    s.key("Down")
    s.key("Home")
    s.key("shift+End")
    type_text(s, "REM Runs the nightly backup")
    s.click(s.find(name="Save", role="push button"))

    expected = b"@echo off\r\nREM Runs the nightly backup\r\necho a\r\n"
    wait_for_value(lambda: read(path), expected, what="ALPHA.BAT after Save")
    # Saved: Close asks nothing, and the main window reads the line the user typed.
    s.click(s.find(name="Close", role="push button"))
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")
    s.find(name="Runs the nightly backup")


def test_lf_file_whose_command_begins_with_rem_keeps_its_bytes(s):
    # LF lines, the last without an end, and a command that begins with the letters "rem": no
    # description, so the one typed goes on top; Enter types LF; nothing else changes.
    batch = make_batch_dir(s, {"REMIND.BAT": b"@echo off\nremind /today\necho done"})
    path = os.path.join(batch, "REMIND.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "REMIND.BAT"))
    s.find(name="No description available")
    s.click(s.find(name="Edit", role="push button"))

    body = s.find(name="Batch file text", role="text")
    wait_for_value(lambda: content(body), "@echo off\nremind /today\necho done", what="the file in the editor")
    s.click(body)
    s.key("ctrl+End")
    s.key("Return")
    type_text(s, "echo more")
    description = s.find(name="Description", role="text")
    type_over(s, description, "Shows the reminders")
    s.click(s.find(name="Save", role="push button"))

    expected = b"REM Shows the reminders\n@echo off\nremind /today\necho done\necho more"
    wait_for_value(lambda: read(path), expected, what="REMIND.BAT after Save")
    s.click(s.find(name="Close", role="push button"))
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")
    s.find(name="Shows the reminders")


def test_close_with_unsaved_edits_asks(s):
    batch = make_batch_dir(s, {"NOTES.BAT": b"REM Notes\r\necho n\r\n"})
    path = os.path.join(batch, "NOTES.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "NOTES.BAT"))
    s.click(s.find(name="Edit", role="push button"))
    body = s.find(name="Batch file text", role="text")
    wait_until(lambda: content(body).startswith("REM Notes"), what="the file in the editor")
    s.click(body)
    s.key("ctrl+End")
    type_text(s, "echo more")

    # Close, then Cancel: the editor stays with what was typed.
    s.click(s.find(name="Close", role="push button"))
    s.find(name=f"Save changes to {path}?")
    s.screenshot(os.path.join(s.tmp, "close-question.png"))
    s.key("Escape")
    wait_until(lambda: not s.find_all(name=f"Save changes to {path}?"), what="the question gone")
    assert "Batch Editor" in window_names(s), window_names(s)
    assert content(body).endswith("echo more"), content(body)
    assert read(path) == b"REM Notes\r\necho n\r\n"

    # The frame's close key, then Yes, the default: saved, and the editor goes.
    s.click(body)
    s.key("alt+F4")
    s.find(name=f"Save changes to {path}?")
    s.key("Return")
    wait_for_value(lambda: read(path), b"REM Notes\r\necho n\r\necho more\r\n", what="NOTES.BAT saved")
    wait_until(lambda: window_names(s) == ["Kestrova"], what="the main window back")


if __name__ == "__main__":
    import run_e2e
    sys.exit(run_e2e.main(sys.argv[1:2] + [os.path.abspath(__file__)] + sys.argv[2:]))


def message_box_texts(s):
    app = s.app()
    texts = []
    for role in ("alert", "dialog"):
        for box in s.find_all(role=role, root=app):
            if s.has_state(box, s.pyatspi.STATE_SHOWING):
                texts += [s.text_of(a) for a in s.find_all(role="label", root=box)]
    return texts


def test_another_programs_write_is_not_saved_over_unasked(s):
    batch = make_batch_dir(s, {"BACKUP.BAT": b"REM Old backup\r\nxcopy a b\r\n"})
    path = os.path.join(batch, "BACKUP.BAT")
    s.start_kestrova(os.path.join(s.tmp, "config"), batch)
    s.click(item(s, "BACKUP.BAT"))
    s.find(name="Old backup")
    s.click(s.find(name="Edit", role="push button"))
    body = s.find(name="Batch file text", role="text")
    wait_until(lambda: content(body).startswith("REM Old backup"), what="the file in the editor")
    s.click(body)
    s.key("ctrl+End")
    type_text(s, "echo mine")
    wait_until(lambda: "echo mine" in content(body), what="the typed line")

    # Another editor saves the file its way, by renaming a new file over it.
    theirs = b"REM Their backup\r\nrsync -a a b\r\n"
    with open(path + ".new", "wb") as f:
        f.write(theirs)
    os.rename(path + ".new", path)

    question = f"{path} has been changed by another program since it was opened. Save your text over it?"
    s.key("ctrl+s")
    wait_until(lambda: question in message_box_texts(s), what="the question before Save writes")
    s.screenshot(os.path.join(s.tmp, "changed-by-another-program.png"))
    s.key("Return")  # No is the default
    wait_until(lambda: not message_box_texts(s), what="the question closed")
    assert read(path) == theirs, read(path)
    assert "echo mine" in content(body)

    # Asked again, and Yes writes the user's text.
    s.key("ctrl+s")
    wait_until(lambda: question in message_box_texts(s), what="the question again")
    s.key("alt+y")
    wait_until(lambda: read(path) != theirs, what="the user's text saved")
    assert b"echo mine" in read(path) and b"rsync" not in read(path), read(path)
