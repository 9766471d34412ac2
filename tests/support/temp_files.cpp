// SPDX-License-Identifier: GPL-3.0-or-later
#include "temp_files.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The checks return from this function only: the caller runs on after a failure and must test
// QTest::currentTestFailed() if it depends on the file.
void writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate),
             qPrintable(path + ": " + f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    // Empty permissions leave the file's mode alone, so this can't be used to ask for a mode of 0.
    if (permissions)
        QVERIFY2(f.setPermissions(permissions), qPrintable(path));
}

void appendFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Append),
             qPrintable(path + ": " + f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker tells a missing file from an empty one, which gives an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void touch(const QString &path)
{
    QFile f(path);
    // WriteOnly alone truncates in Qt, so an existing file loses its content.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

void makeNativeDirectory(const QByteArray &native)
{
    // An existing directory fails the test too, with EEXIST.
    QVERIFY2(::mkdir(native.constData(), 0700) == 0, std::strerror(errno));
}

void writeNativeFile(const QByteArray &native, const QByteArray &bytes)
{
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    QVERIFY2(fd >= 0, std::strerror(errno));
    // Written in one call with no retry: a short write or -1 fails the size comparison below,
    // after fd is closed.
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
    QCOMPARE(qsizetype(written), bytes.size());
}
