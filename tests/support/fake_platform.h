// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scripted platform of the tests: answers message boxes from a script and records every call
// that would reach the system. It installs itself for its lifetime.

#include "platform/common_dialog.h"
#include "platform/files/directories.h"
#include "platform/platform.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class FakePlatform : public platform::Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    // Script
    std::optional<QByteArray> windowsDirectory;     // nullopt: the query fails
    std::optional<uint16_t> windowsDirectoryLength; // a length to report instead of the true one
    uint16_t freeResources = 65;
    uint16_t exitWindowsResult = 0;   // 0: the system refuses to exit
    QList<int> msgBoxAnswers;         // taken in turn; the default button when empty
    QStringList inputBoxAnswers;      // taken in turn (Cancel: ""); the preset when empty
    std::optional<QString> clipboard; // its text; nullopt: it holds no text
    int startProgramError = 0;        // an error number StartProgram throws; 0: it starts
    QStringList saveAsAnswers; // taken in turn: the path chosen, "" to cancel; cancel when empty
    QList<bool> printDialogAnswers;          // taken in turn: false cancels; OK when empty
    int printerError = 0;                    // an error number PrinterEndDoc throws; 0: it prints
    QList<int> startProgramErrors;           // taken in turn first, one a start (0: it starts)
    QStringList drives{QStringLiteral("/")}; // mount points, as Drives() reports them
    std::function<void()> whileMsgBoxShows;  // run as each box is shown, before its answer
    QString recoveryPath;                    // where recovery copies go; empty: none are kept

    // Record
    struct MsgBoxCall {
        QString text;
        int buttons;
        QString title;
        qsizetype pointerCodesBefore = 0; // how many SetMousePointer calls came before the box
    };
    struct ExitWindowsCall {
        uint32_t exitCode;
        uint16_t reserved;
    };
    struct WindowPosCall {
        QWidget *window;
        int insertAfter, x, y, cx, cy;
        uint16_t flags;
    };
    struct InputBoxCall {
        QString prompt, title, defaultAnswer;
    };
    QList<MsgBoxCall> msgBoxes;
    QList<InputBoxCall> inputBoxes;
    QList<ExitWindowsCall> exitWindowsCalls;
    QList<WindowPosCall> windowPosCalls;
    QList<uint16_t> resourceQueries;
    struct StartProgramCall {
        QString name;
        int windowMode;
        QList<int> pointerAtStart; // the pointer codes set until the program was started
    };
    QList<StartProgramCall> programsStarted;     // the attempts, failed ones included
    QList<int> pointerCodes;                     // every SetMousePointer, in order
    QList<platform::CommonDialog> saveAsDialogs; // each Save As dialog as it was opened
    int printDialogs = 0;
    QString printing;    // the document being made
    QStringList printed; // each document that reached the printer
    int endProgramCalls = 0;
    // Called at EndProgram, where the real platform leaves the event loops.
    std::function<void()> onEndProgram;
    QList<bool> shutdownHolds;               // every holdShutdown, in order
    std::function<void()> sessionEndHandler; // as the editor set it; a test runs it for a signal
    QStringList chDirCalls; // every ChDir, the failed ones too; a successful one really changes it

    uint16_t GetWindowsDirectory(char *buffer, uint16_t size) override;
    uint16_t GetFreeSystemResources(uint16_t kind) override;
    uint16_t ExitWindows(uint32_t exitCode, uint16_t reserved) override;
    void SetWindowState(QWidget *window, Qt::WindowStates state) override;
    void SetWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                      uint16_t flags) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    QString InputBox(const QString &prompt, const QString &title,
                     const QString &defaultAnswer) override;
    void ClipboardClear() override { clipboard.reset(); }
    void ClipboardSetText(const QString &text) override { clipboard = text; }
    bool ClipboardHasText() override { return clipboard.has_value(); }
    QString ClipboardGetText() override { return clipboard.value_or(QString()); }
    void SetMousePointer(int code) override;
    qint64 StartProgram(const QString &name, int windowMode) override;
    void EndProgram() override;
    void ShowSave(platform::CommonDialog &dialog) override;
    bool ShowPrinter() override;
    void PrinterPrint(const QString &text) override;
    void PrinterEndDoc() override;
    QStringList Drives() override;
    QString CurDir(const QString &drive) override;
    void ChDir(const QString &directory) override;
    QString recoveryFolder() override { return recoveryPath; }
    void holdShutdown(bool hold) override { shutdownHolds.append(hold); }
    void setSessionEndHandler(std::function<void()> keep) override
    {
        sessionEndHandler = std::move(keep);
    }

private:
    platform::DriveDirectories driveDirectories_;
};
