// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_box.h"

#include "text_box_accessible.h"
#include "text_box_long_lines.h"

#include "platform/files/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <cstring>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// Pixels between the frame and the text, and between tab stops, as in Qt's plain text box.
constexpr int textMargin = 4;
constexpr int tabStop = 80;

// True when every line break of bytes is lineEnd already.
bool onlyLineEnd(const QByteArray &bytes, QByteArrayView lineEnd)
{
    const char *d = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != '\r' && d[i] != '\n')
            continue;
        const qsizetype length = d[i] == '\r' && i + 1 < n && d[i + 1] == '\n' ? 2 : 1;
        if (QByteArrayView(d + i, length) != lineEnd)
            return false;
        i += length - 1;
    }
    return true;
}

// Bytes (UTF-8 or 8-bit: CR and LF are the same in both) with every line break (CR LF, a lone CR,
// a lone LF) made lineEnd. Text whose breaks are lineEnd already comes back shared, not copied.
QByteArray withLineEnd(const QByteArray &bytes, QByteArrayView lineEnd)
{
    if (onlyLineEnd(bytes, lineEnd))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size() + bytes.count('\n') + bytes.count('\r'));
    const char *d = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] == '\r' || d[i] == '\n') {
            out.append(lineEnd);
            if (d[i] == '\r' && i + 1 < n && d[i + 1] == '\n')
                ++i;
        } else {
            out.append(d[i]);
        }
    }
    return out;
}

// Text as UTF-8; the paragraph and line separators that rich text brings along are line breaks,
// and so is a next-line character (Scintilla would take either for a line end).
QByteArray utf8Lines(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar(0x85), QLatin1Char('\n'));
    return text.toUtf8();
}

} // namespace

TextBox::TextBox(QWidget *parent) : QsciScintilla(parent)
{
    takeDocumentWithoutStyles();
    // The characters are held as UTF-8, so that each shows as the code page's character (a byte
    // 0x80 as the euro sign) and screen readers read the same.
    QsciScintilla::setUtf8(true);
    setEolMode(EolWindows);
    setEolVisibility(false);
    setWrapMode(WrapNone);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    // The gap a plain text box leaves between its frame and the text on the left (on the right
    // the text runs up to the frame).
    SendScintilla(Sci::SCI_SETMARGINLEFT, 0UL, long(textMargin));
    // The horizontal scroll bar spans the longest line shown so far, as a plain text box's does.
    SendScintilla(Sci::SCI_SETSCROLLWIDTH, 1);
    SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, 1);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    keepClassicHabits();
    takeLook();
    watch_ = new TextBoxWatch(this);
    // After the watch: it hears of a change first, while what it counts is the text before it.
    allowDisplayBreaks();
}

void TextBox::setWrapMode(WrapMode mode)
{
    QsciScintilla::setWrapMode(mode);
    SendScintilla(Sci::SCI_SETLAYOUTCACHE,
                  mode == WrapNone ? Sci::SC_CACHE_PAGE : Sci::SC_CACHE_DOCUMENT);
}

// The font and colours the form gave the widget, for Scintilla's styles: it draws with its own.
void TextBox::takeLook()
{
    if (takingLook_)
        return;
    takingLook_ = true;
    const QPalette p = palette();
    QsciScintilla::setFont(font());
    setColor(p.color(QPalette::Text));
    setPaper(p.color(QPalette::Base));
    setSelectionForegroundColor(p.color(QPalette::HighlightedText));
    setSelectionBackgroundColor(p.color(QPalette::Highlight));
    setCaretForegroundColor(p.color(QPalette::Text));
    // Scintilla counts tab stops in blanks.
    setTabWidth(qMax(
        1, qRound(double(tabStop) / qMax(1, fontMetrics().horizontalAdvance(QLatin1Char(' '))))));
    fitClassicLook();
    takingLook_ = false;
}

void TextBox::changeEvent(QEvent *event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        takeLook();
}

bool TextBox::event(QEvent *event)
{
    if (tabChangesFocus_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(!back);
            return true;
        }
    }
    const bool handled =
        (event->type() == QEvent::KeyPress && clipboardKey(static_cast<QKeyEvent *>(event)))
        || QsciScintilla::event(event);
    // What the event changed is told as it ends.
    if (watch_)
        watch_->flush();
    return handled;
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QVariant answer = inputMethodAnswer(this, query);
    return answer.isValid() ? answer : QsciScintilla::inputMethodQuery(query);
}

// Cut, Copy and Paste from the keyboard through Qt's clipboard, by length: Scintilla's own would
// end the text at its first NUL.
bool TextBox::clipboardKey(const QKeyEvent *key)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const bool cut = key->matches(QKeySequence::Cut);
    if (cut || key->matches(QKeySequence::Copy)) {
        const QString selection = selectedText();
        if (!selection.isEmpty()) {
            clipboard->setText(selection);
            if (cut)
                removeSelectedText();
        }
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        if (const QMimeData *data = clipboard->mimeData(); data && data->hasText())
            insertPlainText(data->text());
        return true;
    }
    return false;
}

QByteArray TextBox::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    rectangular = false;
    return shownLines(typedLines(source->text()));
}

void TextBox::replaceAll(const QByteArray &utf8)
{
    stopLoading();
    startReplacing(utf8.size());
    appendPiece(utf8);
    finishReplacing();
}

void TextBox::setText(const QString &text)
{
    replaceAll(utf8Lines(text));
}

void TextBox::setText8bit(QByteArray bytes)
{
    const QByteArray utf8 = utf8From8bit(bytes);
    bytes = QByteArray();
    replaceAll(utf8);
}

void TextBox::setLineEnd(QByteArrayView lineEnd)
{
    setEolMode(lineEnd == "\n" ? EolUnix : lineEnd == "\r" ? EolMac : EolWindows);
}

QByteArrayView TextBox::lineEnd() const
{
    switch (eolMode()) {
    case EolUnix:
        return "\n";
    case EolMac:
        return "\r";
    default:
        return "\r\n";
    }
}

QByteArray TextBox::typedLines(const QString &text) const
{
    return withLineEnd(utf8Lines(text), lineEnd());
}

QByteArrayView TextBox::buffer() const
{
    // One run of bytes, by range rather than as a C string: the gap is moved out of the way at most,
    // where asking for a terminated string would copy a buffer that has no room left for its NUL
    // (a freshly loaded text has none) into a larger one.
    const long length = SendScintilla(Sci::SCI_GETLENGTH);
    if (length == 0)
        return {};
    const auto *text =
        reinterpret_cast<const char *>(SendScintilla(Sci::SCI_GETRANGEPOINTER, 0UL, length));
    return {text, length};
}

QString TextBox::text() const
{
    // Not QsciScintilla::text(): it ends at the first NUL.
    const bool breaks = mayHoldDisplayBreaks();
    const QByteArrayView utf8 = buffer();
    if (breaks)
        return QString::fromUtf8(withoutBreaks(utf8));
    return QString::fromUtf8(utf8.data(), utf8.size());
}

std::optional<Bytes8bit> TextBox::text8bit() const
{
    std::optional<QByteArray> bytes;
    if (mayHoldDisplayBreaks()) {
        // A long line's text without its breaks, in one copy: ASCII is its own bytes.
        QByteArray text = withoutBreaks(buffer());
        bytes = isAscii(text) ? std::move(text) : utf8To8bit(text);
    } else {
        bytes = utf8To8bit(buffer());
    }
    if (!bytes)
        return std::nullopt;
    return Bytes8bit(std::move(*bytes));
}

std::optional<QByteArrayView> TextBox::asciiBytes() const
{
    const QByteArrayView bytes = buffer();
    if (!isAscii(bytes))
        return std::nullopt;
    return bytes;
}

QString TextBox::selectedText() const
{
    const long start = SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = SendScintilla(Sci::SCI_GETSELECTIONEND);
    if (end <= start)
        return QString();
    const bool breaks = mayHoldDisplayBreaks();
    const auto *text = reinterpret_cast<const char *>(
        SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    const QByteArrayView utf8(text, end - start);
    return breaks ? QString::fromUtf8(withoutBreaks(utf8)) : QString::fromUtf8(utf8);
}

void TextBox::insertPlainText(const QString &text)
{
    const long start = SendScintilla(Sci::SCI_GETSELECTIONSTART);
    // Pieces counted on from the characters before it on its line.
    const long line = SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const long column =
        SendScintilla(Sci::SCI_COUNTCHARACTERS,
                      static_cast<unsigned long>(SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                               static_cast<unsigned long>(line))),
                      start);
    const QByteArray utf8 = shownLines(typedLines(text), column);
    SendScintilla(Sci::SCI_BEGINUNDOACTION);
    SendScintilla(Sci::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    SendScintilla(Sci::SCI_SETTARGETEND,
                  static_cast<unsigned long>(SendScintilla(Sci::SCI_GETSELECTIONEND)));
    // By length, not as a C string: a NUL is kept.
    SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(utf8.size()), utf8.constData());
    SendScintilla(Sci::SCI_ENDUNDOACTION);
    SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(start + utf8.size()));
}

} // namespace platform
