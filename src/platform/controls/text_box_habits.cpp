// SPDX-License-Identifier: GPL-3.0-or-later
// The habits of the plain multi-line text box, in place of Scintilla's own: its keys, what the
// mouse does, and how the text is drawn (line pitch, top gap, control characters, line ends in a
// selection).
#include "text_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace platform {

namespace {

using Sci = QsciScintillaBase;

// The gap above the first line, as in the plain text box (its document margin).
constexpr int topGap = 4;

// The keys of the plain text box and what each does here; every other key with Ctrl or Alt does
// nothing. The same on every desktop: Qt's own bindings there add keys of other habits (Ctrl+D
// deleting, Ctrl+E going to the line's end). Cut, Copy and Paste are left out (the box takes them
// by length itself), and so is Tab, which moves the focus on or types a tab.
struct KeptKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int command;
};
constexpr Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                                ctrl = Qt::ControlModifier,
                                ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
// clang-format off
const KeptKey keptKeys[] = {
    {Qt::Key_Left, none, Sci::SCI_CHARLEFT},
    {Qt::Key_Left, shift, Sci::SCI_CHARLEFTEXTEND},
    {Qt::Key_Left, ctrl, Sci::SCI_WORDLEFT},
    {Qt::Key_Left, ctrlShift, Sci::SCI_WORDLEFTEXTEND},
    {Qt::Key_Right, none, Sci::SCI_CHARRIGHT},
    {Qt::Key_Right, shift, Sci::SCI_CHARRIGHTEXTEND},
    {Qt::Key_Right, ctrl, Sci::SCI_WORDRIGHT},
    {Qt::Key_Right, ctrlShift, Sci::SCI_WORDRIGHTEXTEND},
    {Qt::Key_Up, none, Sci::SCI_LINEUP},
    {Qt::Key_Up, shift, Sci::SCI_LINEUPEXTEND},
    {Qt::Key_Down, none, Sci::SCI_LINEDOWN},
    {Qt::Key_Down, shift, Sci::SCI_LINEDOWNEXTEND},
    // Column 0, not the first non-blank (Scintilla's Home).
    {Qt::Key_Home, none, Sci::SCI_HOME},
    {Qt::Key_Home, shift, Sci::SCI_HOMEEXTEND},
    {Qt::Key_Home, ctrl, Sci::SCI_DOCUMENTSTART},
    {Qt::Key_Home, ctrlShift, Sci::SCI_DOCUMENTSTARTEXTEND},
    {Qt::Key_End, none, Sci::SCI_LINEEND},
    {Qt::Key_End, shift, Sci::SCI_LINEENDEXTEND},
    {Qt::Key_End, ctrl, Sci::SCI_DOCUMENTEND},
    {Qt::Key_End, ctrlShift, Sci::SCI_DOCUMENTENDEXTEND},
    {Qt::Key_PageUp, none, Sci::SCI_PAGEUP},
    {Qt::Key_PageUp, shift, Sci::SCI_PAGEUPEXTEND},
    {Qt::Key_PageDown, none, Sci::SCI_PAGEDOWN},
    {Qt::Key_PageDown, shift, Sci::SCI_PAGEDOWNEXTEND},
    {Qt::Key_Delete, none, Sci::SCI_CLEAR},
    {Qt::Key_Delete, ctrl, Sci::SCI_DELWORDRIGHT},
    {Qt::Key_Backspace, none, Sci::SCI_DELETEBACK},
    {Qt::Key_Backspace, shift, Sci::SCI_DELETEBACK},
    {Qt::Key_Backspace, ctrl, Sci::SCI_DELWORDLEFT},
    // Enter types the text's line end.
    {Qt::Key_Return, none, Sci::SCI_NEWLINE},
    {Qt::Key_Return, shift, Sci::SCI_NEWLINE},
    {Qt::Key_Enter, none, Sci::SCI_NEWLINE},
    {Qt::Key_Enter, shift, Sci::SCI_NEWLINE},
    {Qt::Key_Z, ctrl, Sci::SCI_UNDO},
    {Qt::Key_Backspace, Qt::AltModifier, Sci::SCI_UNDO},
    {Qt::Key_Y, ctrl, Sci::SCI_REDO},
    {Qt::Key_Z, ctrlShift, Sci::SCI_REDO},
    {Qt::Key_A, ctrl, Sci::SCI_SELECTALL},
};
// clang-format on

// Scintilla's code for a Qt key, as QsciScintillaBase hands keys on; 0 for one it does not take.
int scintillaKey(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Down:
        return Sci::SCK_DOWN;
    case Qt::Key_Up:
        return Sci::SCK_UP;
    case Qt::Key_Left:
        return Sci::SCK_LEFT;
    case Qt::Key_Right:
        return Sci::SCK_RIGHT;
    case Qt::Key_Home:
        return Sci::SCK_HOME;
    case Qt::Key_End:
        return Sci::SCK_END;
    case Qt::Key_PageUp:
        return Sci::SCK_PRIOR;
    case Qt::Key_PageDown:
        return Sci::SCK_NEXT;
    case Qt::Key_Delete:
        return Sci::SCK_DELETE;
    case Qt::Key_Insert:
        return Sci::SCK_INSERT;
    case Qt::Key_Escape:
        return Sci::SCK_ESCAPE;
    case Qt::Key_Backspace:
        return Sci::SCK_BACK;
    case Qt::Key_Tab:
        return Sci::SCK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Sci::SCK_RETURN;
    default:
        return key <= 0x7f ? int(key) : 0;
    }
}

int scintillaModifiers(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? Sci::SCMOD_SHIFT : 0)
           | (modifiers & Qt::ControlModifier ? Sci::SCMOD_CTRL : 0)
           | (modifiers & Qt::AltModifier ? Sci::SCMOD_ALT : 0)
           | (modifiers & Qt::MetaModifier ? Sci::SCMOD_META : 0);
}

// Keys held with Ctrl, Alt or the logo key type nothing in the plain box.
constexpr Qt::KeyboardModifiers commandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The mouse as the plain box knows it: Shift extends a selection; Ctrl and Alt, with which
// Scintilla selects a rectangle or adds a selection, change nothing.
template <typename Handler> void withPlainMouse(const QMouseEvent *event, Handler handle)
{
    QMouseEvent plain(event->type(), event->position(), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(),
                      event->modifiers() & ~commandModifiers);
    handle(&plain);
}

} // namespace

void TextBox::keepClassicHabits()
{
    // Scintilla's whole key map goes, and the plain box's keys come back.
    SendScintilla(Sci::SCI_CLEARALLCMDKEYS);
    const auto assign = [this](Qt::Key key, Qt::KeyboardModifiers modifiers, int command) {
        if (const int code = scintillaKey(key))
            SendScintilla(Sci::SCI_ASSIGNCMDKEY,
                          static_cast<unsigned long>(code | scintillaModifiers(modifiers) << 16),
                          long(command));
    };
    for (const KeptKey &kept : keptKeys)
        assign(kept.key, kept.modifiers, kept.command);

    // Control characters drawn by the font as any other character (a blank or its mark for a
    // character it has no glyph for), not as Scintilla's reverse-video names. Tab and the line
    // ends keep theirs: Scintilla lays them out by them.
    for (char c = 0; c < 0x20; ++c) {
        if (c != '\t' && c != '\r' && c != '\n') {
            const char one[2] = {c, 0};
            SendScintilla(Sci::SCI_CLEARREPRESENTATION, reinterpret_cast<unsigned long>(one));
        }
    }
    for (int c = 0x80; c < 0xa0; ++c) {
        const char one[3] = {'\xc2', char(c), 0};
        SendScintilla(Sci::SCI_CLEARREPRESENTATION, reinterpret_cast<unsigned long>(one));
    }
    // One selection, made of characters; the caret never beyond a line's end.
    SendScintilla(Sci::SCI_SETMULTIPLESELECTION, 0);
    SendScintilla(Sci::SCI_SETADDITIONALSELECTIONTYPING, 0);
    SendScintilla(Sci::SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 0);
    SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS, Sci::SCVS_NONE);
    // The gap above the first line; the frame's own background, the text's, fills it.
    setViewportMargins(0, topGap, 0, 0);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

// Every style in the control font, so that no other font makes the lines taller, and a line as
// high as the font.
void TextBox::fitClassicLook()
{
    SendScintilla(Sci::SCI_STYLECLEARALL);
    SendScintilla(Sci::SCI_SETEXTRAASCENT, 0);
    SendScintilla(Sci::SCI_SETEXTRADESCENT, 0);
    // Scintilla counts one pixel more below the baseline than Qt does.
    const long pitch = SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    SendScintilla(Sci::SCI_SETEXTRADESCENT, long(fontMetrics().height() - pitch));
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    stepOverDisplayBreak(event);
    if (!(event->modifiers() & commandModifiers)) {
        if (typeLineSeparator(event->text())) {
            event->accept();
            return;
        }
        // Tab types a tab over the selection; Scintilla's would indent the lines it spans. (With
        // setTabChangesFocus, event() has moved the focus on already.)
        if (event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier)) {
            SendScintilla(Sci::SCI_REPLACESEL, 0UL, "\t");
            event->accept();
            return;
        }
        QsciScintilla::keyPressEvent(event);
        return;
    }
    // Scintilla types the key's text when no command takes it: Ctrl+= would type "=".
    QKeyEvent bare(event->type(), event->key(), event->modifiers(), QString(),
                   event->isAutoRepeat(), ushort(event->count()));
    QsciScintilla::keyPressEvent(&bare);
    event->setAccepted(bare.isAccepted());
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    // No paste of the X selection with the middle button: it would change the file unseen.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    withPlainMouse(event, [this](QMouseEvent *plain) { QsciScintilla::mousePressEvent(plain); });
}

void TextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    withPlainMouse(event,
                   [this](QMouseEvent *plain) { QsciScintilla::mouseDoubleClickEvent(plain); });
}

void TextBox::mouseMoveEvent(QMouseEvent *event)
{
    withPlainMouse(event, [this](QMouseEvent *plain) { QsciScintilla::mouseMoveEvent(plain); });
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    withPlainMouse(event, [this](QMouseEvent *plain) { QsciScintilla::mouseReleaseEvent(plain); });
}

void TextBox::wheelEvent(QWheelEvent *event)
{
    // Ctrl with the wheel scrolls, as without it; QsciScintilla would zoom.
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(),
                      event->angleDelta(), event->buttons(),
                      event->modifiers() & ~Qt::ControlModifier, event->phase(), event->inverted(),
                      event->source(), event->pointingDevice());
    QsciScintillaBase::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void TextBox::paintEvent(QPaintEvent *event)
{
    QsciScintilla::paintEvent(event);
    hideSelectedLineEnds();
}

// Scintilla shows a selected line end as one more selected cell after the line; the plain box
// shows nothing there.
void TextBox::hideSelectedLineEnds()
{
    const long start = SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long end = SendScintilla(Sci::SCI_GETSELECTIONEND);
    if (start == end)
        return;
    const long lines = SendScintilla(Sci::SCI_GETLINECOUNT);
    const long first = SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    const long last = qMin(lines - 2, first + SendScintilla(Sci::SCI_LINESONSCREEN) + 1);
    const long pitch = SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    QPainter painter(viewport());
    const QColor paper = this->paper();
    for (long line = qMax(
             first, SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)));
         line <= last; ++line) {
        const long next =
            SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
        if (next > end)
            break;
        if (next <= start)
            continue;
        const long lineEnd =
            SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const int x = int(SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, lineEnd));
        const int y = int(SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, lineEnd));
        const int left = qMax(x, int(SendScintilla(Sci::SCI_GETMARGINLEFT)));
        if (left < viewport()->width())
            painter.fillRect(QRect(left, y, viewport()->width() - left, int(pitch)), paper);
    }
}

QMimeData *TextBox::toMimeData(const QByteArray &, bool) const
{
    // Dragged or offered as the X selection by length: Scintilla hands the text on up to its first NUL.
    auto *data = new QMimeData;
    data->setText(selectedText());
    return data;
}

} // namespace platform
