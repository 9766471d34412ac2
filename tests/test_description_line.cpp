// SPDX-License-Identifier: GPL-3.0-or-later
// A batch file's description: which line counts, what of it is shown, and how little of the file is
// read to find it.

#include "batch_text/description_line.h"
#include "batch_text/saved_text.h"
#include "platform/errors.h"
#include "platform/files/codepage.h"
#include "platform/files/line_search.h"
#include "temp_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <thread>
#include <unistd.h>

using description_line::descriptionIn;
using description_line::readDescription;

namespace {

// A file of size bytes that holds head at its start and tail at its end, and holes between them:
// it takes no room on the disk and reads back as zero bytes.
void writeSparse(const QString &path, qint64 size, const QByteArray &head, const QByteArray &tail)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, head.constData(), size_t(head.size()), 0), ssize_t(head.size()));
    QCOMPARE(::pwrite(fd, tail.constData(), size_t(tail.size()), off_t(size - tail.size())),
             ssize_t(tail.size()));
    QCOMPARE(::close(fd), 0);
}

// A field of /proc/self/io or /proc/self/status, in its own unit.
qint64 procField(const char *file, const QByteArray &name)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

constexpr qint64 oneGiB = qint64(1) << 30;
constexpr qint64 kiB = 1024;

} // namespace

class TestDescriptionLine : public QObject {
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void file_data();
    void file();
    void unreadableFileThrows();
    void firstLineOfHugeFileReadsOneChunk();
    void partsOfALargeFileMeetWithoutGaps();
    void lastLineOfHugeFileInBoundedMemory();

private:
    QTemporaryDir dir_;
};

void TestDescriptionLine::line_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isDescription");
    QTest::addColumn<QByteArray>("description");
    QTest::newRow("REM and text") << QByteArray("REM Backup of the work disk") << true
                                  << QByteArray("Backup of the work disk");
    QTest::newRow("Rem") << QByteArray("Rem Start network") << true << QByteArray("Start network");
    QTest::newRow("rem") << QByteArray("rem lower") << true << QByteArray("lower");
    QTest::newRow("tab dropped") << QByteArray("REM\tafter a tab") << true
                                 << QByteArray("after a tab");
    // A REM command only: the mark followed by a delimiter or the line's end, as the command
    // interpreter reads it; other words that begin with the letters are commands of their own.
    QTest::newRow("REMARK is a command") << QByteArray("REMARK x") << false << QByteArray();
    QTest::newRow("remind is a command") << QByteArray("remind /today") << false << QByteArray();
    QTest::newRow("Rem and a digit") << QByteArray("Rem1") << false << QByteArray();
    QTest::newRow("a comma dropped") << QByteArray("rem,x") << true << QByteArray("x");
    QTest::newRow("a semicolon dropped") << QByteArray("rem;x") << true << QByteArray("x");
    QTest::newRow("an equals sign dropped") << QByteArray("rem=x") << true << QByteArray("x");
    QTest::newRow("REM and a tab alone") << QByteArray("REM\t") << true << QByteArray();
    QTest::newRow("no trimming") << QByteArray("REM   two blanks kept, and one after ") << true
                                 << QByteArray("  two blanks kept, and one after ");
    QTest::newRow("REM alone") << QByteArray("REM") << true << QByteArray();
    QTest::newRow("REM and a blank") << QByteArray("REM ") << true << QByteArray();
    QTest::newRow("REM and a full stop") << QByteArray("REM.x") << false << QByteArray();
    QTest::newRow("rEm") << QByteArray("rEm not this") << false << QByteArray();
    QTest::newRow("REm") << QByteArray("REm not this") << false << QByteArray();
    QTest::newRow("at sign") << QByteArray("@REM not this") << false << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" REM not this") << false << QByteArray();
    QTest::newRow("too short") << QByteArray("RE") << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    QTest::newRow("8-bit text") << QByteArray("REM Gr\xfc\xdf"
                                              "e \x80\x81")
                                << true
                                << QByteArray("Gr\xfc\xdf"
                                              "e \x80\x81");
    QTest::newRow("REM and a no-break space") << QByteArray("REM\xa0x") << false << QByteArray();
}

void TestDescriptionLine::line()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isDescription);
    QFETCH(QByteArray, description);
    const auto found = descriptionIn(line);
    QCOMPARE(found.has_value(), isDescription);
    if (found)
        QCOMPARE(*found, description);
}

void TestDescriptionLine::file_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("description"); // null: the file has none
    const QByteArray chunkMinus2(platform::LineSearch::firstBlock - 2, 'x');
    QTest::newRow("first line") << QByteArray("REM Backup of the work disk\r\n@echo off\r\n")
                                << QString("Backup of the work disk");
    QTest::newRow("third line") << QByteArray(
        "@echo off\r\ncls\r\nRem Start network\r\nnet start\r\n")
                                << QString("Start network");
    QTest::newRow("lines that only look like one are skipped")
        << QByteArray("rEm no\r\n@REM no\r\n REM no\r\nREM yes\r\n") << QString("yes");
    QTest::newRow("first of two") << QByteArray("REM one\r\nREM two\r\n") << QString("one");
    QTest::newRow("no line end after it") << QByteArray("echo\r\nREM last") << QString("last");
    QTest::newRow("LF lines") << QByteArray("echo\nREM unix\n") << QString("unix");
    QTest::newRow("CR lines") << QByteArray("echo\rREM mac\r") << QString("mac");
    QTest::newRow("REM at the end of a line is not its start")
        << QByteArray("echo REM\r\nREM here\r\n") << QString("here");
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("no description line") << QByteArray("@echo off\r\ndir\r\n") << QString();
    QTest::newRow("only blank lines") << QByteArray("\r\n\r\n\n\r") << QString();
    QTest::newRow("8-bit description")
        << QByteArray("REM Caf\xe9 \x81\r\n") << QString("Caf\u00e9 \u0081");
    // Commands that begin with the letters are passed over.
    QTest::newRow("remind and REMARK are commands")
        << QByteArray("@echo off\r\nremind /today\r\nREMARK foo\r\necho done\r\n") << QString();
    QTest::newRow("a REM command below them")
        << QByteArray("remind /today\nREMARK\rrem=set by hand\r\n") << QString("set by hand");
    QTest::newRow("REM and a tab, then the file ends")
        << QByteArray("remx\r\nREM\t") << QString("");
    QTest::newRow("REM alone ends the file") << QByteArray("echo\r\nREM") << QString("");
    // The byte after the mark opens the next block.
    QTest::newRow("REMARK split after its mark")
        << QByteArray(platform::LineSearch::firstBlock - 4, 'x') + "\nREMARK\r\nREM real\r\n"
        << QString("real");
    QTest::newRow("REM split before its blank")
        << QByteArray(platform::LineSearch::firstBlock - 4, 'x') + "\nREM split mark\r\n"
        << QString("split mark");
    QTest::newRow("REM split before its line end")
        << QByteArray(platform::LineSearch::firstBlock - 4, 'x') + "\nREM\r\nREM no\r\n"
        << QString("");
    // Lines that end on a chunk's last bytes, or whose REM is split across two chunks.
    QTest::newRow("CR LF split across chunks") << chunkMinus2 + "\r\n" + "\r\nREM after\r\n"
                                               << QString("after");
    QTest::newRow("CR ends a chunk, LF opens the next")
        << QByteArray(platform::LineSearch::firstBlock - 1, 'x') + "\r\nREM after\r\n"
        << QString("after");
    QTest::newRow("REM split across chunks")
        << QByteArray(platform::LineSearch::firstBlock - 3, 'x') + "\nREM split\r\n"
        << QString("split");
    QTest::newRow("CR ends a large block, LF opens the next")
        << QByteArray(platform::LineSearch::firstBlock + platform::LineSearch::blockSize - 1, 'x')
               + "\r\nREM second\r\n"
        << QString("second");
    QTest::newRow("REM split across large blocks")
        << QByteArray(platform::LineSearch::firstBlock + platform::LineSearch::blockSize - 2, 'x')
               + "\nREM split again\r\n"
        << QString("split again");
    QTest::newRow("line longer than a chunk, then REM")
        << QByteArray(3 * platform::LineSearch::firstBlock + 17, 'R') + "\r\nREM far\r\n"
        << QString("far");
    QTest::newRow("long line that is not one after all")
        << QByteArray("Re") + QByteArray(platform::LineSearch::firstBlock, 'M') + "\r\nrem next\r\n"
        << QString("next");
    // The rest of a description beyond its limit is never read: a line of any length shows its
    // first characters.
    QTest::newRow("description at its limit")
        << "REM " + QByteArray(description_line::maxDescriptionLength, 'd') + "\r\n"
        << QString(description_line::maxDescriptionLength, 'd');
    QTest::newRow("description longer than a block")
        << "REM " + QByteArray(platform::LineSearch::blockSize + 5, 'd') + "\r\n"
        << QString(description_line::maxDescriptionLength, 'd');
    QTest::newRow("long description across two blocks")
        << QByteArray(platform::LineSearch::firstBlock - 10, 'x') + "\nREM " + QByteArray(5000, 'e')
               + "\r\n"
        << QString(description_line::maxDescriptionLength, 'e');
}

void TestDescriptionLine::file()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, description);
    const QString path = dir_.filePath("TEST.BAT");
    writeFile(path, content);
    const std::optional<QString> found = readDescription(path);
    QCOMPARE(found.has_value(), !description.isNull());
    if (found)
        QCOMPARE(*found, description);
    // Save finds the same line in the same bytes, so it writes where the main window reads.
    const std::optional<QByteArray> line = saved_text::descriptionLineOf(QByteArrayView(content));
    QCOMPARE(line.has_value(), found.has_value());
    if (line)
        QCOMPARE(platform::decode8bit(
                     descriptionIn(*line)->left(description_line::maxDescriptionLength)),
                 *found);
}

void TestDescriptionLine::unreadableFileThrows()
{
    // The caller keeps the description it had; here the failure must be told, not taken for "none".
    try {
        readDescription(dir_.filePath("GONE.BAT"));
        QFAIL("a missing file gave a description");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), int(platform::ERR_FILE_NOT_FOUND));
    }
    QVERIFY(QDir(dir_.path()).mkdir("FOLDER.BAT"));
    QVERIFY_THROWS_EXCEPTION(platform::PlatformError, readDescription(dir_.filePath("FOLDER.BAT")));
}

void TestDescriptionLine::firstLineOfHugeFileReadsOneChunk()
{
    const QString path = dir_.filePath("HUGE1.BAT");
    writeSparse(path, oneGiB, "REM Found at once\r\n", "\r\nREM never reached\r\n");
    const qint64 before = procField("/proc/self/io", "rchar");
    QVERIFY(before >= 0);
    QCOMPARE(readDescription(path), std::optional<QString>(QStringLiteral("Found at once")));
    const qint64 read = procField("/proc/self/io", "rchar") - before;
    qInfo("description on the first line of a 1 GiB file: %lld bytes read", read);
    QVERIFY2(read <= platform::LineSearch::firstBlock + 4 * kiB, qPrintable(QString::number(read)));
}

void TestDescriptionLine::lastLineOfHugeFileInBoundedMemory()
{
    // One line of a gibibyte of zero bytes before the description: skipped, never held.
    const QString path = dir_.filePath("HUGE2.BAT");
    writeSparse(path, oneGiB, "@echo off\r\n", "\r\nREM Found at the end\r\n");
    // Writing 5 resets the peak resident size to the current one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 residentBefore = procField("/proc/self/status", "VmRSS");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(readDescription(path), std::optional<QString>(QStringLiteral("Found at the end")));
    const qint64 ms = timer.elapsed();
    const qint64 peak = procField("/proc/self/status", "VmHWM");
    qInfo("description on the last line of a 1 GiB file: %lld ms, peak resident %lld KiB over %lld "
          "KiB%s",
          ms, peak - residentBefore, residentBefore, peakReset ? "" : " (peak not reset)");
    QVERIFY2(peak - residentBefore < 4 * kiB, qPrintable(QString::number(peak - residentBefore)));

    QProcess grep;
    timer.restart();
    grep.start(QStringLiteral("grep"), {"-a", "-m1", "^[Rr][Ee][Mm]", path});
    if (grep.waitForFinished(60000))
        qInfo("grep -m1 on the same file: %lld ms", timer.elapsed());
}

void TestDescriptionLine::partsOfALargeFileMeetWithoutGaps()
{
    // A large file is searched in parts at once: a line that begins at, or a line end that sits on,
    // the bound between two parts is found there, and the earliest line wins over later ones.
    using platform::LineSearch;
    const qint64 size = LineSearch::searchedInParts + 8 * 1024 * 1024;
    const int parts = qBound(1, int(std::thread::hardware_concurrency()), LineSearch::maxParts);
    const QString path = dir_.filePath("PARTS.BAT");
    // The first bound ends the start searched alone, the others part the rest.
    for (int k = 0; k < parts; ++k) {
        const qint64 rest = size - LineSearch::searchedAlone;
        const qint64 bound = LineSearch::searchedAlone
                             + rest * k / parts / LineSearch::blockSize * LineSearch::blockSize;
        for (int shift = -4; shift <= 1; ++shift) {
            const qint64 at = bound + shift; // where the description line begins
            writeSparse(path, size, "@echo off\r\n", "\r\nREM later\r\n");
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            const QByteArray line = "\r\nREM at the bound\r\n";
            QCOMPARE(::pwrite(fd, line.constData(), size_t(line.size()), off_t(at - 2)),
                     ssize_t(line.size()));
            // A look-alike just before it, in the part before.
            QCOMPARE(::pwrite(fd, "\nrEm no\n", 9, off_t(at - 40)), ssize_t(9));
            ::close(fd);
            QCOMPARE(readDescription(path), std::optional<QString>(QStringLiteral("at the bound")));
        }
        // A part that begins inside a line does not take its bytes for a line's start.
        writeSparse(path, size, "@echo off\r\n", "\r\nREM later\r\n");
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::pwrite(fd, "REM inside a line", 17, off_t(bound)), ssize_t(17));
        ::close(fd);
        QCOMPARE(readDescription(path), std::optional<QString>(QStringLiteral("later")));
    }
}

QTEST_GUILESS_MAIN(TestDescriptionLine)
#include "test_description_line.moc"
