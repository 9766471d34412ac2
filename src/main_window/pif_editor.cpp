// SPDX-License-Identifier: GPL-3.0-or-later
// The PIF editor command: starts the PIF editor, "pifedit.exe" in the Windows directory, and puts the
// highlighted batch file's full path on the clipboard to be pasted into it. When the editor is not
// there, the user is asked once where it is.

#include "kestrova.h"

#include "platform/errors.h"
#include "platform/platform.h"
#include "shared/globals.h"
#include "shared/handlers.h"

namespace {
const QString noEntryText = QStringLiteral("Select a batch file first.");
const QString promptText = QStringLiteral("PIF Editor not found.  Enter the path to the PIF Editor.");
const QString promptTitle = QStringLiteral("PIF Path");
const QString presetAnswer = QStringLiteral("C:\\windows\\pifedit.exe");
const QString pifEditorName = QStringLiteral("pifedit.exe");
} // namespace

void formBatch::ConnectPifEditor()
{
    onEvent(cmdPIF, &QPushButton::clicked, this, &formBatch::cmdPIF_Click);
    onEvent(mnuPIF, &QAction::triggered, this, &formBatch::cmdPIF_Click);
}

void formBatch::cmdPIF_Click()
{
    LaunchIndex = fileBatch->listIndex();
    LaunchPifEditor();
}

void formBatch::LaunchPifEditor()
{
    platform::Platform &system = platform::current();
    QString PifEditorPath;
    for (int attempt = 1;; ++attempt) {
        const QString entry = fileBatch->list(LaunchIndex);
        if (entry.trimmed().isEmpty()) {
            system.MsgBox(noEntryText);
            return;
        }
        if (attempt == 1)
            PifEditorPath = WinDir + pifEditorName;
        try {
            // Started by path with no arguments: what the user typed is never read by a shell.
            system.StartProgram(PifEditorPath, platform::WINDOW_NORMAL_FOCUS);
            system.ClipboardSetText(ListedFile(entry));
            return;
        } catch (const platform::PlatformError &failure) {
            if (attempt > 1)
                throw;
            // Only a missing editor is worth a question; anything else ends the launch quietly.
            if (failure.number() != platform::ERR_FILE_NOT_FOUND)
                return;
            PifEditorPath = system.InputBox(promptText, promptTitle, presetAnswer);
        }
    }
}
