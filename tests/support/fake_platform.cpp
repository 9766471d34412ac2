// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_platform.h"

#include "platform/errors.h"

#include <QWidget>

#include <cstring>
#include <utility>

// Stands in for the system in tests: the constructor passes the object to platform::install, and
// the destructor clears it again. Queries return preset values, and dialogs take their answers
// from the front of lists, with a default once a list is empty. Calls are logged in public
// members, so a test fills the script before acting and reads the record afterwards.
FakePlatform::FakePlatform()
{
    platform::install(this);
}

// Installs null, not whatever was installed earlier, so the lifetimes of two fakes must not
// overlap.
FakePlatform::~FakePlatform()
{
    platform::install(nullptr);
}

uint16_t FakePlatform::GetWindowsDirectory(char *buffer, uint16_t size)
{
    // The extra byte is for the closing NUL: a 10-byte path needs a size of at least 11. On 0 the
    // buffer is left untouched.
    if (!windowsDirectory || windowsDirectory->size() + 1 > size)
        return 0;
    std::memcpy(buffer, windowsDirectory->constData(), size_t(windowsDirectory->size()));
    buffer[windowsDirectory->size()] = '\0';
    // An override changes only the reported length; the buffer still holds the whole true path.
    return windowsDirectoryLength.value_or(uint16_t(windowsDirectory->size()));
}

uint16_t FakePlatform::GetFreeSystemResources(uint16_t kind)
{
    resourceQueries.append(kind);
    return freeResources;
}

uint16_t FakePlatform::ExitWindows(uint32_t exitCode, uint16_t reserved)
{
    exitWindowsCalls.append({exitCode, reserved});
    return exitWindowsResult;
}

void FakePlatform::SetWindowState(QWidget *window, Qt::WindowStates state)
{
    window->setWindowState(state);
}

void FakePlatform::SetWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                                uint16_t flags)
{
    windowPosCalls.append({window, insertAfter, x, y, cx, cy, flags});
}

int FakePlatform::MsgBox(const QString &text, int buttons, const QString &title)
{
    msgBoxes.append({text, buttons, title, pointerCodes.size()});
    // Runs after the box is recorded and before its answer is chosen, so the callback can inspect
    // this box and still script its answer.
    if (whileMsgBoxShows)
        whileMsgBoxShows();
    if (!msgBoxAnswers.isEmpty())
        return msgBoxAnswers.takeFirst();
    // The second-button flag is masked off so that the button set can be compared alone. MB_YESNO
    // with the flag gives IDNO, without it IDYES.
    const int set = buttons & ~platform::MB_DEFBUTTON2;
    const bool yesFirst = set == platform::MB_YESNO || set == platform::MB_YESNOCANCEL;
    if (buttons & platform::MB_DEFBUTTON2)
        return yesFirst                       ? platform::IDNO
               : set == platform::MB_OKCANCEL ? platform::IDCANCEL
                                              : platform::IDOK;
    return yesFirst ? platform::IDYES : platform::IDOK;
}

QString FakePlatform::InputBox(const QString &prompt, const QString &title,
                               const QString &defaultAnswer)
{
    inputBoxes.append({prompt, title, defaultAnswer});
    if (inputBoxAnswers.isEmpty())
        return defaultAnswer;
    return inputBoxAnswers.takeFirst();
}

void FakePlatform::SetMousePointer(int code)
{
    pointerCodes.append(code);
}

qint64 FakePlatform::StartProgram(const QString &name, int windowMode)
{
    programsStarted.append({name, windowMode, pointerCodes});
    // A queued 0 lets this one start succeed even when startProgramError is set.
    const int error =
        startProgramErrors.isEmpty() ? startProgramError : startProgramErrors.takeFirst();
    if (error)
        platform::raise(error);
    // Failed attempts are recorded too and use up a number: a failure followed by a success
    // returns 1002.
    return 1000 + programsStarted.size();
}

void FakePlatform::EndProgram()
{
    ++endProgramCalls;
}

QStringList FakePlatform::Drives()
{
    return drives;
}

QString FakePlatform::CurDir(const QString &drive)
{
    return driveDirectories_.of(drive);
}

void FakePlatform::ChDir(const QString &directory)
{
    chDirCalls.append(directory);
    driveDirectories_.change(drives, directory);
}

void FakePlatform::ShowSave(platform::CommonDialog &dialog)
{
    // Copied before fileName is overwritten, so the record keeps the name proposed.
    saveAsDialogs.append(dialog);
    dialog.fileName = saveAsAnswers.isEmpty() ? QString() : saveAsAnswers.takeFirst();
}

bool FakePlatform::ShowPrinter()
{
    ++printDialogs;
    return printDialogAnswers.isEmpty() || printDialogAnswers.takeFirst();
}

void FakePlatform::PrinterPrint(const QString &text)
{
    printing += text + QStringLiteral("\r\n");
}

void FakePlatform::PrinterEndDoc()
{
    // Emptied before the error is raised, so a failed document does not run into the next one.
    const QString document = std::exchange(printing, QString());
    if (printerError)
        platform::raise(printerError);
    printed.append(document);
}
