// SPDX-License-Identifier: GPL-3.0-or-later
// The text box's whole text replaced, at once or a slice at a time.
//
// Scintilla takes a large text in one call that holds the window's thread for as long as it
// finds the line starts of all of it; given in slices of a few megabytes, each cut after a line
// end, with the event loop turning between them, the window answers the window manager (and
// paints, and hears a close) all through the load. The room for the whole text is made once,
// before the first slice: growing the buffer as slices arrive would copy it again and again.

#include "text_box.h"
#include "text_box_long_lines.h"

#include <QTimer>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// Bytes the text's buffer keeps free after a load.
constexpr qsizetype typingRoom = 256 * 1024;
// Bytes a slice holds at most: each takes a few milliseconds on a slow machine.
constexpr qsizetype sliceBytes = 4 * 1024 * 1024;

// Where the slice of text that starts at start ends: after the last line end within sliceBytes,
// or (one line longer than a slice) before a character, never inside one.
qsizetype sliceEnd(QByteArrayView text, qsizetype start)
{
    const qsizetype limit = start + sliceBytes;
    if (limit >= text.size())
        return text.size();
    for (qsizetype i = limit; i > start; --i) {
        // Between CR and LF would split one line end in two for a moment.
        const char c = text[i - 1];
        if (c == '\n' || (c == '\r' && text[i] != '\n'))
            return i;
    }
    qsizetype end = limit;
    while (end > start + 1 && isContinuationByte(text[end]))
        --end;
    return end;
}

} // namespace

class TextBoxLoading : public QObject {
public:
    TextBoxLoading(TextBox *box, QByteArray utf8, std::function<void()> whenLoaded)
        : QObject(box), box_(box), text_(std::move(utf8)), whenLoaded_(std::move(whenLoaded))
    {
        wasReadOnly_ = box_->SendScintilla(Sci::SCI_GETREADONLY) != 0;
        // A zero timer fires once the events that came meanwhile are handled.
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &TextBoxLoading::nextSlice);
        box_->startReplacing(text_.size());
        box_->SendScintilla(Sci::SCI_SETREADONLY, 1);
        timer_.start();
    }

    // Stopped before the end: the box keeps what came so far, for another replacement to clear.
    void stop()
    {
        timer_.stop();
        box_->SendScintilla(Sci::SCI_SETREADONLY, wasReadOnly_ ? 1 : 0);
        box_->SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
    }

private:
    void nextSlice()
    {
        const qsizetype end = sliceEnd(text_, at_);
        box_->SendScintilla(Sci::SCI_SETREADONLY, 0);
        box_->appendPiece(QByteArrayView(text_).sliced(at_, end - at_));
        box_->SendScintilla(Sci::SCI_SETREADONLY, 1);
        at_ = end;
        if (at_ < text_.size())
            return;
        timer_.stop();
        box_->SendScintilla(Sci::SCI_SETREADONLY, wasReadOnly_ ? 1 : 0);
        box_->finishReplacing();
        text_ = QByteArray();
        const std::function<void()> whenLoaded = std::move(whenLoaded_);
        // Gone before whenLoaded runs, which may load again or close the window.
        box_->loading_ = nullptr;
        deleteLater();
        if (whenLoaded)
            whenLoaded();
    }

    TextBox *box_;
    QByteArray text_;
    qsizetype at_ = 0;
    std::function<void()> whenLoaded_;
    bool wasReadOnly_ = false;
    QTimer timer_;
};

// The box's document keeps no style byte for each character: the box draws all its text in one
// style, and a load then fills half the memory.
void TextBox::takeDocumentWithoutStyles()
{
    const long eolMode = SendScintilla(Sci::SCI_GETEOLMODE);
    const long document =
        SendScintilla(Sci::SCI_CREATEDOCUMENT, 0UL, long(Sci::SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, document);
    // The box holds the one reference left.
    SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, document);
    SendScintilla(Sci::SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
}

void TextBox::startReplacing(qsizetype size)
{
    // Not as a step to undo: the text a box is given is where its undo begins.
    SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(Sci::SCI_CLEARALL);
    displayBreaks_ = false;
    insertedAt_ = -1;
    appendColumn_ = 0;
    // Room to type in: otherwise the first key after the load copies the whole text to grow it.
    // A long line's display breaks come on top.
    const qsizetype breaks = size / longLinePiece * displayBreakSize;
    SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(size + breaks + 1 + typingRoom));
}

// A slice may end inside a long line: the next one goes on counting its characters.
void TextBox::appendPiece(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    const QByteArray shown = withDisplayBreaks(QByteArray::fromRawData(utf8.data(), utf8.size()),
                                               appendColumn_, &appendColumn_);
    SendScintilla(Sci::SCI_APPENDTEXT, static_cast<uintptr_t>(shown.size()), shown.constData());
}

void TextBox::finishReplacing()
{
    SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    SendScintilla(Sci::SCI_SETSAVEPOINT);
    SendScintilla(Sci::SCI_GOTOPOS, 0);
    // The first line at the top: in a box too low for one line yet, as a form's box is before
    // its first layout at 192 dpi, Scintilla scrolls the caret's line out of sight.
    SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0);
}

void TextBox::stopLoading()
{
    if (!loading_)
        return;
    loading_->stop();
    loading_->deleteLater();
    loading_ = nullptr;
}

void TextBox::loadInSlices(QByteArray utf8, std::function<void()> whenLoaded)
{
    if (utf8.size() <= sliceBytes) {
        replaceAll(utf8);
        utf8 = QByteArray();
        if (whenLoaded)
            whenLoaded();
        return;
    }
    stopLoading();
    loading_ = new TextBoxLoading(this, std::move(utf8), std::move(whenLoaded));
}

} // namespace platform
