// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another program writing a file the program has open: a second process, as a shell or another
// editor would write it.

#include <QProcess>
#include <QtTest>

// Makes the file at path hold bytes, from a shell of its own: "in place" (truncated and written,
// the same file), "rename" (a new file renamed over it, as most editors save), or "times put back"
// (in place, then its times set back as `cp -p` or `touch -r` would, which only its bytes tell).
inline void secondProcessWrites(const QString &path, const QByteArray &bytes, const QString &how)
{
    const QString script =
        how == "rename" ? QStringLiteral("printf '%s' \"$2\" > \"$1.new\" && mv \"$1.new\" \"$1\"")
        : how == "in place"
            ? QStringLiteral("printf '%s' \"$2\" > \"$1\"")
            : QStringLiteral("cp -p \"$1\" \"$1.ref\" && printf '%s' \"$2\" > \"$1\" && "
                             "touch -r \"$1.ref\" \"$1\" && rm \"$1.ref\"");
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"), path,
                                         QString::fromLatin1(bytes)});
    QVERIFY(sh.waitForFinished(10000));
    QCOMPARE(sh.exitCode(), 0);
}
