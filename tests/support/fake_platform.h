#pragma once
// The scripted platform of the tests: answers message boxes from a script and records every call
// that would reach the system. It installs itself for its lifetime.

#include "platform/platform.h"

#include <QByteArray>
#include <QList>
#include <QString>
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
    int startProgramError = 0;                  // an error number StartProgram throws; 0: it starts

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
    QList<MsgBoxCall> msgBoxes;
    QList<ExitWindowsCall> exitWindowsCalls;
    QList<WindowPosCall> windowPosCalls;
    QList<uint16_t> resourceQueries;
    struct StartProgramCall {
        QString name;
        int windowMode;
        QList<int> pointerAtStart; // the pointer codes set until the program was started
    };
    QList<StartProgramCall> programsStarted;   // the attempts, failed ones included
    QList<int> pointerCodes;                   // every SetMousePointer, in order
    int endProgramCalls = 0;                    // the real platform would leave every event loop

    uint16_t GetWindowsDirectory(char *buffer, uint16_t size) override;
    uint16_t GetFreeSystemResources(uint16_t kind) override;
    uint16_t ExitWindows(uint32_t exitCode, uint16_t reserved) override;
    void SetWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                      uint16_t flags) override;
    int MsgBox(const QString &text, int buttons, const QString &title) override;
    void SetMousePointer(int code) override;
    qint64 StartProgram(const QString &name, int windowMode) override;
    void EndProgram() override;
};
