#pragma once
// The scripted platform of the tests: answers message boxes from a script and records every call
// that would reach the system. It installs itself for its lifetime.

#include "platform/files/directories.h"
#include "platform/platform.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class FakePlatform : public platform::Platform {
public:
    FakePlatform();
    ~FakePlatform() override;

    // Script
    std::optional<QByteArray> windowsDirectory; // nullopt: the query fails
    std::optional<uint16_t> windowsDirectoryLength; // a length to report instead of the true one
    uint16_t freeResources = 65;
    uint16_t exitWindowsResult = 0;             // 0: the system refuses to exit
    QList<int> msgBoxAnswers;                   // taken in turn; the default button when empty
    QStringList drives{QStringLiteral("/")};    // mount points, as Drives() reports them
    std::function<void()> whileMsgBoxShows;     // run as each box is shown, before its answer

    // Record
    struct MsgBoxCall {
        QString text;
        int buttons;
        QString title;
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
    QList<MsgBoxCall> msgBoxes;
    QList<ExitWindowsCall> exitWindowsCalls;
    QList<WindowPosCall> windowPosCalls;
    QList<uint16_t> resourceQueries;
    QStringList chDirCalls; // every ChDir, the failed ones too; a successful one really changes it

    uint16_t GetWindowsDirectory(char *buffer, uint16_t size) override;
    uint16_t GetFreeSystemResources(uint16_t kind) override;
    uint16_t ExitWindows(uint32_t exitCode, uint16_t reserved) override;
    void SetWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                      uint16_t flags) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    QStringList Drives() override;
    QString CurDir(const QString &drive) override;
    void ChDir(const QString &directory) override;

private:
    platform::DriveDirectories driveDirectories_;
};
