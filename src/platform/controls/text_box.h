// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The multi-line text box: a plain-text editor that holds its text's line breaks as they are (CR LF,
// LF, a lone CR, mixed). What text() returns is what setText() was given: every character is kept
// as it is (a no-break space stays a no-break space, a NUL stays a NUL, a line end stays the one
// it was). A line break typed, pasted or inserted is the box's own line end (setLineEnd).
//
// It holds its text as UTF-8 in one gap buffer (Scintilla's), not as one block per line: a file of
// many megabytes loads in a fraction of a second and is written out without going through a
// QString. Scintilla's own habits are left out, so that it behaves and looks as the plain text box
// it stands in for: its context menu and margins, and (text_box_habits.cpp) its key map, its mouse
// modifiers and zoom, its line pitch and its drawing of control characters and selected line ends.

#include "platform/files/codepage.h"

#include <Qsci/qsciscintilla.h>

#include <functional>
#include <optional>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;

namespace platform {

class TextBoxLoading;
class TextBoxWatch;

class TextBox : public QsciScintilla {
    Q_OBJECT

public:
    explicit TextBox(QWidget *parent = nullptr);

    // Lines broken at CR LF, LF or a lone CR, each kept as it is (a paragraph or line separator,
    // or a next-line character, becomes LF). Undo starts afresh and the text counts as unmodified.
    void setText(const QString &text) override;
    // The same for text in the 8-bit code page: bytes as a batch file holds them. Taken by value, so
    // that bytes handed over are let go before the box makes its own copy.
    void setText8bit(QByteArray bytes);
    // The same for UTF-8 text of any size, a slice at a time (text_box_loading.cpp): the event
    // loop turns between slices, so the window keeps answering while megabytes go in. Read-only
    // until the last slice is in; then undo starts at the whole text, which counts as unmodified,
    // and whenLoaded runs. A text of one slice goes in at once, whenLoaded before this returns.
    // Another load or setText takes the place of one under way, whose whenLoaded never runs.
    void loadInSlices(QByteArray utf8, std::function<void()> whenLoaded);
    // A loadInSlices is under way: the text is not all there yet.
    bool isLoading() const { return loading_ != nullptr; }
    // The line end Enter types and pasted line breaks become: "\r\n" (the default), "\n" or "\r".
    void setLineEnd(QByteArrayView lineEnd);
    QByteArrayView lineEnd() const;
    // The text, its line breaks as they are.
    QString text() const;
    // text() in the 8-bit code page; nullopt when a character has no byte there.
    std::optional<Bytes8bit> text8bit() const;
    // The same bytes without a copy, when every character is ASCII (the same bytes in the code page
    // as in the box); nullopt otherwise. Valid until the text next changes.
    std::optional<QByteArrayView> asciiBytes() const;
    // The box's own UTF-8 bytes, a long line's display breaks still in, for a caller to take them
    // out (withoutDisplayBreaks) and encode where it likes, off the window's thread too. Valid
    // until the text next changes.
    QByteArrayView shownBytes() const { return buffer(); }

    // The selected text, its line breaks as they are; empty when nothing is selected.
    QString selectedText() const;
    // Replaces the selection with text (inserts it at the caret when nothing is selected), its line
    // breaks made the box's line end, as one step to undo; the caret ends after it.
    void insertPlainText(const QString &text);

    // Lines are laid out once while they are on the screen, not at every paint (QScintilla keeps the
    // caret's line only, whatever the wrap mode), which a line of megabytes takes seconds to do.
    void setWrapMode(WrapMode mode) override;

    // False when no display break (text_box_long_lines.h) can be in the text or its undo history.
    bool mayHoldDisplayBreaks() const;
    // Every display break of the text: its byte position, and its character offset in the text
    // without them (as a screen reader counts). Made when first asked for after a change.
    struct DisplayBreak {
        long position;
        long offset;
    };
    const std::vector<DisplayBreak> &displayBreaks() const;
    // True when a display break starts at the byte position.
    bool displayBreakAt(long position) const;
    // The text changed (or is about to): displayBreaks() is made anew.
    void forgetDisplayBreaks() const { breaksKnown_ = false; }

    // Tab and Shift+Tab move the focus on instead of typing a tab.
    void setTabChangesFocus(bool changes) { tabChangesFocus_ = changes; }

protected:
    bool event(QEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void changeEvent(QEvent *event) override;
    // What is pasted or dropped: plain text only, its line breaks made the box's line end.
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;

    // The plain box's keys, mouse and drawing instead of Scintilla's (text_box_habits.cpp).
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    // A line separator an input method types is a line end (text_box_long_lines.cpp).
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    friend class TextBoxLoading;
    void replaceAll(const QByteArray &utf8);
    // The steps of every replacement of the whole text (text_box_loading.cpp): the room for size
    // bytes made at once, the bytes appended in one or more pieces, then undo started afresh.
    void takeDocumentWithoutStyles();
    void startReplacing(qsizetype size);
    void appendPiece(QByteArrayView utf8);
    void finishReplacing();
    void stopLoading();
    QByteArray typedLines(const QString &text) const;
    QByteArrayView buffer() const;
    bool clipboardKey(const QKeyEvent *key);
    void takeLook();
    void keepClassicHabits();
    void fitClassicLook();
    void hideSelectedLineEnds();

    // Very long lines in pieces (text_box_long_lines.cpp).
    void allowDisplayBreaks();
    void noteChange(int position, int type, int length);
    QByteArray shownLines(const QByteArray &utf8, qsizetype column = 0) const;
    QByteArray withoutBreaks(QByteArrayView utf8) const;
    void stepOverDisplayBreak(const QKeyEvent *key);
    bool typeLineSeparator(const QString &text);

    TextBoxWatch *watch_ = nullptr;
    TextBoxLoading *loading_ = nullptr;
    // Characters on the last line appended so far, while a text is put in.
    qsizetype appendColumn_ = 0;
    bool tabChangesFocus_ = false;
    bool takingLook_ = false;
    // A display break was inserted since the text was last set; the last insert, until it is
    // looked at (start, length).
    mutable bool displayBreaks_ = false;
    mutable long insertedAt_ = -1;
    mutable long inserted_ = 0;
    mutable std::vector<DisplayBreak> breaks_;
    mutable bool breaksKnown_ = false;
};

} // namespace platform
