// SPDX-License-Identifier: GPL-3.0-or-later
// formEditor's commands: Save, Print, Cut, Copy and Paste, the popup menu over txtEdit, and what keeps
// the description one line.

#include "formedit.h"

#include "batch_text/description_line.h"
#include "batch_text/saved_text.h"
#include "platform/files/atomic_write.h"
#include "platform/files/background.h"
#include "platform/controls/text_box_long_lines.h"
#include "platform/files/codepage.h"
#include "platform/files/current_directory.h"
#include "platform/files/path_codec.h"
#include "platform/platform.h"
#include "recovery_copy.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <QAction>
#include <QMetaObject>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>

namespace {

const QString crLf = QStringLiteral("\r\n");

// Where the first character of text that the code page has no byte for begins, or -1.
qsizetype firstUnencodable(QStringView text)
{
    if (platform::encodable8bit(text))
        return -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (!platform::encodable8bit(text.sliced(i, pair ? 2 : 1)))
            return i;
        if (pair)
            ++i;
    }
    return -1;
}

// The character at i, as the user can find it again: itself and its code.
QString characterAt(QStringView text, qsizetype i)
{
    const char32_t code = text[i].isHighSurrogate() && i + 1 < text.size()
                              ? QChar::surrogateToUcs4(text[i], text[i + 1])
                              : char32_t(text[i].unicode());
    const QString shown = QChar::isSurrogate(code) ? QString() : QString::fromUcs4(&code, 1);
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(shown)
        .arg(uint(code), 4, 16, QLatin1Char('0'))
        .toUpper();
}

// A batch file holds one byte a character: text with a character it has no byte for is refused
// rather than written with a '?' in its place. Says which character, and where, when it does.
bool fitsTheCodePage(const QString &body, const QString &description)
{
    const QString nothingSaved =
        QStringLiteral("a character that batch files cannot hold.  Nothing was saved.");
    if (const qsizetype i = firstUnencodable(body); i >= 0) {
        const QStringView before = QStringView(body).first(i);
        const qsizetype line = before.count(QLatin1Char('\n')) + before.count(QLatin1Char('\r'))
                               - before.count(crLf) + 1;
        platform::current().MsgBox(
            QStringLiteral("Line %1 holds %2, ").arg(line).arg(characterAt(body, i))
            + nothingSaved);
        return false;
    }
    if (const qsizetype i = firstUnencodable(description); i >= 0) {
        platform::current().MsgBox(
            QStringLiteral("The description holds %1, ").arg(characterAt(description, i))
            + nothingSaved);
        return false;
    }
    return true;
}

} // namespace

void formEditor::connectCommands()
{
    onEvent(cmdSave, &QPushButton::clicked, this, &formEditor::cmdSave_Click);
    onEvent(mnuSave, &QAction::triggered, this, &formEditor::cmdSave_Click);
    // The keys every editor has; they run what the popup menu's entries run, in every mode.
    onEvent(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
            &formEditor::cmdSave_Click);
    onEvent(new QShortcut(QKeySequence::Print, this), &QShortcut::activated, this,
            &formEditor::cmdPrint_Click);
    onEvent(cmdPrint, &QPushButton::clicked, this, &formEditor::cmdPrint_Click);
    onEvent(mnuPrint, &QAction::triggered, this, &formEditor::cmdPrint_Click);
    onEvent(cmdCut, &QPushButton::clicked, this, &formEditor::cmdCut_Click);
    onEvent(mnuCut, &QAction::triggered, this, &formEditor::cmdCut_Click);
    onEvent(cmdCopy, &QPushButton::clicked, this, &formEditor::cmdCopy_Click);
    onEvent(mnuCopy, &QAction::triggered, this, &formEditor::cmdCopy_Click);
    onEvent(cmdPaste, &QPushButton::clicked, this, &formEditor::cmdPaste_Click);
    onEvent(mnuPaste, &QAction::triggered, this, &formEditor::cmdPaste_Click);
    connect(txtDescription, &QLineEdit::textEdited, this, &formEditor::txtDescription_Change);

    // The right button anywhere over txtEdit opens mnuFile instead of the text box's own menu: over
    // its text, its frame and its scroll bars, whose own menu would scroll. The description box
    // has no menu at all.
    for (QWidget *part : txtEditParts()) {
        part->setContextMenuPolicy(Qt::NoContextMenu);
        part->installEventFilter(this);
    }
    txtDescription->setContextMenuPolicy(Qt::NoContextMenu);
}

QList<QWidget *> formEditor::txtEditParts() const
{
    QList<QWidget *> parts{txtEdit, txtEdit->viewport()};
    for (QScrollBar *bar : {txtEdit->horizontalScrollBar(), txtEdit->verticalScrollBar()})
        parts << bar << bar->parentWidget();
    return parts;
}

bool formEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && txtEditParts().contains(qobject_cast<QWidget *>(watched))) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton) {
            // Taken here, so the selection the menu's commands act on stays as it was.
            txtEdit_MouseDown(press->button(), press->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void formEditor::txtEdit_MouseDown(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button == Qt::RightButton)
        mnuFile->popup(globalPos);
}

// What Cut and Copy share: txtEdit focused, the clipboard emptied and given the selection. False,
// and "Nothing to <command>." told, when nothing is selected.
bool formEditor::selectionToClipboard(const QString &command)
{
    auto &system = platform::current();
    txtEdit->setFocus();
    system.ClipboardClear();
    const QString selection = txtEdit->selectedText();
    if (selection.isEmpty()) {
        system.MsgBox(QStringLiteral("No text selected.  Nothing to %1.").arg(command));
        return false;
    }
    system.ClipboardSetText(selection);
    return true;
}

void formEditor::cmdCopy_Click()
{
    selectionToClipboard(QStringLiteral("copy"));
}

void formEditor::cmdCut_Click()
{
    if (selectionToClipboard(QStringLiteral("cut")))
        txtEdit->removeSelectedText();
}

void formEditor::cmdPaste_Click()
{
    auto &system = platform::current();
    txtEdit->setFocus();
    QWidget *focused = focusWidget();
    const bool textBox =
        qobject_cast<QLineEdit *>(focused) || qobject_cast<platform::TextBox *>(focused);
    if (textBox && system.ClipboardHasText())
        txtEdit->insertPlainText(system.ClipboardGetText());
}

namespace {

// Up to this size a Save is written on the window's thread: it takes a few milliseconds.
constexpr qsizetype saveHereUpTo = 4 * 1024 * 1024;

} // namespace

// A Save's bytes and where they go; written on any thread.
struct formEditor::Saving {
    std::unique_ptr<saved_text::Pieces> pieces;
    // The body in the code page when it is not the text box's own ASCII bytes.
    std::optional<platform::Bytes8bit> encoded;
    // The text box's UTF-8 bytes, display breaks and all, when the body and its pieces are made
    // from them in the job: tens of megabytes copied and encoded.
    QByteArrayView shown;
    bool unfit = false;
    std::optional<QByteArray> line;
    std::optional<QByteArray> openedLine;
    qsizetype boxLength = 0;
    saved_text::LineEnding ending;
    QString target;
    bool named = false;
    QString box;
    QString description;
    std::optional<platform::FileIdentity> identity;
    std::exception_ptr failure;
    platform::background::Job job;

    void arrange(QByteArrayView body);
    static void write(Saving &saving);
};

void formEditor::cmdSave_Click()
{
    Save(true);
}

// True when the file was written (or, mayFinishLater, is being written in the background). A
// failure to write throws, the editor's text kept for another try.
bool formEditor::Save(bool mayFinishLater)
{
    // Half a text is never written over the whole file, nor one written twice at once.
    if (isLoading() || isSaving())
        return false;
    auto &system = platform::current();
    // A description is written only where the user put one: in new mode, whatever the box holds;
    // otherwise only a box changed from what it was opened with (its blank for a file without
    // one, too). An emptied box takes nothing away.
    const QString box = txtDescription->text();
    const QString description =
        !box.isEmpty() && (newMode_ || box != openedDescription_) ? box : QString();
    // The body goes straight into bytes, the text box's own when they are ASCII; only text that
    // does not fit is looked at again, to say where. Held across the questions and the dialog
    // below: they are modal, so the text cannot change meanwhile.
    std::optional<platform::Bytes8bit> encoded;
    std::optional<QByteArrayView> body = txtEdit->asciiBytes();
    // A large text not ASCII as it lies is encoded in the Save's job; one that does not fit the
    // code page is then told as here, nothing written.
    const bool later = !body && mayFinishLater && txtEdit->length() > saveHereUpTo;
    if (!body && !later && (encoded = txtEdit->text8bit()))
        body = encoded->bytes();
    if (!(body || later) || !platform::encodable8bit(description)) {
        fitsTheCodePage(txtEdit->text(), description);
        return false;
    }

    QString target = EditFile;
    bool named = false;
    // Asked about the file in its place already: gone, or a link put there.
    bool asked = false;
    if (newMode_) {
        DialogEditor.flags = platform::OFN_EXTENSIONDIFFERENT | platform::OFN_PATHMUSTEXIST
                             | platform::OFN_OVERWRITEPROMPT;
        DialogEditor.initialDir = BatchPath;
        system.ShowSave(DialogEditor);
        if (!DialogEditor.fileName.isEmpty()) {
            target = DialogEditor.fileName;
            named = true;
        }
    } else if (!target.isEmpty() && !platform::fileExists(target)
               && platform::fileExists(platform::parentFolder(target))) {
        const QString question =
            platform::displayPath(target) + crLf
            + QStringLiteral("This file is no longer there: another program may have deleted it.")
            + crLf + QStringLiteral("Save it anew?");
        if (system.MsgBox(question, platform::MB_YESNO) != platform::IDYES)
            return false;
        asked = true;
    } else if (const QString link = linkTarget(target);
               !link.isEmpty() && link != openedLinkTarget_) {
        // Saved through, the link would overwrite a file the user has never seen here.
        const QString shown = platform::displayPath(link);
        const QString question =
            platform::displayPath(target) + crLf
            + QStringLiteral("Another program has put a link to %1 in this file's place.")
                  .arg(shown)
            + crLf + QStringLiteral("Save into %1?").arg(shown);
        if (system.MsgBox(question, platform::MB_YESNO) != platform::IDYES)
            return false;
        asked = true;
    }
    // New mode before any name was chosen.
    if (target.isEmpty())
        return false;
    if (!asked && !mayWriteOver(target))
        return false;

    auto saving = std::make_shared<Saving>();
    if (!description.isEmpty())
        saving->line = platform::encode8bit(description);
    if (!newMode_)
        saving->openedLine = openedLine_;
    saving->boxLength = txtDescription->maxLength();
    saving->ending = saved_text::LineEnding{txtEdit->lineEnd(), lastLineEnded_};
    saving->encoded = std::move(encoded);
    saving->target = target;
    saving->named = named;
    saving->box = box;
    saving->description = description;
    if (later) {
        saving->shown = txtEdit->shownBytes();
        saveInBackground(saving);
        return true;
    }
    saving->arrange(*body);
    if (mayFinishLater && body->size() > saveHereUpTo) {
        saveInBackground(saving);
        return true;
    }
    Saving::write(*saving);
    takeSaved(*saving);
    return true;
}

void formEditor::Saving::arrange(QByteArrayView body)
{
    const auto placement = saved_text::placementOf(body, line, openedLine, boxLength);
    pieces = std::make_unique<saved_text::Pieces>(body, line, placement, ending);
}

void formEditor::Saving::write(Saving &saving)
{
    try {
        if (!saving.pieces) {
            std::optional<QByteArray> bytes;
            if (platform::hasDisplayBreak(saving.shown)) {
                QByteArray text = platform::withoutDisplayBreaks(saving.shown);
                bytes = platform::isAscii(text) ? std::move(text) : platform::utf8To8bit(text);
            } else {
                bytes = platform::utf8To8bit(saving.shown);
            }
            if (!bytes) {
                saving.unfit = true;
                return;
            }
            saving.encoded = platform::Bytes8bit(std::move(*bytes));
            saving.arrange(saving.encoded->bytes());
        }
        platform::writeFileAtomically(saving.target, saving.pieces->views());
        saving.identity = platform::identifyWritten(saving.target, saving.pieces->views());
    } catch (...) {
        saving.failure = std::current_exception();
    }
}

// The boxes stay as they are until the bytes are on the disk: those of the text box's own buffer
// are written straight from it.
void formEditor::saveInBackground(const std::shared_ptr<Saving> &saving)
{
    txtEdit->setReadOnly(true);
    txtDescription->setReadOnly(true);
    saving_ = saving;
    saving->job = platform::background::run([this, saving](const std::atomic<bool> &) {
        Saving::write(*saving);
        // The editor waits for this job before it goes, so it is here to receive.
        QMetaObject::invokeMethod(
            this, [this, saving] { Reporting([&] { savedInBackground(saving); }); },
            Qt::QueuedConnection);
    });
}

void formEditor::savedInBackground(const std::shared_ptr<Saving> &saving)
{
    // Taken already by a close that waited for it.
    if (saving != saving_)
        return;
    saving_.reset();
    txtEdit->setReadOnly(false);
    txtDescription->setReadOnly(false);
    if (saving->unfit) {
        fitsTheCodePage(txtEdit->text(), saving->description);
        return;
    }
    takeSaved(*saving);
}

bool formEditor::isSaving() const
{
    return saving_ != nullptr;
}

// A Save under way is waited for, so that what goes next (a close, the editor's end) finds the
// text saved, or told why not.
void formEditor::finishSaving()
{
    if (!saving_)
        return;
    // Held here: taking it clears saving_.
    const std::shared_ptr<Saving> saving = saving_;
    saving->job.wait();
    savedInBackground(saving);
}

void formEditor::awaitSaving()
{
    // Its bytes may be the text box's own.
    if (saving_)
        saving_->job.wait();
    saving_.reset();
}

void formEditor::takeSaved(const Saving &saving)
{
    if (saving.failure)
        std::rethrow_exception(saving.failure);
    fileOnDisk_.saved(saving.target, saving.identity);
    EditFile = saving.target;
    openedLinkTarget_ = linkTarget(saving.target);
    txtEdit->setModified(false);
    savedDescription_ = saving.box;
    recovery_->discard();

    // New mode keeps to the box: the description shown is the one typed, when there is one.
    const std::optional<QByteArray> &readBack = saving.pieces->readBack();
    std::optional<QString> shown;
    if (!newMode_)
        shown = readBack ? platform::decode8bit(*readBack) : description_line::noDescription;
    else if (!saving.description.isEmpty())
        shown = saving.description;
    emit this->saved(saving.target, shown, saving.named, newMode_);
}

void formEditor::cmdPrint_Click()
{
    if (isLoading())
        return;
    auto &system = platform::current();
    if (!system.ShowPrinter())
        return;
    system.PrinterPrint(txtEdit->text());
    system.PrinterEndDoc();
}

// A description is one line of the file: line breaks pasted into it become blanks, or the text after
// them would stand in the batch file as a command.
void formEditor::txtDescription_Change()
{
    const QString text = txtDescription->text();
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return;
    auto oneLine = [](QString s) {
        s.replace(crLf, QStringLiteral(" "));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return s;
    };
    const QString before = oneLine(text.left(txtDescription->cursorPosition()));
    const QString after = oneLine(text.mid(txtDescription->cursorPosition()));
    txtDescription->setText(before + after);
    txtDescription->setCursorPosition(int(before.size()));
    txtDescription->setModified(true);
}
