// SPDX-License-Identifier: GPL-3.0-or-later
#include "proc_stats.h"

#include <QDir>
#include <QFile>

// Reads the process's own figures from /proc/self. procValue takes the number on the first line
// that starts with key, so "VmHWM:   1234 kB" with the key "VmHWM:" gives 1234, and
// openDescriptors counts the entries of the fd directory.
qint64 procValue(const char *file, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray all = f.readAll();
    for (const QByteArray &line : all.split('\n')) {
        if (line.startsWith(key)) {
            QByteArray v = line.mid(key.size()).trimmed();
            if (v.endsWith(" kB"))
                v.chop(3);
            bool ok = false;
            const qint64 n = v.trimmed().toLongLong(&ok);
            return ok ? n : -1;
        }
    }
    return -1;
}

int openDescriptors()
{
    // QDir::System keeps sockets and pipes in the count.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}
