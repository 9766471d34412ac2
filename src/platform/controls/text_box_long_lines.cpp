// SPDX-License-Identifier: GPL-3.0-or-later
// Very long lines in pieces (text_box_long_lines.h): the breaks put in and taken out, Scintilla
// told to take them for line ends, and the keys that would otherwise stop at one.
#include "text_box_long_lines.h"

#include "text_box.h"
#include "text_box_accessible.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// The line separators a paste, a drop or a key may bring: each is a line end of the box's own.
bool isLineSeparator(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x85);
}

} // namespace

QByteArray withDisplayBreaks(const QByteArray &utf8, qsizetype column, qsizetype *endColumn)
{
    const char *d = utf8.constData();
    const qsizetype n = utf8.size();
    qsizetype chars = column;
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = d[i];
        if (c == '\r' || c == '\n') {
            chars = 0;
        } else if (!isContinuationByte(c) && ++chars > longLinePiece) {
            if (out.isNull())
                out.reserve(n + (n / longLinePiece + 1) * displayBreakSize);
            out.append(d + copied, i - copied);
            out.append(displayBreak, displayBreakSize);
            copied = i;
            chars = 1;
        }
    }
    if (endColumn)
        *endColumn = chars;
    if (out.isNull())
        return utf8;
    out.append(d + copied, n - copied);
    return out;
}

// memchr finds the break's first byte, which in text of the code page is rare.
qsizetype firstDisplayBreak(QByteArrayView utf8, qsizetype i)
{
    const char *d = utf8.data();
    const qsizetype n = utf8.size();
    for (; i + displayBreakSize <= n; ++i) {
        const void *at = std::memchr(d + i, displayBreak[0], size_t(n - displayBreakSize + 1 - i));
        if (!at)
            return -1;
        i = static_cast<const char *>(at) - d;
        if (isDisplayBreakAt(utf8, i))
            return i;
    }
    return -1;
}

namespace {

template <typename Found> void eachDisplayBreak(QByteArrayView utf8, Found found)
{
    for (qsizetype i = firstDisplayBreak(utf8, 0); i >= 0;
         i = firstDisplayBreak(utf8, i + displayBreakSize))
        found(i);
}

} // namespace

QByteArray withoutDisplayBreaks(QByteArrayView utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    qsizetype copied = 0;
    eachDisplayBreak(utf8, [&](qsizetype at) {
        out.append(utf8.data() + copied, at - copied);
        copied = at + displayBreakSize;
    });
    out.append(utf8.data() + copied, utf8.size() - copied);
    return out;
}

void dropDisplayBreaks(QByteArray &utf8)
{
    if (!hasDisplayBreak(utf8))
        return;
    char *d = utf8.data();
    qsizetype to = 0;
    qsizetype from = 0;
    eachDisplayBreak(utf8, [&](qsizetype at) {
        std::memmove(d + to, d + from, size_t(at - from));
        to += at - from;
        from = at + displayBreakSize;
    });
    std::memmove(d + to, d + from, size_t(utf8.size() - from));
    utf8.truncate(to + utf8.size() - from);
}

bool hasDisplayBreak(QByteArrayView utf8)
{
    return firstDisplayBreak(utf8, 0) >= 0;
}

// Scintilla takes Unicode line ends only while a lexer that knows them is set, and keeps taking
// them once they are on: the C++ lexer is set for the moment it takes to turn them on, and the
// box goes back to no lexer at all (its text is never coloured).
void TextBox::allowDisplayBreaks()
{
    SendScintilla(Sci::SCI_SETLEXER, Sci::SCLEX_CPP);
    SendScintilla(Sci::SCI_SETLINEENDTYPESALLOWED, Sci::SC_LINE_END_TYPE_UNICODE);
    SendScintilla(Sci::SCI_SETLEXER, Sci::SCLEX_CONTAINER);
    // Whatever brings a break in (a load, a paste, a drop, an undo, a recovered copy) is seen here,
    // so that text without any is given back as it lies. Before the change only: the text that
    // came in is looked at when it is there.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) {
                noteChange(position, type, length);
            });
}

void TextBox::noteChange(int position, int type, int length)
{
    forgetDisplayBreaks();
    if (mayHoldDisplayBreaks() || !(type & Sci::SC_MOD_BEFOREINSERT) || length < displayBreakSize)
        return;
    insertedAt_ = position;
    inserted_ = length;
}

bool TextBox::mayHoldDisplayBreaks() const
{
    if (insertedAt_ >= 0) {
        // Done by now (the next change is heard of after the watch has read the text before it),
        // and it ends at the gap: nothing is moved.
        const auto *text = reinterpret_cast<const char *>(SendScintilla(
            Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(insertedAt_), inserted_));
        displayBreaks_ = text && hasDisplayBreak(QByteArrayView(text, inserted_));
        insertedAt_ = -1;
    }
    return displayBreaks_;
}

const std::vector<TextBox::DisplayBreak> &TextBox::displayBreaks() const
{
    if (breaksKnown_)
        return breaks_;
    breaksKnown_ = true;
    breaks_.clear();
    if (!mayHoldDisplayBreaks())
        return breaks_;
    keepCharacterIndex(this);
    const long length = SendScintilla(Sci::SCI_GETLENGTH);
    const long gap = std::clamp(SendScintilla(Sci::SCI_GETGAPPOSITION), 0L, length);
    const auto found = [this](long position) {
        // A break ends its line: the next line's offset, less the break itself and those before.
        const long line =
            SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        const long next =
            SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line + 1),
                          Sci::SC_LINECHARACTERINDEX_UTF16);
        breaks_.push_back({position, next - 1 - long(breaks_.size())});
    };
    // Each side of the gap where it lies, so that nothing is moved; and a break astride it.
    const auto scan = [&](long start, long end) {
        if (end <= start)
            return;
        const auto *text = reinterpret_cast<const char *>(SendScintilla(
            Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
        const QByteArrayView bytes(text, end - start);
        for (qsizetype i = firstDisplayBreak(bytes, 0); i >= 0;
             i = firstDisplayBreak(bytes, i + displayBreakSize))
            found(start + long(i));
    };
    scan(0, gap);
    for (long at = std::max(0L, gap - long(displayBreakSize) + 1); at < gap; ++at) {
        if (displayBreakAt(at))
            found(at);
    }
    scan(gap, length);
    return breaks_;
}

QByteArray TextBox::shownLines(const QByteArray &utf8, qsizetype column) const
{
    return withDisplayBreaks(utf8, column);
}

QByteArray TextBox::withoutBreaks(QByteArrayView utf8) const
{
    return withoutDisplayBreaks(utf8);
}

bool TextBox::displayBreakAt(long position) const
{
    if (position < 0)
        return false;
    for (int i = 0; i < displayBreakSize; ++i) {
        if (char(SendScintilla(Sci::SCI_GETCHARAT, static_cast<unsigned long>(position + i)))
            != displayBreak[i])
            return false;
    }
    return true;
}

// The plain box has no place between a piece's last character and the next piece's first: Left
// and Right step over a display break as over nothing, and Backspace and Delete take the
// character beyond it, not the break.
void TextBox::stepOverDisplayBreak(const QKeyEvent *key)
{
    if (!mayHoldDisplayBreaks() || (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    long direction = 0;
    bool deletes = false;
    switch (key->key()) {
    case Qt::Key_Left:
        direction = -1;
        break;
    case Qt::Key_Right:
        direction = 1;
        break;
    case Qt::Key_Backspace:
        direction = -1;
        deletes = true;
        break;
    case Qt::Key_Delete:
        direction = 1;
        deletes = true;
        break;
    default:
        return;
    }
    const bool extend = shift && !deletes;
    const long caret = SendScintilla(Sci::SCI_GETCURRENTPOS);
    // A selection is what goes, or what a plain Left or Right closes.
    if (caret != SendScintilla(Sci::SCI_GETANCHOR) && (deletes || (!ctrl && !extend)))
        return;
    long to = caret;
    while (displayBreakAt(direction < 0 ? to - displayBreakSize : to))
        to += direction * displayBreakSize;
    if (to == caret)
        return;
    if (extend)
        SendScintilla(Sci::SCI_SETCURRENTPOS, static_cast<unsigned long>(to));
    else
        SendScintilla(Sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(to));
}

bool TextBox::typeLineSeparator(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), isLineSeparator))
        return false;
    insertPlainText(text);
    return true;
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (!typeLineSeparator(event->commitString())) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QsciScintilla::inputMethodEvent(&rest);
}

} // namespace platform
