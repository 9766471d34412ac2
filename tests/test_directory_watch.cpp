// SPDX-License-Identifier: GPL-3.0-or-later
// Following a directory and one file in it on disk: what the kernel tells, a directory that goes
// and comes back, the kernel's watches run out, and the directory's watch added off the caller's
// thread.

#include "platform/files/directory_watch.h"
#include "temp_files.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>

using platform::DirectoryWatch;

namespace {

// Within a poll of the directory, with room for a loaded machine.
constexpr int withinAPoll = DirectoryWatch::pollMilliseconds + 3000;

int noWatchLeft(int, const char *, std::uint32_t)
{
    errno = ENOSPC;
    return -1;
}

// A directory's watch that takes the kernel a second, as one of millions of files does.
int slowForDirectories(int fd, const char *path, std::uint32_t mask)
{
    if (mask & IN_ONLYDIR)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    return ::inotify_add_watch(fd, path, mask);
}

struct Followed {
    QTemporaryDir root;
    QString dir = root.filePath("batch");
    DirectoryWatch watch;
    QSignalSpy entries{&watch, &DirectoryWatch::entriesChanged};
    QSignalSpy file{&watch, &DirectoryWatch::fileChanged};

    Followed()
    {
        QDir().mkpath(dir);
        writeFile(dir + "/SHOWN.BAT", "REM shown\r\n");
        writeFile(dir + "/OTHER.BAT", "REM other\r\n");
        watch.follow(dir, "SHOWN.BAT");
    }
    ~Followed() { DirectoryWatch::setAddWatch(nullptr); }
    void clear()
    {
        entries.clear();
        file.clear();
    }
    // Nothing more is told over a while.
    void quiet()
    {
        QTest::qWait(300);
        QCOMPARE(entries.count(), 0);
        QCOMPARE(file.count(), 0);
    }
};

} // namespace

class TestDirectoryWatch : public QObject {
    Q_OBJECT

private slots:
    void tellsOfEntriesAndTheFile();
    void directoryGoesAndComesBack_data();
    void directoryGoesAndComesBack();
    void noWatchLeftFallsBackToLooking();
    void directoryWatchIsAddedOffTheCallersThread();
};

void TestDirectoryWatch::tellsOfEntriesAndTheFile()
{
    Followed f;
    QTRY_VERIFY(f.watch.kernelWatches());
    f.clear();

    // Another file written in place changes no entry.
    writeFile(f.dir + "/OTHER.BAT", "REM rewritten\r\n");
    f.quiet();

    writeFile(f.dir + "/NEW.BAT", "echo\r\n");
    QTRY_VERIFY(f.entries.count() > 0);
    QCOMPARE(f.file.count(), 0);
    f.clear();

    writeFile(f.dir + "/SHOWN.BAT", "REM in place\r\n");
    QTRY_VERIFY(f.file.count() > 0);
    QCOMPARE(f.entries.count(), 0);
    f.clear();

    // Replaced as an editor saves, then written in place: the new file is followed as the old was.
    writeFile(f.dir + "/SHOWN.new", "REM replaced\r\n");
    QCOMPARE(
        ::rename(QFile::encodeName(f.dir + "/SHOWN.new"), QFile::encodeName(f.dir + "/SHOWN.BAT")),
        0);
    QTRY_VERIFY(f.file.count() > 0);
    f.clear();
    QTest::qWait(100);
    f.clear();
    writeFile(f.dir + "/SHOWN.BAT", "REM in place again\r\n");
    QTRY_VERIFY(f.file.count() > 0);

    // News taken by the caller comes at once, before a listing would begin.
    f.clear();
    writeFile(f.dir + "/LATER.BAT", "echo\r\n");
    f.watch.takeNews();
    QVERIFY(f.entries.count() > 0);
}

void TestDirectoryWatch::directoryGoesAndComesBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("removed, made again") << "removed";
    QTest::newRow("renamed away and back") << "renamed";
    QTest::newRow("made unreadable and readable again") << "chmod";
}

void TestDirectoryWatch::directoryGoesAndComesBack()
{
    QFETCH(QString, how);
    Followed f;
    QTRY_VERIFY(f.watch.kernelWatches());
    QSignalSpy lost(&f.watch, &DirectoryWatch::directoryLost);
    QSignalSpy begun(&f.watch, &DirectoryWatch::kernelWatchBegun);
    f.clear();
    const QString away = f.root.filePath("away");

    if (how == "removed")
        QVERIFY(QDir(f.dir).removeRecursively());
    else if (how == "renamed")
        QVERIFY(QDir().rename(f.dir, away));
    else
        QCOMPARE(::chmod(QFile::encodeName(f.dir), 0), 0);
    QTRY_VERIFY(f.entries.count() > 0);
    // Renamed away, what happens under the old name is what counts.
    if (how == "renamed") {
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!f.watch.kernelWatches());
        f.clear();
        writeFile(away + "/MOVED.BAT", "echo\r\n");
        f.quiet();
    } else if (how == "removed") {
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!f.watch.kernelWatches());
    }
    f.clear();

    if (how == "removed")
        QVERIFY(QDir().mkpath(f.dir));
    else if (how == "renamed")
        QVERIFY(QDir().rename(away, f.dir));
    else
        QCOMPARE(::chmod(QFile::encodeName(f.dir), 0755), 0);
    QTRY_VERIFY_WITH_TIMEOUT(f.entries.count() > 0, withinAPoll);
    QTRY_VERIFY_WITH_TIMEOUT(f.watch.kernelWatches(), withinAPoll);
    QCOMPARE(begun.count(), how == "chmod" ? 0 : 1);

    // Followed by the kernel again, at once.
    f.clear();
    writeFile(f.dir + "/BACK.BAT", "echo\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(f.entries.count() > 0, 1000);
}

void TestDirectoryWatch::noWatchLeftFallsBackToLooking()
{
    DirectoryWatch::setAddWatch(noWatchLeft);
    Followed f;
    QSignalSpy begun(&f.watch, &DirectoryWatch::kernelWatchBegun);
    QTest::qWait(200);
    QVERIFY(!f.watch.kernelWatches());
    f.clear();

    writeFile(f.dir + "/NEW.BAT", "echo\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(f.entries.count() > 0, withinAPoll);
    f.clear();
    {
        QFile shown(f.dir + "/SHOWN.BAT");
        QVERIFY(shown.open(QIODevice::Append));
        shown.write("echo appended\r\n");
    }
    QTRY_VERIFY_WITH_TIMEOUT(f.file.count() > 0, withinAPoll);

    // Watches to be had again: the kernel takes over, and says so.
    DirectoryWatch::setAddWatch(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(f.watch.kernelWatches(), withinAPoll);
    QCOMPARE(begun.count(), 1);
    f.clear();
    writeFile(f.dir + "/LATER.BAT", "echo\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(f.entries.count() > 0, 1000);
}

void TestDirectoryWatch::directoryWatchIsAddedOffTheCallersThread()
{
    DirectoryWatch::setAddWatch(slowForDirectories);
    Followed f;
    QElapsedTimer clock;
    clock.start();
    const QString other = f.root.filePath("other");
    QVERIFY(QDir().mkpath(other));
    f.watch.follow(other, QString());
    f.watch.follow(f.dir, "SHOWN.BAT");
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    // The watches added for directories followed no longer are dropped; the one followed counts.
    QTRY_VERIFY_WITH_TIMEOUT(f.watch.kernelWatches(), 5000);
    f.clear();
    writeFile(f.dir + "/NEW.BAT", "echo\r\n");
    QTRY_VERIFY(f.entries.count() > 0);
    writeFile(other + "/ELSEWHERE.BAT", "echo\r\n");
    f.clear();
    f.quiet();
}

QTEST_GUILESS_MAIN(TestDirectoryWatch)
#include "test_directory_watch.moc"
