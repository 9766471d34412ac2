// SPDX-License-Identifier: GPL-3.0-or-later
// RecordFile against real files in a temporary directory.

#include "platform/errors.h"
#include "platform/files/record_file.h"
#include "proc_stats.h"
#include "temp_files.h"
#include "thrown.h"
#include "tmpfs_mount.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

// Exercises RecordFile on real files, checking both the bytes left on disk and the error number
// that each misuse or system failure raises. Qt Test runs the private slots in order on one
// object, so the tests share a temporary directory, and each uses file names of its own so that
// none depends on what another left behind. Expected errors are caught through thrownNumber, which
// gives the number thrown, or -1 when nothing is thrown. Inner blocks end a RecordFile's life
// before the file is read back independently.
class TestRecordFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createsMissingFile();
    void readOfEmptyFile();
    void roundTrip();
    void writeLeavesFollowingBytes();
    void openNeverTruncates();
    void writePastEnd();
    void emptyWriteWritesNothing();
    void recordTooLongIs59();
    void badRecordNumberIs63();
    void badRecordLengthIs59();
    void recordMissingDirectoryIs76();
    void recordDirectoryIs75();
    void recordReadOnlyIs70();
    void recordWriteErrorIsDiskFull();
    void deviceOrPipeIsNeverOpened_data();
    void deviceOrPipeIsNeverOpened();
    void lockedFileIsReadWhenAsked();
    void recordReadErrorIs57();
    void closeTwiceAndUseAfterClose();
    void destructorCloses();

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Lives as long as the test object and removes its contents when destroyed, so files need no
    // cleanup in the tests.
    QTemporaryDir dir_;
};

void TestRecordFile::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the remaining tests, so none runs with a path
    // in a directory that was never made.
    QVERIFY(dir_.isValid());
}

void TestRecordFile::createsMissingFile()
{
    const QString p = path(QStringLiteral("created.dat"));
    QVERIFY(!QFile::exists(p));
    {
        RecordFile f(p, 16);
        QCOMPARE(f.recordLength(), 16);
        QCOMPARE(f.size(), qint64(0));
        f.close();
    }
    QVERIFY(QFile::exists(p));
    // Opening and closing is enough to create the file, and no record is reserved in it.
    QCOMPARE(QFileInfo(p).size(), qint64(0));
}

void TestRecordFile::readOfEmptyFile()
{
    const QString p = path(QStringLiteral("empty.dat"));
    writeFile(p, QByteArray());
    RecordFile f(p, 10);
    QCOMPARE(f.size(), qint64(0));
    QVERIFY(f.readRecord(1).isEmpty());
    QVERIFY(f.readRecord(1000).isEmpty());
    QCOMPARE(f.size(), qint64(0));
}

void TestRecordFile::roundTrip()
{
    const QString p = path(QStringLiteral("roundtrip.dat"));
    {
        RecordFile f(p, 8);
        f.writeRecord(1, "AAAAAAAA");
        f.writeRecord(2, "BBBBBBBB");
        // The explicit length keeps the embedded NUL, at which a plain string literal would end.
        // Record 3 starts at byte (3 - 1) * 8 = 16, so its four bytes make the size 20: a short
        // last record is not padded.
        f.writeRecord(3, QByteArray("C\0C\xff", 4));
        QCOMPARE(f.size(), qint64(20));
        QCOMPARE(f.readRecord(1), QByteArray("AAAAAAAA"));
        QCOMPARE(f.readRecord(2), QByteArray("BBBBBBBB"));
        // The file ends within record 3, and before record 4.
        QCOMPARE(f.readRecord(3), QByteArray("C\0C\xff", 4));
        // Record 4 would start at byte 24, past the end at 20, and that gives an empty result
        // rather than an error.
        QVERIFY(f.readRecord(4).isEmpty());
        // Overwrites bytes 8 to 15 in the middle of the file; the comparison after closing shows
        // that both neighbours kept their contents.
        f.writeRecord(2, "bbbbbbbb");
        QCOMPARE(f.readRecord(2), QByteArray("bbbbbbbb"));
        f.close();
    }
    QCOMPARE(readFile(p), QByteArray("AAAAAAAAbbbbbbbbC\0C\xff", 20));
    RecordFile again(p, 8);
    QCOMPARE(again.size(), qint64(20));
    QCOMPARE(again.readRecord(1), QByteArray("AAAAAAAA"));
}

void TestRecordFile::writeLeavesFollowingBytes()
{
    const QString p = path(QStringLiteral("partial.dat"));
    const QByteArray original("0123456789ABCDEFGHIJKLMNOPQRSTUV");
    writeFile(p, original);
    {
        RecordFile f(p, 8);
        f.writeRecord(1, "xy");
        f.writeRecord(3, "Z");
        QCOMPARE(f.size(), qint64(original.size()));
        // The two bytes written replace "01" only; the rest of the record keeps its old contents
        // instead of being filled with blanks or zeros.
        QCOMPARE(f.readRecord(1), QByteArray("xy234567"));
        f.close();
    }
    QByteArray expected = original;
    expected.replace(0, 2, "xy");
    // Record 3 starts at byte (3 - 1) * 8 = 16, where the original has 'G'.
    expected[16] = 'Z';
    QCOMPARE(readFile(p), expected);
}

void TestRecordFile::openNeverTruncates()
{
    const QString p = path(QStringLiteral("keep.dat"));
    const QByteArray original("existing contents, not a whole record");
    writeFile(p, original);
    {
        RecordFile f(p, 128);
        QCOMPARE(f.size(), qint64(original.size()));
        // The file is shorter than one 128-byte record, so the read returns just the bytes there
        // are.
        QCOMPARE(f.readRecord(1), original);
    }
    QCOMPARE(readFile(p), original);
}

void TestRecordFile::writePastEnd()
{
    const QString p = path(QStringLiteral("gap.dat"));
    {
        RecordFile f(p, 4);
        // Starts at byte 8 of an empty file and adds two bytes, giving size 10; bytes 0 to 7 are a
        // gap that reads as zeros.
        f.writeRecord(3, "ab");
        QCOMPARE(f.size(), qint64(10));
        QCOMPARE(f.readRecord(1), QByteArray(4, '\0'));
        QCOMPARE(f.readRecord(3), QByteArray("ab"));
    }
    QCOMPARE(readFile(p), QByteArray("\0\0\0\0\0\0\0\0ab", 10));
}

void TestRecordFile::emptyWriteWritesNothing()
{
    const QString p = path(QStringLiteral("nothing.dat"));
    RecordFile f(p, 4);
    f.writeRecord(5, QByteArray());
    // Record 5 would start at byte 16, yet an empty write does not extend the file to that
    // position.
    QCOMPARE(f.size(), qint64(0));
}

void TestRecordFile::recordTooLongIs59()
{
    const QString p = path(QStringLiteral("toolong.dat"));
    writeFile(p, "12345678");
    RecordFile f(p, 4);
    QCOMPARE(thrownNumber([&] { f.writeRecord(1, "ABCDE"); }), 59);
    // The rejected write must have stored nothing, neither a shortened "ABCD" here nor an "E"
    // spilled into record 2.
    QCOMPARE(f.readRecord(1), QByteArray("1234"));
    QCOMPARE(f.readRecord(2), QByteArray("5678"));
    f.writeRecord(1, "ABCD"); // exactly a record is fine
    QCOMPARE(f.readRecord(2), QByteArray("5678"));
}

void TestRecordFile::badRecordNumberIs63()
{
    RecordFile f(path(QStringLiteral("number.dat")), 4);
    QCOMPARE(thrownNumber([&] { f.writeRecord(0, "a"); }), 63);
    QCOMPARE(thrownNumber([&] { f.writeRecord(-1, "a"); }), 63);
    QCOMPARE(thrownNumber([&] { f.readRecord(0); }), 63);
    QCOMPARE(thrownNumber([&] { f.readRecord(-5); }), 63);
    // Record numbers start at 1, and the refused writes left the file empty.
    QCOMPARE(f.size(), qint64(0));
}

void TestRecordFile::badRecordLengthIs59()
{
    const QString p = path(QStringLiteral("length.dat"));
    QCOMPARE(thrownNumber([&] { RecordFile f(p, 0); }), 59);
    QCOMPARE(thrownNumber([&] { RecordFile f(p, -3); }), 59);
}

void TestRecordFile::recordMissingDirectoryIs76()
{
    const QString p = path(QStringLiteral("no-such-dir/data.dat"));
    QCOMPARE(thrownNumber([&] { RecordFile f(p, 8); }), 76);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("no-such-dir"))));
}

void TestRecordFile::recordDirectoryIs75()
{
    const QString d = path(QStringLiteral("record-dir"));
    QVERIFY(QDir().mkpath(d));
    QCOMPARE(thrownNumber([&] { RecordFile f(d, 8); }), 75);
}

void TestRecordFile::recordReadOnlyIs70()
{
    const QString p = path(QStringLiteral("readonly.dat"));
    writeFile(p, "locked");
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner));
    int n = 0;
    // Permission bits do not stop a process with root's capabilities, so the open is tried without
    // them. The number is carried out in n, whose starting 0 cannot pass for the expected 70.
    QVERIFY(runWithoutCapabilities([&] { n = thrownNumber([&] { RecordFile f(p, 8); }); }));
    QCOMPARE(n, 70);
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readFile(p), QByteArray("locked"));
}

void TestRecordFile::recordWriteErrorIsDiskFull()
{
    TmpfsMount disk(path(QStringLiteral("small-disk")), 64 * 1024);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.why()));
    // Opened while the disk still has room, so that the failure comes from the write and not from
    // creating the file.
    RecordFile f(path(QStringLiteral("small-disk/settings.dat")), 4096);
    // The rest of the disk taken by another file.
    {
        QFile filler(path(QStringLiteral("small-disk/filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush matters: QFile buffers writes, so write alone could report success after the
        // disk has filled up.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    // Bytes 28672 to 32767 lie within the disk's 64 KiB, so it is the lack of free space that
    // makes this fail, not the offset.
    QCOMPARE(thrownNumber([&] { f.writeRecord(8, QByteArray(4096, 'r')); }), 61);
}

void TestRecordFile::deviceOrPipeIsNeverOpened_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("device") << "device";
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("folder") << "folder";
}

void TestRecordFile::deviceOrPipeIsNeverOpened()
{
    // /dev/full would swallow every read; a FIFO would wait for a writer for good.
    QFETCH(QString, what);
    QString p = QStringLiteral("/dev/full");
    if (what == "FIFO") {
        p = path(QStringLiteral("settings.fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    } else if (what == "folder") {
        p = path(QStringLiteral("settings.folder"));
        QVERIFY(QDir().mkdir(p));
    }
    // The access that may fall back to reading must refuse these paths just as the plain one does.
    for (auto access : {RecordFile::Access::ReadWrite, RecordFile::Access::ReadWriteOrRead})
        QCOMPARE(thrownNumber([&] { RecordFile f(p, 4, access); }), 75);
}

void TestRecordFile::lockedFileIsReadWhenAsked()
{
    const QString p = path(QStringLiteral("locked.dat"));
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abcdefgh");
    f.close();
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner));
    QByteArray read;
    int plain = -1, reading = -1, writing = -1;
    QVERIFY(runWithoutCapabilities([&] {
        plain = thrownNumber([&] { RecordFile r(p, 4); });
        reading = thrownNumber([&] {
            RecordFile r(p, 4, RecordFile::Access::ReadWriteOrRead);
            // Record 2 covers bytes 4 to 7, "efgh", which shows that positions are still honoured
            // when the file could only be opened for reading.
            read = r.readRecord(2);
            writing = thrownNumber([&] { r.writeRecord(1, "wxyz"); });
        });
    }));
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(plain, 70);
    QCOMPARE(reading, -1);
    QCOMPARE(read, QByteArray("efgh"));
    // Any error number will do here; -1 would mean that the write appeared to succeed.
    QVERIFY(writing > 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("abcdefgh"));
}

void TestRecordFile::recordReadErrorIs57()
{
    // Reading /proc/self/mem at offset 0 (unmapped memory) fails with EIO.
    const int fd = ::open("/proc/self/mem", O_RDWR | O_CLOEXEC);
    // RecordFile asks for write access too, so the same kind of open is tried first; where it is
    // refused, the read could never be reached.
    if (fd < 0)
        QSKIP("/proc/self/mem cannot be opened for writing here");
    ::close(fd);
    RecordFile f(QStringLiteral("/proc/self/mem"), 16);
    QCOMPARE(thrownNumber([&] { f.readRecord(1); }), 57);
}

void TestRecordFile::closeTwiceAndUseAfterClose()
{
    RecordFile f(path(QStringLiteral("closed.dat")), 4);
    f.writeRecord(1, "abcd");
    f.close();
    f.close(); // a second close does nothing
    QCOMPARE(thrownNumber([&] { f.size(); }), 52);
    QCOMPARE(thrownNumber([&] { f.readRecord(1); }), 52);
    QCOMPARE(thrownNumber([&] { f.writeRecord(1, "x"); }), 52);
    // The write refused after closing left the file as it was.
    QCOMPARE(readFile(path(QStringLiteral("closed.dat"))), QByteArray("abcd"));
}

void TestRecordFile::destructorCloses()
{
    // The process already holds other descriptors, so the counts are compared with this starting
    // value rather than with fixed numbers.
    const int before = openDescriptors();
    {
        RecordFile f(path(QStringLiteral("dtor.dat")), 4);
        QCOMPARE(openDescriptors(), before + 1);
        f.writeRecord(1, "wxyz");
    }
    QCOMPARE(openDescriptors(), before);
    QCOMPARE(readFile(path(QStringLiteral("dtor.dat"))), QByteArray("wxyz"));
    {
        RecordFile f(path(QStringLiteral("dtor.dat")), 4);
        f.close();
        // The descriptor is released by close itself, before the destructor runs; the count after
        // the block shows that the destructor then changes nothing more.
        QCOMPARE(openDescriptors(), before);
    }
    QCOMPARE(openDescriptors(), before);
}

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestRecordFile)
#include "test_record_file.moc"
