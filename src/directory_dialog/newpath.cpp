// SPDX-License-Identifier: GPL-3.0-or-later
#include "newpath.h"

#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "platform/files/directories.h"
#include "platform/controls/window_placement.h"
#include "platform/look/look.h"
#include "platform/platform.h"
#include "platform/twips.h"
#include "resources/images.h"
#include "shared/handlers.h"

#include <QIcon>
#include <QPixmap>
#include <QKeyEvent>

namespace {
constexpr platform::TwipsRect designedClientArea{3075, 2250, 5415, 5565};
// A fixed dialog frame: a title bar with a close button, no minimise or maximise, no resizing.
constexpr Qt::WindowFlags dialogFrame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                        | Qt::MSWindowsFixedSizeDialogHint;
} // namespace

formSetup::formSetup(const QString &startDirectory, QWidget *parent) : QDialog(parent, dialogFrame)
{
    setObjectName(QStringLiteral("formSetup"));
    setWindowTitle(QStringLiteral("Select a Directory"));
    setWindowIcon(QIcon(QPixmap(images::computer)));
    setModal(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::colour::charcoal);
    setPalette(p);
    setAutoFillBackground(true);

    createControls();
    const QRect area = platform::toPixels(designedClientArea);
    setFixedSize(area.size());
    move(area.topLeft());

    connect(driveSetup, &platform::DriveListBox::change, this, &formSetup::driveSetup_Change);
    connect(dirSetup, &platform::DirListBox::change, this, &formSetup::dirSetup_Change);
    connect(dirSetup, &platform::DirListBox::openFailed, this, &formSetup::dirSetup_OpenFailed);
    onEvent(cmdOKSetup, &QPushButton::clicked, this, &formSetup::cmdOKSetup_Click);
    connect(cmdCancelS, &QPushButton::clicked, this, &formSetup::cmdCancelS_Click);
    connectHelp();

    Form_Load(startDirectory);
    dirSetup->setFocus(Qt::OtherFocusReason);
}

void formSetup::Form_Load(const QString &startDirectory)
{
    platform::centreOnScreen(this);
    bool loaded = false;
    Reporting([&] {
        // A file list not yet pointed anywhere stands at the current directory.
        QString directory = startDirectory;
        if (directory.isEmpty())
            directory = platform::currentDirectoryIfAny();
        if (directory.isEmpty())
            platform::raise(platform::ERR_PATH_NOT_FOUND);
        driveSetup->setDrive(directory);
        dirSetup->setPath(directory);
        fileSetup->setPath(directory);
        lblSetupPath->setText(dirSetup->path());
        loaded = true;
    });
    if (!loaded)
        Silently([this] { bringListsInLine(); });
}

void formSetup::driveSetup_Change()
{
    bool moved = false;
    Reporting([&] {
        dirSetup->setPath(platform::current().CurDir(driveSetup->drive()));
        lblSetupPath->setText(dirSetup->path());
        moved = true;
    });
    if (!moved)
        Silently([this] { bringListsInLine(); });
}

void formSetup::dirSetup_Change()
{
    bool followed = false;
    Reporting([&] {
        lblSetupPath->setText(dirSetup->path());
        fileSetup->setPath(dirSetup->path());
        // Linux has one tree: opening a directory may cross onto another drive.
        driveSetup->showDrive(dirSetup->path());
        followed = true;
    });
    if (!followed)
        Silently([this] { bringListsInLine(); });
}

void formSetup::dirSetup_OpenFailed(int errorNumber)
{
    // The list stayed where it was, so the other controls still agree with it.
    ReportError(platform::PlatformError(errorNumber));
}

// After a failure the controls may stand at different directories. They meet where the directory
// list stands, or where the file list stands when it cannot follow; the drive list shows that
// directory's drive. A directory list that never got a path starts at its drive's directory.
void formSetup::bringListsInLine()
{
    if (dirSetup->path().isEmpty())
        dirSetup->setPath(platform::current().CurDir(driveSetup->drive()));
    if (fileSetup->path() != dirSetup->path()) {
        Silently([this] { fileSetup->setPath(dirSetup->path()); });
        if (fileSetup->path() != dirSetup->path() && !fileSetup->path().isEmpty())
            dirSetup->setPath(fileSetup->path());
    }
    driveSetup->showDrive(dirSetup->path());
    lblSetupPath->setText(dirSetup->path());
}

void formSetup::cmdOKSetup_Click()
{
    emit directoryChosen(lblSetupPath->text());
    accept();
}

void formSetup::cmdCancelS_Click()
{
    reject();
}

void formSetup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // As the frame's close button: the effect of Cancel, without pressing it.
        event->accept();
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
