// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real backend: the Windows services as a Linux desktop provides them.

#include "meminfo.h"
#include "platform/files/directories.h"
#include "platform/platform.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QPrinter;

namespace platform {

class EndSignals;
class ShutdownInhibitor;

class LinuxPlatform : public Platform {
public:
    // defaultTitle: what a message box given no title shows.
    explicit LinuxPlatform(QString defaultTitle);
    ~LinuxPlatform() override;

    uint16_t GetWindowsDirectory(char *buffer, uint16_t size) override;
    uint16_t GetFreeSystemResources(uint16_t kind) override;
    uint16_t ExitWindows(uint32_t exitCode, uint16_t reserved) override;
    void SetWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                      uint16_t flags) override;
    void SetWindowState(QWidget *window, Qt::WindowStates state) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    QString InputBox(const QString &prompt, const QString &title,
                     const QString &defaultAnswer) override;
    void ClipboardClear() override;
    void ClipboardSetText(const QString &text) override;
    bool ClipboardHasText() override;
    QString ClipboardGetText() override;
    void SetMousePointer(int code) override;
    qint64 StartProgram(const QString &name, int windowMode) override;
    void EndProgram() override;
    void ShowSave(CommonDialog &dialog) override;
    bool ShowPrinter() override;
    void PrinterPrint(const QString &text) override;
    void PrinterEndDoc() override;
    QStringList Drives() override;
    QString CurDir(const QString &drive) override;
    void ChDir(const QString &directory) override;
    QString recoveryFolder() override;
    void holdShutdown(bool hold) override;
    void setSessionEndHandler(std::function<void()> keep) override;

    // From now on SIGTERM, SIGHUP and SIGINT, and logind's shutdown, run the session-end handler
    // before the program ends or the machine goes down.
    void watchSessionEnd();

private:
    QPrinter &printer();

    QString defaultTitle_;
    bool hourglass_ = false;
    // Made when first needed: making it asks CUPS for its printers. It keeps the choices made in
    // the Print dialog for the rest of the run.
    std::unique_ptr<QPrinter> printer_;
    QString document_;
    DriveDirectories driveDirectories_;
    Meminfo meminfo_;
    std::function<void()> sessionEndHandler_;
    std::unique_ptr<EndSignals> endSignals_;
    std::unique_ptr<ShutdownInhibitor> shutdownInhibitor_;
};

// One heap for all of the program's threads, set before any starts. They are few and allocate
// little; without this the start-up's font thread gets an arena of its own, and the font data it
// leaves behind keeps that arena's pages for the rest of the run.
void shareOneHeap();

} // namespace platform
