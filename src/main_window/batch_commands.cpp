// SPDX-License-Identifier: GPL-3.0-or-later
// formBatch's description line and its commands on batch files.

#include "kestrova.h"

#include "about/formload.h"
#include "editor/formedit.h"
#include "main_window/description_line.h"
#include "platform/files/path_codec.h"
#include "platform/files/remove_file.h"
#include "platform/platform.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <QCloseEvent>
#include <QMenu>

namespace {

const QString noFileSelected = QStringLiteral("No file selected.");

// The hourglass for as long as it lives: a failure puts the pointer back before it is reported.
class WaitPointer {
public:
    WaitPointer() { platform::current().SetMousePointer(platform::POINTER_HOURGLASS); }
    ~WaitPointer() { platform::current().SetMousePointer(platform::POINTER_DEFAULT); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

} // namespace

void formBatch::fileBatch_Click()
{
    SelectedFile = inBatchPath(fileBatch->fileName());
    // A file that has gone or cannot be read leaves the description as it was.
    Silently([this] {
        const auto description = description_line::ReadDescription(SelectedFile);
        lblDescription->setCaption(description.value_or(description_line::noDescription));
    });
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
    platform::current().StartProgram(fileBatch->fileName(), platform::WINDOW_NORMAL_FOCUS);
}

// Steps 1 to 3 of View and Edit. An editor already open comes forward as it is, on the file it
// read; nullptr when the highlighted file could not be read (the editor has said why).
formEditor *formBatch::OpenEditor()
{
    if (fileBatch->listIndex() < 0) {
        platform::current().MsgBox(noFileSelected);
        return nullptr;
    }
    setWindowState(Qt::WindowMinimized);
    return formEditor::ShowForm(false);
}

void formBatch::cmdView_Click()
{
    if (formEditor *editor = OpenEditor()) {
        ConnectEditor(editor);
        for (QPushButton *button :
             {editor->cmdSave, editor->cmdCut, editor->cmdCopy, editor->cmdPaste, editor->cmdPrint})
            button->setEnabled(false);
    }
}

void formBatch::cmdEdit_Click()
{
    if (formEditor *editor = OpenEditor())
        ConnectEditor(editor);
}

// What the editor's Save does here. Called again for an editor brought forward: connected once.
void formBatch::ConnectEditor(formEditor *editor)
{
    connect(editor, &formEditor::saved, this, &formBatch::formEditor_Saved, Qt::UniqueConnection);
}

void formBatch::formEditor_Saved(const QString &path, const std::optional<QString> &description, bool newName)
{
    // A file named just now is not the highlighted one; in edit and view mode the description
    // shown is the highlighted file's, which the user may have moved on from meanwhile.
    if (newName)
        lblDescription->setCaption(QString());
    else if (description && (NewFileFlag == QLatin1String("Yes") || path == SelectedFile))
        lblDescription->setCaption(*description);
    fileBatch->refresh();
}

void formBatch::cmdMakeBatch_Click()
{
    NewFileFlag = QStringLiteral("Yes");
    setWindowState(Qt::WindowMinimized);
    // An editor open already comes forward and stays as it is; the request returns at once.
    formEditor::ShowForm(true, [this](formEditor *editor) { ConnectEditor(editor); });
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
    lblDescription->setCaption(QString());
    RefreshBatchList();
}

// An editor with something to lose asks first; Cancel there keeps the program running.
bool formBatch::EditorMayClose()
{
    return !forms::formEditor || forms::formEditor->confirmClose();
}

void formBatch::cmdExit_Click()
{
    if (!EditorMayClose())
        return;
    formLoad::ShowForm(true);
    // At once: no window's close handling runs, so the About window does not come back.
    platform::current().EndProgram();
}

void formBatch::mnuExit_Click()
{
    if (!EditorMayClose())
        return;
    platform::current().EndProgram();
}

void formBatch::mnuAbout_Click()
{
    formLoad::ShowForm(false);
}

void formBatch::closeEvent(QCloseEvent *event)
{
    if (!EditorMayClose()) {
        event->ignore();
        return;
    }
    formLoad::ShowForm(true);
    // Asked about already: the editor goes with the window it was opened from.
    if (forms::formEditor)
        forms::formEditor->close();
    event->accept();
}
