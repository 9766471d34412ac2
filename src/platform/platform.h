// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services the windows take from the system. One instance serves the whole program: the Linux
// backend in the product, a scripted fake in the tests. Windows never talk to the system any other way.

#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <functional>

class QWidget;

namespace platform {

struct CommonDialog;

// Button sets and answers of the message box, with the values the windows compare.
enum MsgBoxButtons : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4
};
enum MsgBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7
};
// Added to a button set: its second button is the default instead of its first.
constexpr int MB_DEFBUTTON2 = 0x100;

// Exit codes of ExitWindows.
constexpr uint32_t EW_RESTARTWINDOWS = 0x42;
constexpr uint32_t EW_REBOOTSYSTEM = 0x43;

// A buffer this size holds any path the system accepts, its 0 byte included.
constexpr uint16_t MAX_PATH_LENGTH = 4096;

// Insert-after handles and flags of SetWindowPos.
constexpr int HWND_TOPMOST = -1;
constexpr int HWND_NOTOPMOST = -2;
constexpr uint16_t SWP_NOACTIVATE = 0x10;
constexpr uint16_t SWP_SHOWWINDOW = 0x40;

// Pointer codes of the whole program.
enum PointerCode : int {
    POINTER_DEFAULT = 0,
    POINTER_HOURGLASS = 11
};

// Window mode of a started program: normal size, activated.
constexpr int WINDOW_NORMAL_FOCUS = 1;

class Platform {
public:
    virtual ~Platform() = default;

    // --- Message and input boxes ---

    // Modal message box; buttons is one of MsgBoxButtons, its first button the default unless
    // MB_DEFBUTTON2 is added; an empty
    // title shows the program's title. Escape, or closing the box, answers Cancel where there is one.
    virtual int MsgBox(const QString &text, int buttons = MB_OK,
                       const QString &title = QString()) = 0;

    // Modal input box with a prompt, a title (empty: the program's) and a preset answer. Returns the
    // answer as typed, or an empty text when the user cancels.
    virtual QString InputBox(const QString &prompt, const QString &title = QString(),
                             const QString &defaultAnswer = QString()) = 0;

    // --- Dialogs ---

    // The Save As dialog with dialog's title, filter, default extension, flags (OFN_*) and initial
    // directory, its fileName preselected. Sets fileName to the chosen file's full path, or to an
    // empty text when the user cancels; OFN_EXTENSIONDIFFERENT in flags tells whether the chosen
    // name's extension differs from the default one.
    virtual void ShowSave(CommonDialog &dialog) = 0;

    // --- Printing ---

    // The Print dialog for the printer that PrinterPrint and PrinterEndDoc use; false when the user
    // cancels it.
    virtual bool ShowPrinter() = 0;

    // Adds text and a line end to the document being made; each CR LF in text starts a new line.
    virtual void PrinterPrint(const QString &text) = 0;

    // Sends the document to the printer; the next PrinterPrint starts a new one. Throws
    // PlatformError (ERR_PRINTER) when the printer cannot be used or the document did not reach it.
    virtual void PrinterEndDoc() = 0;

    // --- Clipboard ---
    // The clipboard in its one text format, plain text.

    virtual void ClipboardClear() = 0;
    virtual void ClipboardSetText(const QString &text) = 0;
    virtual bool ClipboardHasText() = 0;
    virtual QString ClipboardGetText() = 0;

    // --- Pointer ---

    // The pointer over every window of the program: POINTER_HOURGLASS, or the default for any other
    // code. Setting the same code twice changes nothing.
    virtual void SetMousePointer(int code) = 0;

    // --- Starting programs ---

    // Starts the file name as a program in windowMode, without waiting for it; a bare name is
    // resolved against the current directory. A batch file (.bat in any letter case) runs in a DOS
    // window. Returns a task identifier. Throws PlatformError: 53 for a missing file,
    // ERR_DOS_WINDOW_MISSING when there is no DOS window to run a batch file in, ERR_NOT_A_DOS_NAME
    // when DOS could not tell the batch file by its name.
    virtual qint64 StartProgram(const QString &name, int windowMode) = 0;

    // --- Drives ---

    // The mounted file systems that hold files, by mount point, "/" first.
    virtual QStringList Drives() = 0;

    // The current directory of drive for this run: the directory ChDir last made current there, or
    // the nearest one above it that still exists; the drive's mount point until then.
    virtual QString CurDir(const QString &drive) = 0;

    // Makes directory the current directory of the process and of its drive. Throws PlatformError.
    virtual void ChDir(const QString &directory) = 0;

    // --- Ending the program ---

    // Ends the program at once: every window goes away without its close handling. Returns to the
    // caller, which should do nothing further.
    virtual void EndProgram() = 0;

    // --- Windows services ---

    // Writes the Windows directory and a 0 byte into buffer; returns its length, or 0 when the query
    // fails or the path does not fit.
    virtual uint16_t GetWindowsDirectory(char *buffer, uint16_t size) = 0;

    // Percentage (0 to 100) of free resources of the given kind.
    virtual uint16_t GetFreeSystemResources(uint16_t kind) = 0;

    // Asks the system to end the session or reboot; 0 when it refuses or cannot be asked.
    virtual uint16_t ExitWindows(uint32_t exitCode, uint16_t reserved) = 0;

    // Only the topmost layer is honoured: the window is not moved, sized or activated.
    virtual void SetWindowPos(QWidget *window, int insertAfter, int x, int y, int cx, int cy,
                              uint16_t flags) = 0;

    // --- The session ending ---
    // Unsaved text outlives the program: it is kept as a recovery copy when the program is told to
    // end (a signal) or the machine is about to shut down, and offered at the next opening.

    // Where recovery copies are kept; empty when they are not kept.
    virtual QString recoveryFolder() { return {}; }

    // While held, the system waits a little before it shuts down, so that the unsaved text can be
    // kept first. Holding twice holds once.
    virtual void holdShutdown(bool hold) { (void)hold; }

    // keep runs on the window's thread when the program is told to end or the system is about to
    // shut down, before either goes ahead; it writes what would be lost. An empty one runs nothing.
    virtual void setSessionEndHandler(std::function<void()> keep) { (void)keep; }
    // --- Window state ---

    // Minimises window, or sets it back to normal or maximised. A window set back from minimised
    // is on the screen again afterwards, also where the desktop does not let a program restore a
    // window it minimised.
    virtual void SetWindowState(QWidget *window, Qt::WindowStates state) = 0;
};

// The drive of drives that holds path: the longest mount point that path lies under, the first
// drive when it lies under none.
QString driveOf(const QStringList &drives, const QString &path);

// The program's one platform. Set once at start (or by a test) before any window is created.
Platform &current();
void install(Platform *p);

} // namespace platform
