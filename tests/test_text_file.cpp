// SPDX-License-Identifier: GPL-3.0-or-later
// LineReader against real files in a temporary directory.

#include "platform/errors.h"
#include "platform/files/text_file.h"
#include "proc_stats.h"
#include "temp_files.h"
#include "thrown.h"
#include "unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

using Lines = QList<QByteArray>;

// Reads every line; also checks that atEnd() agrees with what readLine() finds.
Lines readAllLines(const QString &path)
{
    // The loop trusts atEnd() alone. If it said false with nothing left, readLine() would throw
    // ERR_INPUT_PAST_END; if it said true too early, lines would be missing from the result.
    Lines lines;
    LineReader r(path);
    while (!r.atEnd())
        lines.append(r.readLine());
    return lines;
}

// The line-splitting rule, written plainly: CR LF, LF and a lone CR each end a line.
Lines referenceSplit(const QByteArray &bytes)
{
    Lines lines;
    QByteArray cur;
    // Tells a last line without a line end from nothing at all after the last line end: "a\nb"
    // gives a and b, while "a\n" gives only a.
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A CR takes an LF directly after it along, so "\r\n" counts once. The reverse order
        // counts twice: "a\n\rb" gives a, an empty line and b.
        if (c == '\r' || c == '\n') {
            lines.append(cur);
            cur.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            cur.append(c);
            open = true;
        }
    }
    if (open)
        lines.append(cur);
    return lines;
}

// The boundary tests place their bytes relative to this value, so they follow the reader when its
// chunk size changes; only firstLineOfHugeFileReadsOneChunk() pins the number.
constexpr qsizetype chunk = LineReader::chunkSize;

} // namespace

// The number at the end of a slot name is the error number the reader must throw. All slots share
// one temporary directory, and each writes its files under fixed names, so a data row overwrites
// what the row before it left.
class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips all other slots when it fails, so none of them works with
    // an unusable directory.
    void initTestCase();
    // Qt Test pairs a slot with its _data slot by name and runs it once per row; renaming one
    // without the other cuts the link.
    void lines_data();
    void lines();
    void atEndIsStable();
    void readPastEndIs62();
    void crLfSplitAcrossChunks_data();
    void crLfSplitAcrossChunks();
    void longLinesAcrossChunks();
    void randomContentMatchesReference();
    void missingFileIs53();
    void missingDirectoryIs76();
    void fileAsDirectoryIs76();
    void emptyPathIs64();
    void directoryThrows();
    void unreadableFileIs70();
    void readErrorIs57();
    void firstLineOfHugeFileReadsOneChunk();
    void streamsWithoutLoadingTheFile();
    void readerClosesItsFile();
    void nonRegularFileIsRefusedAtOnce_data();
    void nonRegularFileIsRefusedAtOnce();

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    // Removes the directory with its contents when the test object is destroyed.
    QTemporaryDir dir_;
};

void TestTextFile::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void TestTextFile::lines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Lines>("expected");
    QTest::newRow("empty") << QByteArray() << Lines{};
    QTest::newRow("a") << QByteArray("a") << Lines{"a"};
    QTest::newRow("a CRLF") << QByteArray("a\r\n") << Lines{"a"};
    QTest::newRow("a CRLF CRLF") << QByteArray("a\r\n\r\n") << Lines{"a", ""};
    QTest::newRow("a CR b") << QByteArray("a\rb") << Lines{"a", "b"};
    QTest::newRow("a LF CR b") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::newRow("a LF") << QByteArray("a\n") << Lines{"a"};
    QTest::newRow("a CR") << QByteArray("a\r") << Lines{"a"};
    QTest::newRow("a LF b") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::newRow("a CR CR b") << QByteArray("a\r\rb") << Lines{"a", "", "b"};
    QTest::newRow("a LF LF") << QByteArray("a\n\n") << Lines{"a", ""};
    QTest::newRow("a LF CR LF") << QByteArray("a\n\r\n") << Lines{"a", ""};
    QTest::newRow("a CR LF LF b") << QByteArray("a\r\n\nb") << Lines{"a", "", "b"};
    QTest::newRow("LF") << QByteArray("\n") << Lines{""};
    QTest::newRow("CR") << QByteArray("\r") << Lines{""};
    QTest::newRow("CRLF") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("LF LF") << QByteArray("\n\n") << Lines{"", ""};
    QTest::newRow("mixed") << QByteArray("one\r\ntwo\nthree\rfour")
                           << Lines{"one", "two", "three", "four"};
    QTest::newRow("NUL and high bytes") << QByteArray("x\0y\n\x80\xff\r\n", 8)
                                        << Lines{QByteArray("x\0y", 3), QByteArray("\x80\xff")};
    QTest::newRow("REM header") << QByteArray("REM first\r\nREM second\r\n")
                                << Lines{"REM first", "REM second"};
}

void TestTextFile::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(Lines, expected);
    const QString p = path(QStringLiteral("lines.txt"));
    writeFile(p, content);
    QCOMPARE(readAllLines(p), expected);
    // Checks the reference splitter against the handwritten rows too, since
    // randomContentMatchesReference() has no other source of expected lines.
    QCOMPARE(referenceSplit(content), expected);
}

void TestTextFile::atEndIsStable()
{
    const QString p = path(QStringLiteral("stable.txt"));
    writeFile(p, "x\r\n");
    LineReader r(p);
    QVERIFY(!r.atEnd());
    // Asking again must neither consume a byte nor change the answer, even if the first call had
    // to read from the file to find out.
    QVERIFY(!r.atEnd());
    QCOMPARE(r.readLine(), QByteArray("x"));
    QVERIFY(r.atEnd());
    QVERIFY(r.atEnd());

    // The file is emptied while r still has it open; r is not used after this point.
    writeFile(p, QByteArray());
    LineReader empty(p);
    QVERIFY(empty.atEnd());
}

void TestTextFile::readPastEndIs62()
{
    const QString p = path(QStringLiteral("past.txt"));
    writeFile(p, "only\n");
    LineReader r(p);
    QCOMPARE(r.readLine(), QByteArray("only"));
    // The LF after "only" starts no further line, so this call has nothing to return. An empty
    // result would look just like an empty line, hence the error.
    QCOMPARE(thrownNumber([&] { r.readLine(); }), int(ERR_INPUT_PAST_END));

    writeFile(p, QByteArray());
    LineReader empty(p);
    QCOMPARE(thrownNumber([&] { empty.readLine(); }), int(ERR_INPUT_PAST_END));
}

void TestTextFile::crLfSplitAcrossChunks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Lines>("expected");

    // The CR is the last byte of the first chunk, its LF the first of the second.
    {
        // The x bytes fill offsets 0 to chunk - 2, which puts the CR at chunk - 1 and the LF at
        // chunk. With 64 KiB chunks these are offsets 65535 and 65536.
        QByteArray c(chunk - 1, 'x');
        c += "\r\nnext\r\n";
        QTest::newRow("CR|LF at first boundary") << c << Lines{QByteArray(chunk - 1, 'x'), "next"};
    }
    // The same at the second boundary, with a line that started in the first chunk.
    {
        QByteArray c = "head\n";
        // c.size() is 5 here, the length of "head\n", so with 64 KiB chunks 131066 y bytes follow
        // and the CR lands at offset 131071. The 5 in the expected line below is the same length.
        c += QByteArray(2 * chunk - 1 - c.size(), 'y');
        Q_ASSERT(c.size() == 2 * chunk - 1);
        c += "\r\ntail";
        QTest::newRow("CR|LF at second boundary")
            << c << Lines{"head", QByteArray(2 * chunk - 1 - 5, 'y'), "tail"};
    }
    // A lone CR at the boundary: the next chunk begins a new line.
    {
        // Only the next chunk shows that no LF follows, and the b read while looking must still
        // reach the second line.
        QByteArray c(chunk - 1, 'z');
        c += "\rb";
        QTest::newRow("lone CR|b") << c << Lines{QByteArray(chunk - 1, 'z'), "b"};
    }
    // CR | CR LF: two line ends, the second split across nothing.
    {
        // The byte after the boundary is another CR, so it must not be swallowed as the second
        // half of a pair; it ends an empty line together with its LF.
        QByteArray c(chunk - 1, 'w');
        c += "\r\r\n";
        QTest::newRow("CR|CR LF") << c << Lines{QByteArray(chunk - 1, 'w'), ""};
    }
    // The file is exactly one chunk and its last byte is a CR.
    {
        // Looking for an LF after this CR meets the end of the file, which must neither fail nor
        // add an empty line.
        QByteArray c(chunk - 1, 'v');
        c += '\r';
        QTest::newRow("CR ends one-chunk file") << c << Lines{QByteArray(chunk - 1, 'v')};
    }
    // The LF ends a chunk exactly; the next chunk starts with a new line.
    {
        QByteArray c(chunk - 1, 'u');
        c += "\nnext";
        QTest::newRow("LF at boundary") << c << Lines{QByteArray(chunk - 1, 'u'), "next"};
    }
    // A chunk holds only the LF of the CR LF that ends the previous one.
    {
        // The file is one byte longer than a chunk. Once the line is read, that leftover LF must
        // not make atEnd() answer false.
        QByteArray c(chunk - 1, 't');
        c += "\r\n";
        QTest::newRow("CR|LF then EOF") << c << Lines{QByteArray(chunk - 1, 't')};
    }
}

void TestTextFile::crLfSplitAcrossChunks()
{
    QFETCH(QByteArray, content);
    QFETCH(Lines, expected);
    // A shorter row would never reach a chunk boundary and would pass without testing anything.
    QVERIFY(content.size() >= chunk);
    const QString p = path(QStringLiteral("boundary.txt"));
    writeFile(p, content);
    QCOMPARE(referenceSplit(content), expected);
    const Lines got = readAllLines(p);
    // Comparing the sizes first keeps the index into expected within range in the loop below.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == expected[i], qPrintable(QStringLiteral("line %1 differs").arg(i)));
}

void TestTextFile::longLinesAcrossChunks()
{
    QByteArray content;
    Lines expected;
    for (int i = 0; i < 4; ++i) {
        // With 64 KiB chunks the lengths are 131072, 132306, 133540 and 134774. The first line
        // fills exactly two chunks, so its LF opens the third; the growing lengths move the later
        // line ends to other offsets.
        QByteArray line(chunk * 2 + 1234 * i, char('a' + i));
        expected.append(line);
        content += line;
        content += (i % 2) ? "\r\n" : "\n";
    }
    const QString p = path(QStringLiteral("long.txt"));
    writeFile(p, content);
    QVERIFY(readAllLines(p) == expected);
}

void TestTextFile::randomContentMatchesReference()
{
    // Short lines with every kind of line end, so that every byte position of a chunk boundary is
    // met by some line end.
    QRandomGenerator rng(20240611);
    QByteArray content;
    while (content.size() < 4 * chunk + 777) {
        const int len = int(rng.bounded(12));
        for (int i = 0; i < len; ++i)
            content += char('A' + rng.bounded(26));
        switch (rng.bounded(5)) {
        case 0:
            content += "\r\n";
            break;
        case 1:
            content += '\n';
            break;
        case 2:
            content += '\r';
            break;
        case 3:
            content += "\n\r";
            break;
        default:
            content += "\r\r\n";
            break;
        }
    }
    const QString p = path(QStringLiteral("random.txt"));
    for (int trim = 0; trim < 4; ++trim) {
        const QByteArray c = content.left(content.size() - trim);
        writeFile(p, c);
        QVERIFY(readAllLines(p) == referenceSplit(c));
    }
}

void TestTextFile::missingFileIs53()
{
    // The directory exists and only the file is missing. open() reports ENOENT both here and for a
    // missing directory, so errno alone cannot separate 53 from 76.
    QCOMPARE(thrownNumber([&] { LineReader r(path(QStringLiteral("no-such-file.txt"))); }), 53);
}

void TestTextFile::missingDirectoryIs76()
{
    QCOMPARE(thrownNumber([&] { LineReader r(path(QStringLiteral("no-such-dir/file.txt"))); }), 76);
    QCOMPARE(thrownNumber([&] { LineReader r(path(QStringLiteral("no/such/dirs/file.txt"))); }),
             76);
}

void TestTextFile::fileAsDirectoryIs76()
{
    const QString p = path(QStringLiteral("plain.txt"));
    writeFile(p, "x");
    // A regular file in the place of a directory gives ENOTDIR instead of ENOENT, yet must end in
    // the same number as a missing directory.
    QCOMPARE(thrownNumber([&] { LineReader r(p + QStringLiteral("/inner.txt")); }), 76);
}

void TestTextFile::emptyPathIs64()
{
    // The braces matter: with parentheses, this would declare a function named r and construct no
    // reader.
    QCOMPARE(thrownNumber([] { LineReader r{QString()}; }), 64);
    QString withNul = path(QStringLiteral("a"));
    // As a C string this path would end after "a" and name a different file, so it has to be
    // refused before it reaches the system.
    withNul += QChar(0);
    withNul += QStringLiteral("b");
    QCOMPARE(thrownNumber([&] { LineReader r(withNul); }), 64);
}

void TestTextFile::directoryThrows()
{
    const QString d = path(QStringLiteral("a-directory"));
    QVERIFY(QDir().mkpath(d));
    // Throws at open or at the first read, never hangs and never reads as an empty file.
    const int n = thrownNumber([&] {
        LineReader r(d);
        r.atEnd();
        r.readLine();
    });
    QCOMPARE(n, errorFromErrno(EISDIR));
}

void TestTextFile::unreadableFileIs70()
{
    const QString p = path(QStringLiteral("secret.txt"));
    writeFile(p, "hidden\n");
    // Leaves the owner only the write bit, so opening for reading is denied.
    QVERIFY(QFile::setPermissions(p, QFileDevice::WriteOwner));
    int n = 0;
    // A privileged process may read the file despite its permission bits, so the open has to run
    // without capabilities for the denial to show.
    QVERIFY(runWithoutCapabilities([&] { n = thrownNumber([&] { LineReader r(p); }); }));
    QCOMPARE(n, 70);
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestTextFile::readErrorIs57()
{
    // /proc/self/mem opens, but reading at offset 0 (unmapped memory) fails with EIO.
    const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        QSKIP("/proc/self/mem cannot be opened here");
    ::close(fd);
    // Constructed outside the lambda because opening must succeed here; the expected error has to
    // come from reading, through either atEnd() or readLine().
    LineReader r(QStringLiteral("/proc/self/mem"));
    QCOMPARE(thrownNumber([&] {
                 if (!r.atEnd())
                     r.readLine();
             }),
             57);
}

void TestTextFile::firstLineOfHugeFileReadsOneChunk()
{
    // The byte limit at the end of this test rests on this size.
    QCOMPARE(chunk, qsizetype(64 * 1024));
    // A sparse file of 1 GiB: the first line, then a hole.
    const QString p = path(QStringLiteral("huge-sparse.txt"));
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("REM header line\r\nsecond\r\n");
        QVERIFY(f.resize(qint64(1) << 30));
    }
    QCOMPARE(QFileInfo(p).size(), qint64(1) << 30);

    // rchar counts the bytes returned by read calls, wherever they came from, so reads of the hole
    // or from the page cache count as well.
    const qint64 before = procValue("io", "rchar:");
    QByteArray first;
    {
        LineReader r(p);
        QVERIFY(!r.atEnd());
        first = r.readLine();
    }
    const qint64 after = procValue("io", "rchar:");
    QCOMPARE(first, QByteArray("REM header line"));
    // Checked after the line's content, so that comparison still runs where the counter is
    // missing.
    if (before < 0 || after < 0)
        QSKIP("/proc/self/io is not readable here");
    // One chunk, plus the few hundred bytes of reading /proc/self/io itself.
    QVERIFY2(after - before <= chunk + 4096,
             qPrintable(QStringLiteral("read %1 bytes for the first line").arg(after - before)));
    QFile::remove(p);
}

void TestTextFile::streamsWithoutLoadingTheFile()
{
    // 64 MiB by default; KESTROVA_TEST_1GB=1 streams a real 1 GiB file.
    const bool full = qEnvironmentVariableIntValue("KESTROVA_TEST_1GB") == 1;
    const qint64 target = full ? (qint64(1) << 30) : (qint64(64) << 20);
    const QString p = path(QStringLiteral("big.txt"));

    QByteArray block;
    qint64 linesPerBlock = 0;
    // A line takes at most 21 bytes, so the block stays below 1 MiB and holds only whole lines.
    // Its size is no multiple of the chunk size, so line ends meet the chunk boundaries at
    // shifting places.
    while (block.size() < (1 << 20) - 64) {
        block += "REM line number ";
        block += QByteArray::number(linesPerBlock % 1000);
        block += (linesPerBlock % 3) ? "\r\n" : "\n";
        ++linesPerBlock;
    }
    qint64 expectedLines = 0;
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only whole blocks are written, so the file may pass the target by less than one block:
        // 65 blocks for 64 MiB. The line count stays exact that way.
        for (qint64 written = 0; written < target; written += block.size()) {
            QCOMPARE(f.write(block), block.size());
            expectedLines += linesPerBlock;
        }
    }

    // VmHWM is the highest resident size so far and never falls by itself, so it is sampled after
    // the file is written; memory used for that is already included.
    const qint64 peakBefore = procValue("status", "VmHWM:");
    qint64 count = 0;
    qint64 bytes = 0;
    {
        LineReader r(p);
        while (!r.atEnd()) {
            const QByteArray line = r.readLine();
            bytes += line.size();
            ++count;
        }
    }
    const qint64 peakAfter = procValue("status", "VmHWM:");
    QFile::remove(p);

    QCOMPARE(count, expectedLines);
    // Line ends are not counted in bytes, but each line has at least 17 bytes of text against at
    // most 2 of line end, so well over half the file must come back.
    QVERIFY(bytes > target / 2);
    if (addressSanitizer)
        QSKIP("AddressSanitizer keeps freed lines in quarantine: the peak says nothing here");
    if (peakBefore < 0 || peakAfter < 0)
        QSKIP("/proc/self/status has no VmHWM here");
    // Holding the file would raise the peak by its whole size; a chunk at a time leaves it flat.
    QVERIFY2(peakAfter - peakBefore < 16 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 kB").arg(peakAfter - peakBefore)));
}

void TestTextFile::readerClosesItsFile()
{
    const QString p = path(QStringLiteral("fd.txt"));
    writeFile(p, "a\nb\n");
    const int before = openDescriptors();
    {
        LineReader r(p);
        QCOMPARE(openDescriptors(), before + 1);
        r.readLine();
    }
    QCOMPARE(openDescriptors(), before);
    // A failed open leaves nothing open either.
    const QString d = path(QStringLiteral("fd-dir"));
    QVERIFY(QDir().mkpath(d));
    QVERIFY(thrownNumber([&] {
                LineReader r(d);
                r.atEnd();
            })
            > 0);
    QCOMPARE(openDescriptors(), before);
}

void TestTextFile::nonRegularFileIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("FIFO without a writer") << "fifo";
    QTest::newRow("FIFO with a writer") << "fifo with writer";
    QTest::newRow("socket") << "socket";
    QTest::newRow("endless device") << "device";
    QTest::newRow("folder") << "folder";
}

void TestTextFile::nonRegularFileIsRefusedAtOnce()
{
    // Each of these would wait for good, or never end, if it were read as a file.
    QFETCH(QString, what);
    QString p = path(QStringLiteral("THING.BAT"));
    const QByteArray native = QFile::encodeName(p);
    // All rows share one name, and a row that failed early skips its own cleanup. remove() takes
    // away a left-over FIFO or socket, rmdir() an empty folder.
    QFile::remove(p);
    QDir().rmdir(p);
    // -1 means not opened, which the cleanup at the end relies on. The local name socket hides the
    // function, hence the :: in the call.
    int reader = -1, writer = -1, socket = -1;
    if (what.startsWith("fifo")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        if (what == "fifo with writer") {
            // The reading end has to come first: a non-blocking open for writing fails with ENXIO
            // while a FIFO has no reader.
            reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(writer >= 0);
            // Leaves a complete line waiting, so a reader that skipped the check of the file type
            // would return "REM x" here instead of failing.
            QCOMPARE(::write(writer, "REM x\r\n", 7), ssize_t(7));
        }
    } else if (what == "socket") {
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less leaves room for the closing NUL, which the zeroed address already
        // provides.
        QVERIFY(size_t(native.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(socket, 1), 0);
    } else if (what == "device") {
        // Delivers NUL bytes without end and never a line end, so reading a line from it would not
        // finish.
        p = QStringLiteral("/dev/zero");
    } else if (what == "folder") {
        QVERIFY(QDir().mkdir(p));
    }
    // Two more while the FIFO is held open from both ends here.
    const int before = openDescriptors();
    QElapsedTimer timer;
    timer.start();
    // Either the constructor or readLine() may throw; the test accepts both.
    QCOMPARE(thrownNumber([&] {
                 LineReader r(p);
                 r.readLine();
             }),
             75);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(openDescriptors(), before);
    if (writer >= 0)
        ::close(writer);
    if (reader >= 0)
        ::close(reader);
    if (socket >= 0)
        ::close(socket);
    // /dev/zero belongs to the system and must not be deleted, which a privileged run could
    // actually do. For the other rows one of the two calls fits and the other has no effect.
    if (what != "device") {
        QFile::remove(p);
        QDir().rmdir(p);
    }
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_text_file.moc"
