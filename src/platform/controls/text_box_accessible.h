// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the text box tells screen readers, and when it says its text changed, at a cost that does
// not grow with the text.
//
// QScintilla's own accessible interface turns every byte position into a character offset by
// counting from the start of the text, on every change and every repaint, and it does that even
// when no screen reader listens: one key typed at the end of 20 MB took a fifth of a second. Ours
// counts from the start of the line, through Scintilla's per-line character index (made at a
// reader's first question), and Scintilla's after-change notices are not asked for at all, so
// the library's own counting never runs: the box hears of a change just before it is made.

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace platform {

class TextBox;

// Follows one text box's changes, caret and selection: emits the box's textChanged() once a change
// is done, and the accessibility events a screen reader needs (text inserted and removed, caret
// moved, selection changed) while assistive technology is active.
class TextBoxWatch : public QObject {
public:
    explicit TextBoxWatch(TextBox *box);

    // Tells of what changed since the last call; the box calls it as each event it handles ends,
    // and the event loop calls it for changes made in other ways.
    void flush();

private:
    struct Change {
        bool inserted;
        int offset;
        long position;
        long length; // bytes of an insert not yet read; -1 once read
        QString text;
    };
    void beforeChange(int position, int type, const char *text, int length);
    void resolveInsert();
    void followCaret();
    // Assistive technology is on: the events are worth their cost.
    bool heard() const;

    TextBox *box_;
    std::vector<Change> changes_;
    bool changed_ = false;
    bool flushQueued_ = false;
    long caret_ = 0;
    long anchor_ = 0;
};

// Makes sure the box's per-line character index exists, so that the conversions below are cheap.
void keepCharacterIndex(const TextBox *box);
// A byte position of the box's text as a character offset (UTF-16 code units, as QString counts),
// and back; both counted from the start of the position's line.
int offsetOfPosition(const TextBox *box, long position);
long positionOfOffset(const TextBox *box, int offset);

// What an input method asks of the box, answered from the caret's line: the text around the caret
// (at most surroundingReach characters each side) and the caret's and anchor's place in it.
// QScintilla's own answer copies the whole paragraph, which in a file without blank lines is the
// whole text, at every key. An invalid QVariant for the queries it leaves to QScintilla.
constexpr int surroundingReach = 1024;
QVariant inputMethodAnswer(const TextBox *box, Qt::InputMethodQuery query);

// Lets QAccessible build our interface for every text box; called once, by the first box.
void installTextBoxAccessible();

} // namespace platform
