// SPDX-License-Identifier: GPL-3.0-or-later
// The PIF editor command: starts the PIF editor, "pifedit.exe" in the Windows directory, and puts the
// highlighted batch file's full path on the clipboard to be pasted into it. When the editor is not
// there, the user is asked once where it is.

#include "kestrova.h"

#include "platform/errors.h"
#include "platform/platform.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <optional>

namespace {
const QString noEntryText = QStringLiteral("Select a batch file first.");
const QString promptText =
    QStringLiteral("PIF Editor not found.  Enter the path to the PIF Editor.");
const QString promptTitle = QStringLiteral("PIF Path");
const QString presetAnswer = QStringLiteral("C:\\windows\\pifedit.exe");
const QString pifEditorName = QStringLiteral("pifedit.exe");
} // namespace

void formBatch::connectPifEditor()
{
    onEvent(cmdPIF, &QPushButton::clicked, this, &formBatch::cmdPIF_Click);
    onEvent(mnuPIF, &QAction::triggered, this, &formBatch::cmdPIF_Click);
}

void formBatch::cmdPIF_Click()
{
    LaunchIndex = fileBatch->listIndex();
    LaunchPifEditor();
}

// The first attempt tries the Windows directory. Only a missing editor is worth a question; any
// other failure ends the launch quietly. The retry's failure goes to the command, which reports it.
void formBatch::LaunchPifEditor()
{
    std::optional<platform::PlatformError> failure;
    Noting(failure, [this] { startPifEditor(WinDir + pifEditorName); });
    if (!failure || failure->number() != platform::ERR_FILE_NOT_FOUND)
        return;
    startPifEditor(platform::current().InputBox(promptText, promptTitle, presetAnswer));
}

// One attempt: the entry at LaunchIndex taken afresh, the editor started, then the clipboard.
void formBatch::startPifEditor(const QString &PifEditorPath)
{
    platform::Platform &system = platform::current();
    const QString entry = fileBatch->list(LaunchIndex);
    if (entry.trimmed().isEmpty()) {
        system.MsgBox(noEntryText);
        return;
    }
    // Started by path with no arguments: what the user typed is never read by a shell.
    system.StartProgram(PifEditorPath, platform::WINDOW_NORMAL_FOCUS);
    system.ClipboardSetText(listedFile(entry));
}
