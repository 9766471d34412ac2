// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_box_accessible.h"

#include "text_box.h"
#include "text_box_long_lines.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMetaObject>

#include <algorithm>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// Positions and lengths passed here are bytes of the box's UTF-8. Offsets, as Qt's accessibility
// and input methods count them, are UTF-16 units and must be converted first.
long send(const TextBox *box, unsigned int message, unsigned long w = 0, long l = 0)
{
    return box->SendScintilla(message, w, l);
}

// The text of a byte range as a screen reader gets it. D-Bus strings end at a NUL, so a NUL goes
// as the symbol for one (one character as well, so that every offset after it still holds).
QString spokenRange(const TextBox *box, long start, long end)
{
    // An empty or reversed range ends here, so Scintilla is not asked for a negative length.
    if (end <= start)
        return QString();
    // The pointer leads into Scintilla's own buffer and holds only until the text next changes, so
    // the bytes are copied into a QString at once.
    const auto *bytes = reinterpret_cast<const char *>(box->SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    QString text = QString::fromUtf8(bytes, end - start);
    text.replace(QChar(0), QChar(0x2400));
    // A long line's pieces are one line to the reader, as they are in the file.
    if (box->mayHoldDisplayBreaks())
        text.remove(QChar::LineSeparator);
    return text;
}

} // namespace

// Scintilla counts the allocations of this index, so it is asked for only when it is not there
// yet. Both raw conversions below rest on it, and each calls this first.
void keepCharacterIndex(const TextBox *box)
{
    if (!(send(box, Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16))
        send(box, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

namespace {

int rawOffsetOfPosition(const TextBox *box, long position)
{
    keepCharacterIndex(box);
    position = std::clamp(position, 0L, send(box, Sci::SCI_GETLENGTH));
    const long line = send(box, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long start = send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return int(send(box, Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                    Sci::SC_LINECHARACTERINDEX_UTF16)
               + send(box, Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), position));
}

long rawPositionOfOffset(const TextBox *box, int offset)
{
    keepCharacterIndex(box);
    if (offset <= 0)
        return 0;
    const long line = send(box, Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                           Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineOffset =
        send(box, Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
             Sci::SC_LINECHARACTERINDEX_UTF16);
    const long start = send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long length = send(box, Sci::SCI_GETLENGTH);
    // Past this test at least one unit is stepped forward, so a real answer is above 0 and a 0 can
    // only mean that the text ran out.
    if (offset <= lineOffset)
        return start;
    const long position = send(box, Sci::SCI_POSITIONRELATIVECODEUNITS,
                               static_cast<unsigned long>(start), offset - lineOffset);
    // Scintilla answers 0 for an offset past the end.
    return position > 0 ? position : length;
}

} // namespace

// The display breaks of a long line (text_box_long_lines.h) are not counted.
int offsetOfPosition(const TextBox *box, long position)
{
    // Both conversions here use one sorted list of breaks, each with its byte position and its
    // offset in the text without breaks, so a binary search is enough.
    const std::vector<TextBox::DisplayBreak> &breaks = box->displayBreaks();
    // Breaks that start strictly before the position are counted. With a break after ten ASCII
    // characters, position 10 has none before it and gives 10; the place after the break is raw
    // offset 11, less one, also 10.
    const auto before =
        std::lower_bound(breaks.begin(), breaks.end(), position,
                         [](const TextBox::DisplayBreak &b, long p) { return b.position < p; });
    return rawOffsetOfPosition(box, position) - int(before - breaks.begin());
}

// An offset at a display break is the place after it, where the next piece starts.
long positionOfOffset(const TextBox *box, int offset)
{
    const std::vector<TextBox::DisplayBreak> &breaks = box->displayBreaks();
    // Breaks whose offset is at or below the one asked for are counted, the mirror of the search
    // above. With a break after ten ASCII characters, offset 9 stays raw 9, while offset 10
    // becomes raw 11, just after the break.
    const auto after =
        std::upper_bound(breaks.begin(), breaks.end(), long(offset),
                         [](long o, const TextBox::DisplayBreak &b) { return o < b.offset; });
    return rawPositionOfOffset(box, offset + int(after - breaks.begin()));
}

namespace {

// The same across the pieces of a long line (text_box_long_lines.h), counted without their breaks.
QVariant inputMethodAnswerInPieces(const TextBox *box, Qt::InputMethodQuery query)
{
    const long caret = send(box, Sci::SCI_GETCURRENTPOS);
    // Bytes enough for the reach each side, whatever the characters.
    const long far = 4L * surroundingReach;
    long lineStart = send(box, Sci::SCI_POSITIONFROMLINE,
                          static_cast<unsigned long>(send(box, Sci::SCI_LINEFROMPOSITION,
                                                          static_cast<unsigned long>(caret))));
    // Goes back piece by piece while the line start comes straight after a display break. The byte
    // before the start belongs to that break, so its line is the previous piece. The walk ends
    // once it is far enough from the caret, so a line of megabytes is not walked whole.
    while (lineStart > caret - far && box->displayBreakAt(lineStart - displayBreakSize))
        lineStart =
            send(box, Sci::SCI_POSITIONFROMLINE,
                 static_cast<unsigned long>(send(box, Sci::SCI_LINEFROMPOSITION,
                                                 static_cast<unsigned long>(lineStart - 1))));
    long lineEnd = send(box, Sci::SCI_GETLINEENDPOSITION,
                        static_cast<unsigned long>(send(box, Sci::SCI_LINEFROMPOSITION,
                                                        static_cast<unsigned long>(caret))));
    // The same forwards: a piece's end is where its break starts, and the byte after the break is
    // on the next piece.
    while (lineEnd < caret + far && box->displayBreakAt(lineEnd))
        lineEnd = send(box, Sci::SCI_GETLINEENDPOSITION,
                       static_cast<unsigned long>(
                           send(box, Sci::SCI_LINEFROMPOSITION,
                                static_cast<unsigned long>(lineEnd + displayBreakSize))));
    // From here on the window is in offsets without breaks, so a break near the caret does not use
    // up any of the reach.
    const int caretOffset = offsetOfPosition(box, caret);
    const int start = std::max(offsetOfPosition(box, lineStart), caretOffset - surroundingReach);
    const int end = std::min(offsetOfPosition(box, lineEnd), caretOffset + surroundingReach);
    switch (query) {
    case Qt::ImSurroundingText: {
        const long from = positionOfOffset(box, start);
        // An end that falls on a display break is moved to after it, so the bytes may end with a
        // break as well as hold some inside.
        const long to = std::max(from, positionOfOffset(box, end));
        const auto *bytes = reinterpret_cast<const char *>(box->SendScintilla(
            Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
        // The breaks are taken out so that the text matches the cursor and anchor answers, which
        // are counted without them.
        return QString::fromUtf8(withoutDisplayBreaks(QByteArrayView(bytes, to - from)));
    }
    case Qt::ImCursorPosition:
        return std::clamp(caretOffset, start, end) - start;
    case Qt::ImAnchorPosition:
        // An anchor outside the window is given as the nearer edge, since the answer has to be a
        // place within the surrounding text.
        return std::clamp(offsetOfPosition(box, send(box, Sci::SCI_GETANCHOR)), start, end) - start;
    default:
        return QVariant();
    }
}

} // namespace

// The surrounding text is a window on the caret's line, and the cursor and anchor are UTF-16
// offsets into it. Each query works the window out again in the same way, so the three answers
// agree as long as neither text nor caret changes in between. Any other query gets an invalid
// QVariant.
QVariant inputMethodAnswer(const TextBox *box, Qt::InputMethodQuery query)
{
    if (!(query & (Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition)))
        return QVariant();
    // A text without display breaks takes the shorter way below, where Scintilla's line is the
    // whole line and no offsets need correcting.
    if (!box->displayBreaks().empty())
        return inputMethodAnswerInPieces(box, query);
    const long caret = send(box, Sci::SCI_GETCURRENTPOS);
    const long line = send(box, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const long lineStart = send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineEnd = send(box, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    // Scintilla answers with the text's start or end when it runs out of characters.
    long start =
        send(box, Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(caret), -surroundingReach);
    long end =
        send(box, Sci::SCI_POSITIONRELATIVE, static_cast<unsigned long>(caret), surroundingReach);
    // The window is kept within the caret's line, its line end left out. With a line from byte 20
    // to 50 and a reach past both ends of the text, start comes as 0 and becomes 20.
    start = start < lineStart ? lineStart : start;
    // The forward step answers 0 when the text runs out, which must not be taken for a position:
    // it becomes the line's end, as does anything beyond that.
    end = (end == 0 || end > lineEnd) ? lineEnd : end;
    // The window's reach was measured in characters, but the answer is in UTF-16 units: a
    // character outside the basic plane counts as two.
    const auto place = [&](long position) {
        position = std::clamp(position, start, end);
        return int(send(box, Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(start), position));
    };
    switch (query) {
    case Qt::ImSurroundingText: {
        const auto *bytes = reinterpret_cast<const char *>(box->SendScintilla(
            Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
        return QString::fromUtf8(bytes, end - start);
    }
    case Qt::ImCursorPosition:
        return place(caret);
    case Qt::ImAnchorPosition:
        return place(send(box, Sci::SCI_GETANCHOR));
    default:
        return QVariant();
    }
}

namespace {

// Turns the offsets of assistive tools into byte positions and back, through positionOfOffset and
// offsetOfPosition. It holds no copy of the text or selection but asks the box each time, so there
// is nothing here to keep up to date.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    // Qt makes the interface at the first accessibility event of the box (its name being set),
    // reader or not: the character index waits for the first question.
    explicit TextBoxAccessible(TextBox *box) : QAccessibleWidget(box, QAccessible::EditableText) { }

    // The cast holds because the constructor takes nothing but a TextBox.
    TextBox *box() const { return static_cast<TextBox *>(widget()); }

    // Each interface is a separate base with its own address within the object. The caller turns
    // the void pointer straight back into that interface, so the cast to the exact base must come
    // first.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Asked of Scintilla each time, so a box that is read-only while a text is loading says so,
    // and is editable again afterwards.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true;
        if (send(box(), Sci::SCI_GETREADONLY))
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    // Selection.
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Start is never after end here, whichever way the selection was made. An empty selection,
        // or an index other than 0, leaves both offsets at 0.
        const long start = send(box(), Sci::SCI_GETSELECTIONSTART);
        const long end = send(box(), Sci::SCI_GETSELECTIONEND);
        if (index != 0 || start == end)
            return;
        *startOffset = offsetOfPosition(box(), start);
        *endOffset = offsetOfPosition(box(), end);
    }
    int selectionCount() const override
    {
        return send(box(), Sci::SCI_GETSELECTIONSTART) != send(box(), Sci::SCI_GETSELECTIONEND) ? 1
                                                                                                : 0;
    }
    // There is one selection at most, so adding one replaces what was selected.
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        // The selection collapses at the caret, which stays where it is.
        if (index == 0)
            send(box(), Sci::SCI_SETEMPTYSELECTION,
                 static_cast<unsigned long>(send(box(), Sci::SCI_GETCURRENTPOS)));
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index != 0)
            return;
        // The first position becomes the anchor and the second the caret, so a start after the end
        // selects backwards. positionOfOffset gives no negative position, which Scintilla would
        // read here as the end of the text.
        send(box(), Sci::SCI_SETSEL,
             static_cast<unsigned long>(positionOfOffset(box(), startOffset)),
             positionOfOffset(box(), endOffset));
        send(box(), Sci::SCI_CHOOSECARETX);
    }

    // Caret.
    int cursorPosition() const override
    {
        return offsetOfPosition(box(), send(box(), Sci::SCI_GETCURRENTPOS));
    }
    void setCursorPosition(int offset) override
    {
        send(box(), Sci::SCI_GOTOPOS, static_cast<unsigned long>(positionOfOffset(box(), offset)));
        // The column Up and Down keep to is where the caret now is, as after a click.
        send(box(), Sci::SCI_CHOOSECARETX);
    }

    // Text.
    QString text(int startOffset, int endOffset) const override
    {
        // Offsets outside the text are brought to its ends by the conversion, and a reversed pair
        // gives an empty string.
        return spokenRange(box(), positionOfOffset(box(), startOffset),
                           positionOfOffset(box(), endOffset));
    }
    int characterCount() const override
    {
        // The offset of the text's end is its length in UTF-16 units without display breaks, the
        // same count that the other offsets use.
        return offsetOfPosition(box(), send(box(), Sci::SCI_GETLENGTH));
    }

    // Finds the unit at the offset, steps one character back from its start and takes the unit
    // there. In "one two" at offset 5 the unit is "two" from 4; the step back lands on the blank
    // at 3, whose answer is the word it follows, "one".
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        long start = 0, end = 0;
        if (!boundaries(positionOfOffset(box(), offset), type, &start, &end) || start == 0)
            return QString();
        long before = send(box(), Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(start));
        // boundaries() moves forward over a break, which would lead back to the unit just left. So
        // the step goes on to the character before it: with a break after ten ASCII characters, 10
        // is the break and 9 is taken.
        while (before > 0 && box()->displayBreakAt(before))
            before = send(box(), Sci::SCI_POSITIONBEFORE, static_cast<unsigned long>(before));
        if (!boundaries(before, type, &start, &end))
            return QString();
        return answer(start, end, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        long start = 0, end = 0;
        const long length = send(box(), Sci::SCI_GETLENGTH);
        // A unit that reaches the end of the text has nothing after it; the offsets stay at -1.
        if (!boundaries(positionOfOffset(box(), offset), type, &start, &end) || end >= length)
            return QString();
        // A display break at this end needs no step of its own, as boundaries() moves over it.
        if (!boundaries(end, type, &start, &end))
            return QString();
        return answer(start, end, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        long start = 0, end = 0;
        if (!boundaries(positionOfOffset(box(), offset), type, &start, &end))
            return QString();
        return answer(start, end, startOffset, endOffset);
    }

    // Where the character is drawn, in screen coordinates: from its left edge to the next one's,
    // one line high. A line end is as wide as a blank.
    QRect characterRect(int offset) const override
    {
        TextBox *b = box();
        const long position = positionOfOffset(b, offset);
        const int x = int(send(b, Sci::SCI_POINTXFROMPOSITION, 0, position));
        const int y = int(send(b, Sci::SCI_POINTYFROMPOSITION, 0, position));
        const long line = send(b, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
        const long lineEnd = send(b, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        int width = 0;
        // Only a character before the line's end has a right neighbour on the same line to measure
        // to. At a line end or the end of the text the width stays 0.
        if (position < lineEnd) {
            const long next = send(b, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
            width = int(send(b, Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
        }
        // Also the case for the last character of a wrapped row: the next one is drawn at the left
        // of the row below, so the difference is negative.
        if (width <= 0)
            width = b->fontMetrics().horizontalAdvance(QLatin1Char(' '));
        const int height = int(send(b, Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
        return QRect(b->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint p = box()->viewport()->mapFromGlobal(point);
        // Scintilla answers -1 when no character is close to the point, and that is passed on as
        // it is, not converted to an offset.
        const long position = send(box(), Sci::SCI_CHARPOSITIONFROMPOINTCLOSE,
                                   static_cast<unsigned long>(p.x()), p.y());
        return position < 0 ? -1 : offsetOfPosition(box(), position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The second position is the one Scintilla keeps in view when the whole range does not
        // fit, so the start is given there.
        send(box(), Sci::SCI_SCROLLRANGE,
             static_cast<unsigned long>(positionOfOffset(box(), endIndex)),
             positionOfOffset(box(), startIndex));
    }
    // One font and colour throughout: no attributes, in one run over the whole text.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // Editing, each as one step to undo.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // Setting a selection works in a read-only box too, so without this test a refused edit
        // would still move the user's selection.
        if (send(box(), Sci::SCI_GETREADONLY))
            return;
        // The range is selected so that insertPlainText replaces it. An empty range makes this an
        // insertion and an empty text a deletion, which is how the two methods above use it.
        send(box(), Sci::SCI_SETSEL,
             static_cast<unsigned long>(positionOfOffset(box(), startOffset)),
             positionOfOffset(box(), endOffset));
        box()->insertPlainText(text);
    }

private:
    // The byte range of the character, word or line at position. A line is the text box's line,
    // its line break included; it is also what a sentence and a paragraph are here.
    bool boundaries(long position, QAccessible::TextBoundaryType type, long *start, long *end) const
    {
        const TextBox *b = box();
        const long length = send(b, Sci::SCI_GETLENGTH);
        // A display break is nothing to the reader: what is after it.
        while (b->displayBreakAt(position))
            position += displayBreakSize;
        switch (type) {
        case QAccessible::CharBoundary:
            // At the end of the text there is no character to give. Elsewhere the range is a whole
            // character, which may be more than one offset: one outside the basic plane covers
            // two.
            if (position >= length)
                return false;
            *start = position;
            *end = send(b, Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
            return true;
        case QAccessible::WordBoundary:
            *start = send(b, Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1);
            *end = send(b, Sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1);
            // Both searches stop at once when the position neither touches nor is inside a word.
            // In "one  two" at 4, the second blank, start and end are both 4; going back over the
            // blanks gives 3 as the end, and the word before that starts at 0: "one".
            if (*start == *end) {
                // Between words: the word before, as Qt's text boxes answer.
                *end = send(b, Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 0);
                // Going back reached the start of the text, as in "  one" at position 1, so there
                // is no word before.
                if (*end == 0)
                    return false;
                *start = send(b, Sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(*end), 1);
            }
            return true;
        case QAccessible::SentenceBoundary:
        case QAccessible::ParagraphBoundary:
        case QAccessible::LineBoundary: {
            const long line =
                send(b, Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
            *start = send(b, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            *end = send(b, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
            // An answer below the line's start is no real position, so the line is taken to run to
            // the end of the text.
            if (*end < *start)
                *end = length;
            // The empty line after a final line end has no range: in "a\n" position 2 gives 2 to 2
            // and false. A wholly empty text does answer, with an empty range at 0.
            return *start < *end || length == 0;
        }
        case QAccessible::NoBoundary:
            *start = 0;
            *end = length;
            return true;
        }
        return false;
    }

    // The offsets leave display breaks out and spokenRange removes them, while a NUL is swapped
    // for a single character. So the text returned is as long as the distance between the two
    // offsets.
    QString answer(long start, long end, int *startOffset, int *endOffset) const
    {
        *startOffset = offsetOfPosition(box(), start);
        *endOffset = offsetOfPosition(box(), end);
        return spokenRange(box(), start, end);
    }
};

// Qt asks for each class name up the inheritance chain, so a class derived from TextBox gets here
// under TextBox's name as well. Null leaves the object to the other factories. Qt owns the
// interface returned.
QAccessibleInterface *textBoxFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(TextBox::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new TextBoxAccessible(static_cast<TextBox *>(object));
    return nullptr;
}

} // namespace

// Called for every box that is watched; the flag lets only the first call install the factory.
void installTextBoxAccessible()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Asked before QScintilla's own: QAccessible tries the most derived class name first.
    QAccessible::installFactory(textBoxFactory);
}

TextBoxWatch::TextBoxWatch(TextBox *box) : QObject(box), box_(box)
{
    installTextBoxAccessible();
    // Only the notices from before a change: after-change ones would make the library count every
    // character up to the change's position.
    send(box, Sci::SCI_SETMODEVENTMASK, Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE);
    // Connected directly, so beforeChange runs inside Scintilla's notice, while the text about to
    // go can still be read.
    connect(box, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *text, int length) {
                beforeChange(position, type, text, length);
            });
    // Sent for caret and selection moves too, so these are followed even when no text changed.
    connect(box, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { flush(); });
}

// Counting offsets and copying text costs time at every change, so it is done only while an
// assistive tool is listening.
bool TextBoxWatch::heard() const
{
    return QAccessible::isActive();
}

void TextBoxWatch::beforeChange(int position, int type, const char *, int length)
{
    // The insert noted before must be read now: once this change is made, its bytes may have moved
    // or gone.
    resolveInsert();
    changed_ = true;
    if (heard()) {
        // The offset is counted in the text as it stands after the changes noted earlier and
        // before this one. Told in the same order, each offset is right for the text the listener
        // has by then. Position and length are bytes.
        Change change{bool(type & Sci::SC_MOD_BEFOREINSERT), offsetOfPosition(box_, position),
                      position, length, QString()};
        // What is about to go can only be read now; what comes in, once it is there.
        if (!change.inserted)
            change.text = spokenRange(box_, position, long(position) + length);
        changes_.push_back(std::move(change));
        // What was counted above was the text before the change.
        box_->forgetDisplayBreaks();
    }
    // One queued call serves every change until it runs: a replacement, which is a deletion and an
    // insertion, is told in one go. It waits for the event loop because the change itself is not
    // made yet.
    if (!flushQueued_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { flush(); }, Qt::QueuedConnection);
    }
}

// The change noted last is done by the time anything else happens: what it inserted is in place.
void TextBoxWatch::resolveInsert()
{
    if (changes_.empty())
        return;
    Change &last = changes_.back();
    // Only the last entry can be open, as each new change closes the one before it. A length of -1
    // marks an insert whose text has been read, so that it is not read again from a later text.
    if (last.inserted && last.length >= 0) {
        last.text = spokenRange(box_, last.position, last.position + last.length);
        last.length = -1;
    }
}

void TextBoxWatch::flush()
{
    flushQueued_ = false;
    resolveInsert();
    std::vector<Change> changes;
    // Taken out before anyone is told: a listener that edits the box adds to changes_, which would
    // upset a loop running over it.
    changes.swap(changes_);
    for (const Change &change : changes) {
        if (change.inserted) {
            QAccessibleTextInsertEvent event(box_, change.offset, change.text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(box_, change.offset, change.text);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (changed_) {
        // Cleared before the signal, so that a change made by a slot sets it again and is
        // announced in its turn.
        changed_ = false;
        emit box_->textChanged();
    }
    // Last, so that the caret's offset is told to a listener that already knows the new text.
    followCaret();
}

void TextBoxWatch::followCaret()
{
    const long caret = send(box_, Sci::SCI_GETCURRENTPOS);
    const long anchor = send(box_, Sci::SCI_GETANCHOR);
    if (caret == caret_ && anchor == anchor_)
        return;
    // Both are worked out from the old places, so they must come before the fields are
    // overwritten.
    const bool hadSelection = caret_ != anchor_;
    const bool caretMoved = caret != caret_;
    // Kept up to date with nobody listening too, so that a reader started later hears of moves
    // from then on, not of an old one.
    caret_ = caret;
    anchor_ = anchor;
    if (!heard())
        return;
    if (caretMoved) {
        QAccessibleTextCursorEvent moved(box_, offsetOfPosition(box_, caret));
        QAccessible::updateAccessibility(&moved);
    }
    // Also sent when a selection has just gone, with start and end equal. Collapsing 3 to 8 onto a
    // caret at 8 moves only the anchor: no caret event, but a selection event with 8 and 8.
    if (hadSelection || caret != anchor) {
        const int start = offsetOfPosition(box_, std::min(caret, anchor));
        const int end = caret == anchor ? start : offsetOfPosition(box_, std::max(caret, anchor));
        QAccessibleTextSelectionEvent selected(box_, start, end);
        QAccessible::updateAccessibility(&selected);
    }
}

} // namespace platform
