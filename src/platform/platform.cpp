// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform.h"

#include <QDir>
#include <QtGlobal>

namespace platform {

namespace {
// Keeps the pointer to the program's platform, which install sets without taking ownership and
// current hands out, and picks the drive for a path.
Platform *installed = nullptr;
}

Platform &current()
{
    // Checked only in builds with assertions enabled.
    Q_ASSERT_X(installed, "platform::current", "no platform installed");
    return *installed;
}

void install(Platform *p)
{
    installed = p;
}

QString driveOf(const QStringList &drives, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    QString best;
    qsizetype bestLength = -1;
    for (const QString &drive : drives) {
        const QString mount = QDir::cleanPath(drive);
        // By whole names: /media/usb holds /media/usb/x, not /media/usb2.
        const bool holds = clean == mount || mount == QLatin1String("/")
                           || clean.startsWith(mount + QLatin1Char('/'));
        // A longer mount wins: /home beats / for /home/a.
        if (holds && mount.size() > bestLength)
            best = drive, bestLength = mount.size();
    }
    // value(0) yields an empty string for an empty list.
    return bestLength < 0 ? drives.value(0) : best;
}

} // namespace platform
