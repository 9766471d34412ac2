// SPDX-License-Identifier: GPL-3.0-or-later
// What a file was when it was looked at, against real files in a temporary directory: another
// program's write shows however it was made, and what leaves the bytes as they were does not.

#include "platform/files/file_identity.h"
#include "temp_files.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

quint64 fingerprintOf(const QByteArray &bytes, const QList<qsizetype> &cuts)
{
    Fingerprint f;
    qsizetype at = 0;
    for (const qsizetype cut : cuts) {
        f.add(QByteArrayView(bytes).sliced(at, cut - at));
        at = cut;
    }
    f.add(QByteArrayView(bytes).sliced(at));
    return f.value();
}

// The file's modification time set back to what it was, as `touch -r` or `cp -p` do.
void putTimesBack(const QString &path, const struct stat &before)
{
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestFileIdentity : public QObject {
    Q_OBJECT

private slots:
    void sameBytesHoweverCut_data();
    void sameBytesHoweverCut();
    void oneByteChangedAnywhereShows();
    void writtenAndReadAgree();
    void anotherWriteShows_data();
    void anotherWriteShows();
    void nothingToLookAtIsNotWaitedOn();
};

void TestFileIdentity::sameBytesHoweverCut_data()
{
    // Around the block the fingerprint is taken by (64 KiB), where a mistake would show.
    QTest::addColumn<QList<qsizetype>>("cuts");
    constexpr qsizetype block = 64 * 1024;
    QTest::newRow("whole") << QList<qsizetype>{};
    QTest::newRow("a byte, then the rest") << QList<qsizetype>{1};
    QTest::newRow("just short of a block") << QList<qsizetype>{block - 1};
    QTest::newRow("at blocks") << QList<qsizetype>{block, 2 * block};
    QTest::newRow("across a block") << QList<qsizetype>{block - 7, block + 7, 3 * block + 1};
    QTest::newRow("empty pieces between") << QList<qsizetype>{10, 10, 10, block + 10};
}

void TestFileIdentity::sameBytesHoweverCut()
{
    QFETCH(QList<qsizetype>, cuts);
    const QByteArray bytes = randomBytes(5 * 64 * 1024 + 123);
    QCOMPARE(fingerprintOf(bytes, cuts), fingerprintOf(bytes, {}));
}

void TestFileIdentity::oneByteChangedAnywhereShows()
{
    const QByteArray bytes = randomBytes(3 * 64 * 1024 + 5);
    const quint64 original = fingerprintOf(bytes, {});
    for (const qsizetype at :
         {qsizetype(0), qsizetype(64 * 1024 - 1), qsizetype(64 * 1024), bytes.size() - 1}) {
        QByteArray changed = bytes;
        changed[at] = char(changed[at] ^ 1);
        QVERIFY2(fingerprintOf(changed, {}) != original, qPrintable(QString::number(at)));
    }
    // A byte more or less, even a zero byte at the end.
    QVERIFY(fingerprintOf(bytes + '\0', {}) != original);
    QVERIFY(fingerprintOf(bytes.chopped(1), {}) != original);
    QVERIFY(fingerprintOf(QByteArray(), {}) != fingerprintOf(QByteArray(1, '\0'), {}));
}

// The identity a Save takes from what it wrote is the one a later look takes from the disk: the
// editor's own Save is never taken for another program's write.
void TestFileIdentity::writtenAndReadAgree()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("RUN.BAT");
    const QByteArray head = "REM saved\r\n", body = randomBytes(200 * 1024);
    writeFile(path, head + body);
    const QByteArrayView pieces[] = {head, body};
    const auto written = identifyWritten(path, pieces);
    const auto read = identifyFile(path, 1 << 20);
    QVERIFY(written && read);
    QCOMPARE(read->stat, written->stat);
    QCOMPARE(read->fingerprint, written->fingerprint);
    QVERIFY(holdsTheSameBytes(path, *written));
    // Larger than asked to read: looked at, not read.
    const auto unread = identifyFile(path, 1024);
    QVERIFY(unread && !unread->fingerprint);
    QCOMPARE(unread->stat.size, head.size() + body.size());
}

void TestFileIdentity::anotherWriteShows_data()
{
    // What another program does to the file after it was looked at, and whether its bytes are still
    // the ones looked at.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("same");
    QTest::newRow("written in place, another size") << "in place" << false;
    QTest::newRow("written in place, the same size, its times put back") << "times back" << false;
    QTest::newRow("replaced by a rename") << "rename" << false;
    QTest::newRow("appended to") << "append" << false;
    QTest::newRow("touched only") << "touch" << true;
    QTest::newRow("its mode changed") << "chmod" << true;
    QTest::newRow("the same bytes put in its place by a rename") << "same by rename" << true;
    QTest::newRow("deleted") << "delete" << false;
}

void TestFileIdentity::anotherWriteShows()
{
    QFETCH(QString, how);
    QFETCH(bool, same);
    QTemporaryDir dir;
    const QString path = dir.filePath("RUN.BAT"), other = dir.filePath("other");
    const QByteArray bytes = "REM run\r\necho old\r\n";
    writeFile(path, bytes);
    const auto looked = identifyFile(path, 1 << 20);
    QVERIFY(looked && looked->fingerprint);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const QByteArray native = QFile::encodeName(path);

    if (how == "in place") {
        writeFile(path, "echo other\r\n");
    } else if (how == "times back") {
        writeFile(path, "REM run\r\necho new\r\n");
        putTimesBack(path, before);
    } else if (how == "rename" || how == "same by rename") {
        writeFile(other, how == "rename" ? QByteArray("REM run\r\necho OLD\r\n") : bytes);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), native.constData()), 0);
    } else if (how == "append") {
        const int fd = ::open(native.constData(), O_WRONLY | O_APPEND);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t(1));
        ::close(fd);
    } else if (how == "touch") {
        const struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
    } else if (how == "chmod") {
        QCOMPARE(::chmod(native.constData(), 0600), 0);
    } else {
        QCOMPARE(::unlink(native.constData()), 0);
    }
    // Decided by the bytes: a write within one tick of the file system's clock, or one that put
    // the times back, leaves a look without reading as it was.
    QCOMPARE(holdsTheSameBytes(path, *looked), same);
    QCOMPARE(bool(statFile(path)), how != "delete");
}

void TestFileIdentity::nothingToLookAtIsNotWaitedOn()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("FIFO.BAT"), folder = dir.filePath("DIR.BAT");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QVERIFY(QDir().mkdir(folder));
    QElapsedTimer clock;
    clock.start();
    for (const QString &path : {fifo, folder, dir.filePath("MISSING.BAT")}) {
        QVERIFY(!statFile(path));
        QVERIFY(!identifyFile(path, 1 << 20));
        QVERIFY(!holdsTheSameBytes(path, FileIdentity{{}, quint64(0)}));
    }
    QVERIFY(clock.elapsed() < 2000);
}

QTEST_MAIN(TestFileIdentity)
#include "test_file_identity.moc"
