// SPDX-License-Identifier: GPL-3.0-or-later
// formBatch's description line and its commands on batch files.

#include "kestrova.h"

#include "about/formload.h"
#include "editor/formedit.h"
#include "batch_text/description_line.h"
#include "batch_text/size_limit.h"
#include "platform/files/line_search.h"
#include "platform/files/path_codec.h"
#include "platform/files/remove_file.h"
#include "platform/platform.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <QCloseEvent>
#include <QMenu>

namespace {

const QString noFileSelected = QStringLiteral("No file selected.");

// This much of a file is searched at once, within the highlight, where most descriptions are; the
// rest of a larger file on a thread of its own, so that no file holds the window up for long.
constexpr qint64 describedAtOnce = 1 << 20;

// The hourglass for as long as it lives: a failure puts the pointer back before it is reported.
class WaitPointer {
public:
    WaitPointer() { platform::current().SetMousePointer(platform::POINTER_HOURGLASS); }
    ~WaitPointer() { platform::current().SetMousePointer(platform::POINTER_DEFAULT); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

} // namespace

QString formBatch::listedFile(const QString &name) const
{
    const QString folder = fileBatch->path();
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void formBatch::fileBatch_Click()
{
    SelectedFile = listedFile(fileBatch->fileName());
    abandonDescription();
    // A file that has gone or cannot be read, or is no regular file, leaves the description as it
    // was.
    Silently([this] {
        auto file = std::make_unique<platform::LineSearch>(SelectedFile);
        static const std::atomic<bool> never{false};
        const auto head = description_line::readDescription(*file, never, 0, describedAtOnce);
        if (head || file->size() <= describedAtOnce) {
            showDescription({head});
            return;
        }
        descriptionScan_ = new DescriptionScan(std::move(file), describedAtOnce, this);
        connect(descriptionScan_, &DescriptionScan::finished, this, &formBatch::showDescription);
    });
}

void formBatch::showDescription(const DescriptionScan::Outcome &outcome)
{
    abandonDescription();
    if (!outcome.failed)
        lblDescription->setCaption(outcome.description.value_or(description_line::noDescription));
}

void formBatch::awaitDescription()
{
    if (!descriptionScan_)
        return;
    const WaitPointer wait;
    showDescription(descriptionScan_->wait());
}

void formBatch::abandonDescription()
{
    // Deleted later, not now: this may run within the scan's own signal.
    if (descriptionScan_) {
        descriptionScan_->abandon();
        descriptionScan_->deleteLater();
    }
    descriptionScan_ = nullptr;
}

void formBatch::fileBatch_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    // The list keeps its highlight: the chosen command acts on the entry highlighted before.
    if (button == Qt::RightButton)
        mnuOptions->popup(fileBatch->viewport()->mapToGlobal(pos));
}

void formBatch::cmdRunBatch_Click()
{
    const WaitPointer wait;
    // No entry highlighted gives an empty name, which fails to start and is reported.
    const QString name = fileBatch->fileName();
    platform::current().StartProgram(name.isEmpty() ? name : listedFile(name),
                                     platform::WINDOW_NORMAL_FOCUS);
}

// Steps 1 to 3 of View and Edit: the editor is given the highlighted file and the description shown
// for it. An editor already open comes forward as it is, on the file it read; nullptr when the
// highlighted file could not be read (the editor has said why).
formEditor *formBatch::openEditor()
{
    if (fileBatch->listIndex() < 0) {
        platform::current().MsgBox(noFileSelected);
        return nullptr;
    }
    const QString file = listedFile(fileBatch->fileName());
    // Told at once: no wait for the description of a file the editor will not take. An editor
    // open already comes forward as it is, whatever is highlighted.
    if (!forms::formEditor) {
        if (const auto refusal = loaded_text::tooLargeToEdit(file)) {
            platform::current().MsgBox(*refusal);
            return nullptr;
        }
    }
    // The editor takes the description shown: a search still running is waited for.
    awaitDescription();
    platform::current().SetWindowState(this, Qt::WindowMinimized);
    const formEditor::Opening opening{.file = file, .description = lblDescription->caption()};
    return formEditor::ShowForm(opening, false,
                                [this](formEditor *editor) { connectEditor(editor); });
}

void formBatch::cmdView_Click()
{
    if (formEditor *editor = openEditor()) {
        for (QPushButton *button :
             {editor->cmdSave, editor->cmdCut, editor->cmdCopy, editor->cmdPaste, editor->cmdPrint})
            button->setEnabled(false);
    }
}

void formBatch::cmdEdit_Click()
{
    openEditor();
}

// What the editor's answers do here; connected as it is created, before it loads.
void formBatch::connectEditor(formEditor *editor)
{
    connect(editor, &formEditor::saved, this, &formBatch::editorSaved);
    connect(editor, &formEditor::closed, this, &formBatch::editorClosed);
}

void formBatch::editorSaved(const QString &path, const std::optional<QString> &description,
                            bool newName, bool newMode)
{
    // A file named just now is not the highlighted one; in edit and view mode the description
    // shown is the highlighted file's, which the user may have moved on from meanwhile.
    if (newName)
        lblDescription->setCaption(QString());
    else if (description && (newMode || path == SelectedFile))
        lblDescription->setCaption(*description);
    fileBatch->refresh();
}

// Every close of the editor sets this window back to normal, also when the user has restored or
// maximised it meanwhile.
void formBatch::editorClosed()
{
    platform::current().SetWindowState(this, Qt::WindowNoState);
}

void formBatch::cmdMakeBatch_Click()
{
    NewFileFlag = QStringLiteral("Yes");
    platform::current().SetWindowState(this, Qt::WindowMinimized);
    // An editor open already comes forward and stays as it is; the request returns at once.
    formEditor::ShowForm({.newMode = true}, true,
                         [this](formEditor *editor) { connectEditor(editor); });
    // A failed refresh is told, and Make still ends as it should.
    Reporting([this] { RefreshBatchList(); });
    NewFileFlag.clear();
}

void formBatch::cmdDelete_Click()
{
    auto &system = platform::current();
    if (fileBatch->listIndex() < 0) {
        system.MsgBox(noFileSelected);
        return;
    }
    // Shown with each byte that is not UTF-8 as U+FFFD; the file itself is reached by its bytes.
    const QString caption = QStringLiteral("Delete ") + platform::displayPath(SelectedFile);
    if (system.MsgBox(caption + QLatin1Char('?'), platform::MB_YESNO, caption) != platform::IDYES)
        return;
    platform::removeFile(SelectedFile);
    fileBatch->refresh();
    abandonDescription();
    lblDescription->setCaption(QString());
    RefreshBatchList();
}

// An editor with something to lose asks first; Cancel there keeps the program running.
bool formBatch::editorMayClose()
{
    return !forms::formEditor || forms::formEditor->confirmClose();
}

void formBatch::cmdExit_Click()
{
    if (!editorMayClose())
        return;
    formLoad::ShowForm(true);
    // At once: no window's close handling runs, so the About window does not come back.
    platform::current().EndProgram();
}

void formBatch::mnuExit_Click()
{
    if (!editorMayClose())
        return;
    platform::current().EndProgram();
}

void formBatch::mnuAbout_Click()
{
    formLoad::ShowForm(false);
}

void formBatch::closeEvent(QCloseEvent *event)
{
    if (!editorMayClose()) {
        event->ignore();
        return;
    }
    formLoad::ShowForm(true);
    // Asked about already: the editor goes with the window it was opened from.
    if (forms::formEditor)
        forms::formEditor->close();
    event->accept();
}
