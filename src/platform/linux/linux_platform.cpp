#include "linux_platform.h"

#include "logind.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace platform {

uint16_t LinuxPlatform::GetWindowsDirectory(char *buffer, uint16_t size)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return 0;
    const QByteArray bytes = QFile::encodeName(dir);
    if (bytes.size() + 1 > size)
        return 0;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return uint16_t(bytes.size());
}

uint16_t availableMemoryPercent(const QByteArray &meminfo)
{
    auto field = [&](const QByteArray &name) -> qint64 {
        for (const QByteArray &line : meminfo.split('\n')) {
            if (line.startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    };
    const qint64 total = field("MemTotal");
    const qint64 available = field("MemAvailable");
    if (total <= 0 || available < 0)
        return 0;
    return uint16_t(qMin<qint64>(100, available * 100 / total));
}

uint16_t LinuxPlatform::GetFreeSystemResources(uint16_t)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    return availableMemoryPercent(meminfo.readAll());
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

void LinuxPlatform::SetWindowPos(QWidget *window, int insertAfter, int, int, int, int, uint16_t flags)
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
    switch (buttons) {
    case MB_OKCANCEL:
        answers = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        answers = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    default:
        answers = {{QMessageBox::Ok, IDOK}};
        break;
    }
    for (const Answer &a : answers)
        box.addButton(a.button);
    box.setDefaultButton(answers.first().button);
    if (buttons != MB_YESNO)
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

bool displayAvailable(QString *why)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    if (why)
        *why = QStringLiteral("kestrova: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                              "start it from a graphical session.");
    return false;
}

} // namespace platform
