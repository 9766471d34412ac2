// SPDX-License-Identifier: GPL-3.0-or-later
#include "linux_platform.h"

#include "logind.h"
#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "printing.h"
#include "program_start.h"
#include "save_dialog.h"
#include "session_end.h"
#include "windowing_system.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

static_assert(MAX_PATH_LENGTH == PATH_MAX, "path buffers hold what the kernel accepts");

namespace {

// The configuration directory as the environment spells it, byte for byte: Qt would decode
// XDG_CONFIG_HOME through the locale and lose what is not UTF-8. A relative XDG_CONFIG_HOME is
// ignored, as the base-directory rules say.
QByteArray configDirectory()
{
    QByteArray base = qgetenv("XDG_CONFIG_HOME");
    if (!base.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (home.isEmpty()) {
            const passwd *user = ::getpwuid(::getuid());
            home = user ? QByteArray(user->pw_dir) : QByteArray();
        }
        if (!home.startsWith('/'))
            return QByteArray();
        base = home + "/.config";
    }
    return base + '/' + QCoreApplication::applicationName().toUtf8();
}

// mkdir -p on the bytes of dir.
bool makePath(const QByteArray &dir)
{
    for (qsizetype end = 1; end <= dir.size(); ++end) {
        if (end < dir.size() && dir[end] != '/')
            continue;
        const QByteArray step = dir.left(end);
        if (::mkdir(step.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

LinuxPlatform::LinuxPlatform(QString defaultTitle) : defaultTitle_(std::move(defaultTitle)) { }

LinuxPlatform::~LinuxPlatform() = default;

uint16_t LinuxPlatform::GetWindowsDirectory(char *buffer, uint16_t size)
{
    const QByteArray bytes = configDirectory();
    if (bytes.isEmpty() || bytes.contains('\0') || !makePath(bytes))
        return 0;
    if (bytes.size() + 1 > size)
        return 0;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return uint16_t(bytes.size());
}

uint16_t LinuxPlatform::GetFreeSystemResources(uint16_t)
{
    return meminfo_.availablePercent();
}

uint16_t LinuxPlatform::ExitWindows(uint32_t exitCode, uint16_t)
{
    switch (exitCode) {
    case EW_REBOOTSYSTEM:
        return logind::reboot() ? 1 : 0;
    case EW_RESTARTWINDOWS:
        return logind::terminateSession() ? 1 : 0;
    default:
        return 0;
    }
}

void LinuxPlatform::SetWindowPos(QWidget *window, int insertAfter, int, int, int, int,
                                 uint16_t flags)
{
    if (!window)
        return;
    window = window->window();
    // QWidget::setWindowFlag would hide the window; the native window takes the hint in place.
    window->winId();
    if (QWindow *native = window->windowHandle()) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
            native->setFlag(Qt::WindowStaysOnTopHint, insertAfter == HWND_TOPMOST);
    }
    if ((flags & SWP_SHOWWINDOW) && !window->isVisible())
        window->setVisible(true);
}

namespace {

constexpr char minimisedProperty[] = "kestrovaMinimisedHere";

// Whether window was last minimised through SetWindowState: a Wayland compositor never tells the
// program that a window is minimised.
bool minimisedHere(const QWidget *window)
{
    return window->property(minimisedProperty).toBool() || window->isMinimized();
}

} // namespace

void LinuxPlatform::SetWindowState(QWidget *window, Qt::WindowStates state)
{
    if (!window)
        return;
    window = window->window();
    const bool restoring = !(state & Qt::WindowMinimized) && minimisedHere(window);
    window->setProperty(minimisedProperty, bool(state & Qt::WindowMinimized));
    if (restoring && window->isVisible() && !restoresMinimisedWindows()) {
        // The desktop keeps a minimised window until the user brings it back; a window mapped
        // anew is on the screen at once.
        window->hide();
        window->setWindowState(state);
        window->show();
        return;
    }
    window->setWindowState(state);
}

int LinuxPlatform::MsgBox(const QString &text, int buttons, const QString &title)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? defaultTitle_ : title, shown,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // File names may hold '<' or '&': never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    struct Answer {
        QMessageBox::StandardButton button;
        int value;
    };
    QList<Answer> answers;
    const int set = buttons & ~MB_DEFBUTTON2;
    switch (set) {
    case MB_OKCANCEL:
        answers = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        answers = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_YESNOCANCEL:
        answers = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        answers = {{QMessageBox::Ok, IDOK}};
        break;
    }
    for (const Answer &a : answers)
        box.addButton(a.button);
    box.setDefaultButton(
        answers.at((buttons & MB_DEFBUTTON2) && answers.size() > 1 ? 1 : 0).button);
    if (set != MB_YESNO)
        box.setEscapeButton(answers.last().button);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Answer &a : answers) {
        if (a.button == clicked)
            return a.value;
    }
    // Closed some other way: the answer that changes nothing.
    return answers.last().value;
}

QString LinuxPlatform::InputBox(const QString &prompt, const QString &title,
                                const QString &defaultAnswer)
{
    QString shown = prompt;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? defaultTitle_ : title);
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(shown);
    box.setTextValue(defaultAnswer);
    // As in MsgBox: a prompt is never read as markup.
    if (auto *label = box.findChild<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

void LinuxPlatform::ClipboardClear()
{
    QGuiApplication::clipboard()->clear();
}

void LinuxPlatform::ClipboardSetText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool LinuxPlatform::ClipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

QString LinuxPlatform::ClipboardGetText()
{
    return QGuiApplication::clipboard()->text();
}

void LinuxPlatform::SetMousePointer(int code)
{
    const bool hourglass = code == POINTER_HOURGLASS;
    if (hourglass == hourglass_)
        return;
    hourglass_ = hourglass;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

qint64 LinuxPlatform::StartProgram(const QString &name, int)
{
    // Every program opens its own window normally and activated; there is no other mode to give.
    const QString currentDir = currentDirectory();
    const StartCommand command =
        startCommandFor(name, currentDir, QStandardPaths::findExecutable(QStringLiteral("dosbox")));
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    // The child starts where we are: QProcess would change to the folder by a name that may lose
    // bytes on the way.
    // DOSBox talks on its terminal; our user sees its window, not our stdout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        raise(ERR_PATH_FILE_ACCESS);
    return pid;
}

void LinuxPlatform::EndProgram()
{
    // Hiding runs no close handling; leaving every event loop lets main() return.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

void LinuxPlatform::ShowSave(CommonDialog &dialog)
{
    runSaveDialog(dialog, QApplication::activeWindow());
}

QPrinter &LinuxPlatform::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

bool LinuxPlatform::ShowPrinter()
{
    QPrintDialog box(&printer(), QApplication::activeWindow());
    return box.exec() == QDialog::Accepted;
}

void LinuxPlatform::PrinterPrint(const QString &text)
{
    document_ += text;
    document_ += QLatin1String("\r\n");
}

void LinuxPlatform::PrinterEndDoc()
{
    // Sent or not, this document is done with.
    const QString document = std::exchange(document_, QString());
    printer().setDocName(defaultTitle_);
    printText(printer(), document);
}

QStringList LinuxPlatform::Drives()
{
    // Qt already leaves out the pseudo file systems (proc, sysfs, cgroups, devices), keeping real
    // devices and tmpfs. The root holds files even where it is an overlay that Qt might skip.
    QStringList drives{QStringLiteral("/")};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !drives.contains(volume.rootPath()))
            drives.append(volume.rootPath());
    }
    std::sort(drives.begin() + 1, drives.end());
    return drives;
}

QString LinuxPlatform::CurDir(const QString &drive)
{
    return driveDirectories_.of(drive);
}

void LinuxPlatform::ChDir(const QString &directory)
{
    driveDirectories_.change(Drives(), directory);
}

QString LinuxPlatform::recoveryFolder()
{
    // The XDG base directories ignore a relative value.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/kestrova"));
}

void LinuxPlatform::holdShutdown(bool hold)
{
    if (shutdownInhibitor_)
        shutdownInhibitor_->hold(hold);
}

void LinuxPlatform::setSessionEndHandler(std::function<void()> keep)
{
    sessionEndHandler_ = std::move(keep);
}

void LinuxPlatform::watchSessionEnd()
{
    const auto keep = [this] {
        if (sessionEndHandler_)
            sessionEndHandler_();
    };
    endSignals_ = std::make_unique<EndSignals>(keep);
    shutdownInhibitor_ = std::make_unique<ShutdownInhibitor>(keep);
}

void shareOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
}

} // namespace platform
