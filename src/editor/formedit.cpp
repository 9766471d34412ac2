// SPDX-License-Identifier: GPL-3.0-or-later
#include "formedit.h"

#include "about/formload.h"
#include "batch_text/description_line.h"
#include "batch_text/line_ends.h"
#include "batch_text/loaded_text.h"
#include "batch_text/saved_text.h"
#include "batch_text/size_limit.h"
#include "platform/errors.h"
#include "platform/files/codepage.h"
#include "platform/files/path_codec.h"
#include "platform/files/text_file.h"
#include "platform/controls/button_keys.h"
#include "platform/controls/window_placement.h"
#include "platform/platform.h"
#include "platform/look/look.h"
#include "platform/twips.h"
#include "recovery_copy.h"
#include "resources/images.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QPainter>

#include <functional>

namespace {

constexpr platform::TwipsRect designedClientArea{1650, 1350, 7815, 5940};

// Where each control goes when the window's size changes: left and width in hundredths of the
// client area's width, top and height in hundredths of its height.
struct Proportion {
    template <class Widget>
    Proportion(Widget *formEditor::*slot, int left, int top, int width, int height)
        : control([slot](const formEditor &form) -> QWidget * { return form.*slot; }),
          left(left),
          top(top),
          width(width),
          height(height)
    { }
    std::function<QWidget *(const formEditor &)> control;
    int left, top, width, height;
};

// clang-format off
const Proportion proportions[] = {
    {&formEditor::txtEdit, 0, 6, 100, 75},
    {&formEditor::cmdAbout, 78, 0, 11, 6},
    {&formEditor::cmdCopy, 45, 0, 11, 6},
    {&formEditor::cmdCut, 34, 0, 11, 6},
    {&formEditor::cmdExit, 89, 0, 11, 6},
    {&formEditor::cmdPaste, 55, 0, 11, 6},
    {&formEditor::cmdPrint, 11, 0, 11, 6},
    {&formEditor::cmdSave, 0, 0, 11, 6},
    {&formEditor::lblDesc, 38, 81, 26, 4},
    {&formEditor::pnlHelp, 0, 94, 100, 6},
    {&formEditor::txtDescription, 3, 85, 94, 6},
};
// clang-format on

// hundredths × size, rounded to the nearest pixel
int part(int hundredths, int size)
{
    return (hundredths * size + 50) / 100;
}

} // namespace

formEditor::formEditor() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("formEditor"));
    setWindowTitle(QStringLiteral("Batch Editor"));
    setWindowIcon(QIcon(QPixmap(images::notepad)));
    setAttribute(Qt::WA_DeleteOnClose);

    const QRect area = platform::toPixels(designedClientArea);
    resize(area.size());
    move(area.topLeft());
    createControls();
    platform::enableButtonKeys(this);
    txtEdit->setFocus(Qt::OtherFocusReason);

    onEvent(cmdExit, &QPushButton::clicked, this, &formEditor::cmdExit_Click);
    onEvent(cmdAbout, &QPushButton::clicked, this, &formEditor::cmdAbout_Click);
    onEvent(mnuAbout, &QAction::triggered, this, &formEditor::cmdAbout_Click);
    onEvent(&fileOnDisk_, &FileOnDisk::activated, this, &formEditor::Form_Activate);
    connectCommands();
    connectSessionEnd();
}

formEditor::~formEditor()
{
    stopLoading();
    awaitSaving();
    delete recovery_;
    recovery_ = nullptr;
    disconnect(txtEdit, nullptr, this, nullptr);
}

formEditor *formEditor::ShowForm(const Opening &opening, bool modal,
                                 const std::function<void(formEditor *)> &whenCreated)
{
    if (formEditor *open = forms::formEditor; open && !open->closed_) {
        // Not read again: what the user has typed stays, and so does the file it will be saved to.
        open->bringForward();
        return modal ? nullptr : open;
    }

    auto *editor = new formEditor;
    if (whenCreated)
        whenCreated(editor);
    bool loaded = false;
    Reporting([&] {
        // Told by its size alone, before a byte is read.
        if (const auto refusal = opening.newMode ? std::optional<QString>()
                                                 : loaded_text::tooLargeToEdit(opening.file)) {
            platform::current().MsgBox(*refusal);
            return;
        }
        editor->Form_Load(opening);
        loaded = true;
    });
    if (!loaded) {
        // No editor on a file it could not read: its Save would overwrite what was never shown.
        editor->Form_Unload();
        delete editor;
        return nullptr;
    }
    if (!modal) {
        editor->showLoaded();
        return editor;
    }
    editor->setWindowModality(Qt::ApplicationModal);
    QEventLoop untilClosed;
    connect(editor, &QObject::destroyed, &untilClosed, &QEventLoop::quit);
    editor->showLoaded();
    untilClosed.exec();
    return nullptr;
}

void formEditor::Form_Load(const Opening &opening)
{
    platform::centreOnScreen(this);
    newMode_ = opening.newMode;
    if (newMode_) {
        recovery_->offer();
        return;
    }
    EditFile = opening.file;
    // A file without a description keeps the box's blank, which Save leaves out while it stays.
    if (opening.description != description_line::noDescription)
        txtDescription->setText(opening.description);
    openedDescription_ = savedDescription_ = txtDescription->text();
    loadFile();
}

void formEditor::Form_Resize()
{
    const int w = width(), h = height();
    for (const Proportion &row : proportions)
        row.control(*this)->setGeometry(part(row.left, w), part(row.top, h), part(row.width, w),
                                        part(row.height, h));
}

// Runs from cmdExit and as the window closes, whichever comes first; once.
void formEditor::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    for (QPushButton *button : {cmdSave, cmdCut, cmdCopy, cmdPaste, cmdPrint})
        button->setEnabled(true);
    NewFileFlag = QStringLiteral("No");
    emit closed();
}

void formEditor::cmdExit_Click()
{
    if (!confirmClose())
        return;
    Form_Unload();
    close();
}

QString formEditor::linkTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : QString();
}

bool formEditor::hasUnsavedChanges() const
{
    // Nothing is typed into a text still arriving.
    if (isLoading())
        return false;
    return txtEdit->isModified() || txtDescription->text() != savedDescription_;
}

QString formEditor::nameForQuestion() const
{
    return EditFile.isEmpty() ? QStringLiteral("the new batch file")
                              : platform::displayPath(EditFile);
}

bool formEditor::confirmClose()
{
    // A Save being written is let finish: then nothing is left to ask about, or it is told why.
    Reporting([this] { finishSaving(); });
    if (closed_ || closeConfirmed_ || !hasUnsavedChanges())
        return true;
    if (askSaveChanges() == platform::IDCANCEL)
        return false;
    // Given up or saved: nothing is left to recover.
    recovery_->discard();
    closeConfirmed_ = true;
    return true;
}

int formEditor::askSaveChanges()
{
    bringForward();
    const int answer = platform::current().MsgBox(
        QStringLiteral("Save changes to %1?").arg(nameForQuestion()), platform::MB_YESNOCANCEL);
    if (answer == platform::IDYES) {
        bool done = false;
        Reporting([&] { done = Save(); });
        if (!done)
            return platform::IDCANCEL;
    }
    return answer;
}

void formEditor::cmdAbout_Click()
{
    formLoad::ShowForm(false);
}

void formEditor::bringForward()
{
    // Not half loaded: it comes once its text is all in.
    if (isLoading()) {
        showWhenLoaded_ = true;
        return;
    }
    platform::current().SetWindowState(this, windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// The black background is painted, not put in the palette: the controls would inherit it, and the
// scroll bars of txtEdit would draw their tracks in black.
void formEditor::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), platform::colour::black);
}

void formEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void formEditor::closeEvent(QCloseEvent *event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    Form_Unload();
    closed_ = true;
    recovery_->discard();
    event->accept();
}
