// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrova.h"

#include "main_window/batch_directory_watch.h"
#include "main_window/settings_file.h"
#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "platform/look/look.h"
#include "platform/platform.h"
#include "platform/twips.h"
#include "platform/controls/window_placement.h"
#include "resources/images.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <QIcon>
#include <QPixmap>
#include <QLayout>
#include <QMenuBar>

namespace {
constexpr platform::TwipsRect designedClientArea{2025, 2295, 5625, 5610};
}

formBatch::formBatch(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("formBatch"));
    setWindowTitle(QStringLiteral("Kestrova"));
    // The window manager's answer comes while the controls are made.
    platform::askForFrameEarly(this);
    setWindowIcon(QIcon(QPixmap(images::kestrova)));
    QPalette p = palette();
    p.setColor(QPalette::Window, platform::colour::lightGrey);
    p.setColor(QPalette::WindowText, platform::colour::black);
    setPalette(p);

    createControls();
    connectSystemCommands();
    connectContextHelp();
    connectPifEditor();
    connectBatchCommands();
    connect(cmdUpdate, &QAbstractButton::clicked, this, &formBatch::cmdUpdate_Click);
    connect(fileBatch, &platform::FileListBox::listed, this, [this] {
        if (countAwaited_)
            showCount();
    });
    new BatchDirectoryWatch(this);
    const QRect area = platform::toPixels(designedClientArea);
    // The designed size is the client area's: add what the menu bar takes once laid out.
    resize(area.size());
    layout()->activate();
    resize(area.width(), area.height() + (area.height() - centralWidget()->height()));
    move(area.topLeft());

    Form_Load();
    Timer1->start();
}

void formBatch::Form_Load()
{
    platform::centreOnScreen(this);
    WinDir = GetWindowsDir();
    // Start-up stays quiet: the window opens with what was set before the failing step.
    Silently([this] { RefreshBatchList(); });
}

void formBatch::RefreshBatchList()
{
    if (!settings_file::usableFolder(WinDir)) {
        // No Windows directory of our own: nothing is stored, and no file is opened in its stead.
        lblPath->setText(QString());
        platform::raise(platform::ERR_PATH_NOT_FOUND);
    }
    IniFile = settings_file::pathIn(WinDir);
    BatchPath = settings_file::readBatchPath(IniFile);
    lblPath->setText(BatchPath);
    // With no directory stored yet the list shows the Windows directory.
    fileBatch->setPath(BatchPath.isEmpty() ? WinDir : BatchPath);
    platform::current().ChDir(fileBatch->path());
    showCount();
}

void formBatch::showCount()
{
    countAwaited_ = !fileBatch->listComplete();
    lblCountFiles->setText(countAwaited_ ? QString() : countText());
}

QString formBatch::countText() const
{
    return QString::number(fileBatch->listCount()) + QStringLiteral(" Files");
}

void formBatch::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        cmdRunBatch->setFocus(Qt::OtherFocusReason);
    }
}
