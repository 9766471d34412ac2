// SPDX-License-Identifier: GPL-3.0-or-later
// Changing the batch directory: cmdUpdate lets the user choose one in the directory chooser, stores
// it in the settings file and lists it. When a step fails, the previous directory is put back
// everywhere, the settings file included.

#include "kestrova.h"

#include "directory_dialog/newpath.h"
#include "main_window/settings_file.h"
#include "platform/platform.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <optional>

void formBatch::cmdUpdate_Click()
{
    // Nothing changes BatchPath while the modal chooser is open. Taken before it opens, the previous
    // directory is known whichever step fails.
    const QString previous = BatchPath;
    bool changed = false;
    Reporting([&] {
        {
            // The chooser's OK writes lblPath before it closes; a cancel leaves lblPath as it was.
            formSetup chooser(fileBatch->path(), this);
            connect(&chooser, &formSetup::directoryChosen, lblPath, &QLabel::setText);
            chooser.exec();
        }
        BatchPath = lblPath->text();
        if (!BatchPath.endsWith(QLatin1Char('/')))
            BatchPath += QLatin1Char('/');
        lblPath->setText(BatchPath);
        settings_file::writeBatchPath(IniFile, BatchPath);
        showBatchDirectory();
        changed = true;
    });
    if (!changed)
        restoreBatchDirectory(previous);
}

// Lists BatchPath, makes it current and shows what goes with it.
void formBatch::showBatchDirectory()
{
    lblPath->setText(BatchPath);
    fileBatch->setPath(BatchPath);
    platform::current().ChDir(fileBatch->path());
    abandonDescription();
    lblDescription->setCaption(QString());
    showCount();
}

// Every step runs even when one before it failed, so each puts back what it can; the first failure
// is reported once, after the last step. The settings file then holds the previous directory, or,
// when it could not be written, the last directory that was written to it.
void formBatch::restoreBatchDirectory(const QString &previous)
{
    std::optional<platform::PlatformError> failure;
    BatchPath = previous;
    lblPath->setText(previous);
    Noting(failure, [&] { settings_file::writeBatchPath(IniFile, previous); });
    // With no directory stored yet the list shows the Windows directory, as at start-up.
    Noting(failure, [&] { fileBatch->setPath(previous.isEmpty() ? WinDir : previous); });
    Noting(failure, [&] { platform::current().ChDir(fileBatch->path()); });
    abandonDescription();
    lblDescription->setCaption(QString());
    showCount();
    if (failure)
        ReportError(*failure);
}
