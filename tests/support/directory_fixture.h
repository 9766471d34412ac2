// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of the directory chooser and of changing the batch directory share: an installation
// in a temporary tree, the chooser driven while it is open, and file-system checks made as a user
// without privileges even when the tests run as root.

#include "directory_dialog/newpath.h"
#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "shared/forms.h"
#include "reset_globals.h"
#include "temp_dir.h"
#include "settings_record.h"
#include "installation.h"
#include "list_entries.h"

#include <QtTest>

#include <functional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

inline void makeDir(const QString &path)
{
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

// A Windows directory and a batch directory in one temporary tree that any user may enter and
// write to, so that checks made without privileges fail only where a test wants them to.
struct Installation : BasicInstallation<> {
    Installation()
    {
        for (const QString &dir : {root.path(), root.filePath("config"), winDir, batchDir})
            ::chmod(QFile::encodeName(dir).constData(), 0777);
    }
    void store(const QByteArray &bytes)
    {
        writeFile(ini, bytes);
        ::chmod(QFile::encodeName(ini).constData(), 0666);
    }
    // The record alone, without the NULs that pad it to its 128 bytes.
    void storeBatchDir(const QString &dir) { store(settingsRecord(QFile::encodeName(dir), false)); }
    // The record's directory as the program reads it back.
    QByteArray storedDirectory() const
    {
        const QByteArray bytes = stored();
        if (bytes.size() < 2)
            return QByteArray("<no record>");
        const int n = uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8);
        return bytes.mid(2, n);
    }
};

// File-system checks of this thread as user and group "nobody" for the object's lifetime: a
// directory's permission bits then count, as they do for an ordinary user, even under root.
class Unprivileged {
public:
    Unprivileged()
    {
        if (::geteuid() == 0) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    ~Unprivileged()
    {
        if (::geteuid() == 0) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;
};

inline void setMode(const QString &path, mode_t mode)
{
    QVERIFY2(::chmod(QFile::encodeName(path).constData(), mode) == 0, qPrintable(path));
}

// Runs act on the directory chooser as soon as it is open, from inside its modal loop. act is to
// end it; should it not, the chooser is cancelled so that the test goes on and fails.
inline void whenChooserOpens(std::function<void(formSetup &)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (!forms::formSetup || !forms::formSetup->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<formSetup> chooser = forms::formSetup;
        act(*chooser);
        if (chooser && chooser->isVisible()) {
            QTest::qFail("the chooser was left open", __FILE__, __LINE__);
            chooser->reject();
        }
    });
    poll->start();
}

// The directory's path in the list's form: no trailing "/" except at the root.
inline QString listed(const QString &dir)
{
    return QDir::cleanPath(dir);
}

} // namespace fixture
