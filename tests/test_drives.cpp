// SPDX-License-Identifier: GPL-3.0-or-later
// Drives: which drive holds a path, the current directory each drive keeps for the run, and the
// drives the Linux backend reports, a tmpfs of the test's own included while it is mounted.

#include "directory_fixture.h"
#include "tmpfs_mount.h"
#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "platform/files/directories.h"
#include "platform/linux/linux_platform.h"
#include "thrown.h"

#include <QtTest>

using platform::DriveDirectories;

// Tests drives at three levels: driveOf matches a path against a given list, DriveDirectories
// remembers one directory per drive while moving the process itself, and LinuxPlatform does the
// same over the drives it finds on the machine. For the first two a drive is just a path in the
// list, so plain temporary directories stand in for mounts. Changing directory affects the whole
// process, so init and cleanup save and restore it around each test.
class TestDrives : public QObject {
    Q_OBJECT

private slots:
    void init() { startDir_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(startDir_); }
    void driveOfPath_data();
    void driveOfPath();
    void eachDriveKeepsItsCurrentDirectory();
    void removedCurrentDirectoryFallsBackWithinItsDrive();
    void failedChangeRemembersNothing_data();
    void failedChangeRemembersNothing();
    void linuxDrivesHoldFiles();
    void linuxDrivesFollowMounts();

private:
    QString startDir_;
};

void TestDrives::driveOfPath_data()
{
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    // Drives may nest: "/media/usb/inner/x" lies below three of these, and the innermost is the
    // answer.
    const QStringList drives{"/", "/media/usb", "/media/usb/inner", "/home"};
    QTest::newRow("root") << drives << "/"
                          << "/";
    QTest::newRow("under the root") << drives << "/etc/x"
                                    << "/";
    QTest::newRow("mount point itself") << drives << "/media/usb"
                                        << "/media/usb";
    QTest::newRow("below a mount point") << drives << "/media/usb/bat"
                                         << "/media/usb";
    QTest::newRow("nested mount") << drives << "/media/usb/inner/x"
                                  << "/media/usb/inner";
    // A match has to end at a path separator, or "/media/usb2/x" would be taken for a path on
    // "/media/usb".
    QTest::newRow("name that only begins alike") << drives << "/media/usb2/x"
                                                 << "/";
    QTest::newRow("homes") << drives << "/home/"
                           << "/home";
    // The path is resolved before matching: this one becomes "/media/usb/x", although it begins
    // with "/home".
    QTest::newRow("dots") << drives << "/home/../media/usb/./x"
                          << "/media/usb";
    // When no drive holds the path, the first of the list is the answer.
    QTest::newRow("no root among the drives") << QStringList{"/a", "/b"} << "/c"
                                              << "/a";
}

void TestDrives::driveOfPath()
{
    QFETCH(QStringList, drives);
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QCOMPARE(platform::driveOf(drives, path), drive);
}

void TestDrives::eachDriveKeepsItsCurrentDirectory()
{
    QTemporaryDir tmp;
    const QString usb = tmp.filePath("usb");
    fixture::makeDir(usb + "/batch");
    fixture::makeDir(tmp.filePath("home/me"));
    const QStringList drives{"/", usb};
    DriveDirectories dirs;
    // Before any change, a drive's current directory is its own root.
    QCOMPARE(dirs.of("/"), QStringLiteral("/"));
    QCOMPARE(dirs.of(usb), usb);

    dirs.change(drives, usb + "/batch/");
    QCOMPARE(QDir::currentPath(), usb + "/batch");
    // This directory is below tmp but not below usb, so it is remembered for "/" and leaves the
    // entry of usb alone.
    dirs.change(drives, tmp.filePath("home/me"));
    QCOMPARE(QDir::currentPath(), tmp.filePath("home/me"));
    QCOMPARE(dirs.of(usb), usb + "/batch"); // kept while the process is elsewhere
    QCOMPARE(dirs.of("/"), tmp.filePath("home/me"));
    QCOMPARE(platform::currentDirectory(), tmp.filePath("home/me"));
}

void TestDrives::removedCurrentDirectoryFallsBackWithinItsDrive()
{
    QTemporaryDir tmp;
    const QString usb = tmp.filePath("usb");
    fixture::makeDir(usb + "/a/b/c");
    const QStringList drives{"/", usb};
    DriveDirectories dirs;
    dirs.change(drives, usb + "/a/b/c");
    // Steps out before the removal, so the process does not stand in a deleted directory and the
    // answer has to come from what was remembered.
    QDir::setCurrent(startDir_);
    QVERIFY(QDir(usb + "/a/b").removeRecursively());
    // The remembered "a/b/c" is gone and so is "a/b", which leaves "a" as the nearest parent that
    // still exists.
    QCOMPARE(dirs.of(usb), usb + "/a");
    // The fallback ends at the drive's root: tmp still exists above usb, but it is not on that
    // drive.
    QVERIFY(QDir(usb).removeRecursively());
    QCOMPARE(dirs.of(usb), usb); // the drive itself went away: its mount point, which fails to list
}

void TestDrives::failedChangeRemembersNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "usb/missing" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("a file") << "usb/a-file" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("no search permission") << "usb/closed" << int(platform::ERR_PERMISSION_DENIED);
}

void TestDrives::failedChangeRemembersNothing()
{
    QFETCH(QString, target);
    QFETCH(int, error);
    QTemporaryDir tmp;
    // QTemporaryDir gives access to its owner alone. Opening it lets another user reach usb, so
    // that only the closed directory ends in a permission error.
    fixture::setMode(tmp.path(), 0755);
    const QString usb = tmp.filePath("usb");
    fixture::makeDir(usb + "/closed");
    fixture::makeDir(usb + "/open");
    touch(usb + "/a-file");
    fixture::setMode(usb + "/closed", 0744); // others may read, not enter
    const QStringList drives{"/", usb};
    DriveDirectories dirs;
    dirs.change(drives, usb + "/open");
    // Root may enter a directory without search permission, so the "closed" row needs an ordinary
    // user. The directories, modes and first change come before this, while the test still has its
    // full rights.
    fixture::Unprivileged asUser;
    QCOMPARE(errorOf([&] { dirs.change(drives, tmp.filePath(target)); }), error);
    // A failed change has to leave both the process and the remembered directory at "open".
    QCOMPARE(QDir::currentPath(), usb + "/open");
    QCOMPARE(dirs.of(usb), usb + "/open");
}

void TestDrives::linuxDrivesHoldFiles()
{
    platform::LinuxPlatform backend(QStringLiteral("KESTROVA"));
    const QStringList drives = backend.Drives();
    // An empty list ends the test here, which keeps first() and begin() + 1 below valid.
    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.first(), QStringLiteral("/"));
    QCOMPARE(drives.count("/"), 1);
    for (const QString &drive : drives) {
        // Refuses each of these paths and what lies below it: "/dev/shm" would fail, while a drive
        // named "/devel" would pass because of the added slash.
        for (const char *pseudo : {"/proc", "/sys", "/dev"})
            QVERIFY2(drive != pseudo && !drive.startsWith(QString(pseudo) + "/"),
                     qPrintable(drive));
    }
    QVERIFY(std::is_sorted(drives.begin() + 1, drives.end()));
}

void TestDrives::linuxDrivesFollowMounts()
{
    QTemporaryDir tmp;
    const QString at = tmp.filePath("stick");
    TmpfsMount stick(at);
    // Mounting needs rights that many machines do not give a test, so a refusal skips the test and
    // reports the reason.
    if (!stick.mounted())
        QSKIP(qPrintable(stick.why()));
    platform::LinuxPlatform backend(QStringLiteral("KESTROVA"));
    QVERIFY2(backend.Drives().contains(at), qPrintable(backend.Drives().join(' ')));

    // Each drive keeps its own current directory; the stick's starts at its root.
    fixture::makeDir(at + "/batch");
    fixture::makeDir(tmp.filePath("here"));
    QCOMPARE(backend.CurDir(at), at);
    backend.ChDir(at + "/batch");
    // Remembers a directory for "/" and also takes the process off the stick: a filesystem that
    // holds a process's current directory is busy and would refuse a plain unmount.
    backend.ChDir(tmp.filePath("here"));
    QCOMPARE(backend.CurDir(at), at + "/batch");
    QCOMPARE(backend.CurDir("/"), tmp.filePath("here"));

    stick.unmount();
    // The same backend object listed the stick before, so the drives have to be looked up again on
    // each call.
    QVERIFY(!backend.Drives().contains(at));
}

QTEST_MAIN(TestDrives)
#include "test_drives.moc"
