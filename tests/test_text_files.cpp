// LineReader and RecordFile against real files in a temporary directory.

#include "platform/errors.h"
#include "platform/files/record_file.h"
#include "platform/files/text_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define KESTROVA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTROVA_ASAN 1
#endif
#endif
#ifndef KESTROVA_ASAN
#define KESTROVA_ASAN 0
#endif

using namespace platform;

namespace {

using Lines = QList<QByteArray>;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<cannot open>");
    return f.readAll();
}

// Reads every line; also checks that atEnd() agrees with what readLine() finds.
Lines readAllLines(const QString &path)
{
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
    bool open = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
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

// The error number a callable throws, or -1 when it throws nothing.
template <typename F>
int thrownNumber(F &&f)
{
    try {
        f();
    } catch (const PlatformError &e) {
        return e.number();
    }
    return -1;
}

// A number from /proc/self/<file>, the line starting with key; -1 when unavailable.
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
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

constexpr qsizetype chunk = LineReader::chunkSize;

// Signals sent to one thread only: a process-wide timer signal may be taken by any thread that does
// not block it (QtTest runs a watchdog thread), and then the reader is never interrupted at all.
std::atomic<int> interrupts{0};
extern "C" void countInterrupt(int)
{
    interrupts.fetch_add(1, std::memory_order_relaxed);
}

// While it lives, sends SIGUSR1 to the thread that made it about once a millisecond.
class Interrupter {
public:
    Interrupter()
        : target_(::pthread_self())
        , thread_([this] {
            while (!stop_.load()) {
                if (::pthread_kill(target_, SIGUSR1) != 0)
                    failed_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    // After the join every signal sent has been handled: the target takes it on its way out of join().
    ~Interrupter() { stop(); }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool failed() const { return failed_.load(); }

private:
    pthread_t target_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

// Waits until at least count interrupts have been handled in all, or until done is set; false when
// neither happened within five seconds.
bool awaitInterrupts(int count, const std::atomic<bool> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (interrupts.load() < count && !done.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

class TestTextFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // LineReader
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
    void interruptedReadsAreRetried();

    // RecordFile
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
    void recordReadErrorIs57();
    void closeTwiceAndUseAfterClose();
    void destructorCloses();

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void TestTextFiles::initTestCase()
{
    QVERIFY(dir_.isValid());
}

// ---- LineReader ----

void TestTextFiles::lines_data()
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
    QTest::newRow("mixed") << QByteArray("one\r\ntwo\nthree\rfour") << Lines{"one", "two", "three", "four"};
    QTest::newRow("NUL and high bytes") << QByteArray("x\0y\n\x80\xff\r\n", 8)
                                        << Lines{QByteArray("x\0y", 3), QByteArray("\x80\xff")};
    QTest::newRow("REM header") << QByteArray("REM first\r\nREM second\r\n") << Lines{"REM first", "REM second"};
}

void TestTextFiles::lines()
{
    QFETCH(QByteArray, content);
    QFETCH(Lines, expected);
    const QString p = path(QStringLiteral("lines.txt"));
    writeFile(p, content);
    QCOMPARE(readAllLines(p), expected);
    QCOMPARE(referenceSplit(content), expected);
}

void TestTextFiles::atEndIsStable()
{
    const QString p = path(QStringLiteral("stable.txt"));
    writeFile(p, "x\r\n");
    LineReader r(p);
    QVERIFY(!r.atEnd());
    QVERIFY(!r.atEnd());
    QCOMPARE(r.readLine(), QByteArray("x"));
    QVERIFY(r.atEnd());
    QVERIFY(r.atEnd());

    writeFile(p, QByteArray());
    LineReader empty(p);
    QVERIFY(empty.atEnd());
}

void TestTextFiles::readPastEndIs62()
{
    const QString p = path(QStringLiteral("past.txt"));
    writeFile(p, "only\n");
    LineReader r(p);
    QCOMPARE(r.readLine(), QByteArray("only"));
    QCOMPARE(thrownNumber([&] { r.readLine(); }), int(ERR_INPUT_PAST_END));

    writeFile(p, QByteArray());
    LineReader empty(p);
    QCOMPARE(thrownNumber([&] { empty.readLine(); }), int(ERR_INPUT_PAST_END));
}

void TestTextFiles::crLfSplitAcrossChunks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Lines>("expected");

    // The CR is the last byte of the first chunk, its LF the first of the second.
    {
        QByteArray c(chunk - 1, 'x');
        c += "\r\nnext\r\n";
        QTest::newRow("CR|LF at first boundary") << c << Lines{QByteArray(chunk - 1, 'x'), "next"};
    }
    // The same at the second boundary, with a line that started in the first chunk.
    {
        QByteArray c = "head\n";
        c += QByteArray(2 * chunk - 1 - c.size(), 'y');
        Q_ASSERT(c.size() == 2 * chunk - 1);
        c += "\r\ntail";
        QTest::newRow("CR|LF at second boundary")
            << c << Lines{"head", QByteArray(2 * chunk - 1 - 5, 'y'), "tail"};
    }
    // A lone CR at the boundary: the next chunk begins a new line.
    {
        QByteArray c(chunk - 1, 'z');
        c += "\rb";
        QTest::newRow("lone CR|b") << c << Lines{QByteArray(chunk - 1, 'z'), "b"};
    }
    // CR | CR LF: two line ends, the second split across nothing.
    {
        QByteArray c(chunk - 1, 'w');
        c += "\r\r\n";
        QTest::newRow("CR|CR LF") << c << Lines{QByteArray(chunk - 1, 'w'), ""};
    }
    // The file is exactly one chunk and its last byte is a CR.
    {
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
        QByteArray c(chunk - 1, 't');
        c += "\r\n";
        QTest::newRow("CR|LF then EOF") << c << Lines{QByteArray(chunk - 1, 't')};
    }
}

void TestTextFiles::crLfSplitAcrossChunks()
{
    QFETCH(QByteArray, content);
    QFETCH(Lines, expected);
    QVERIFY(content.size() >= chunk);
    const QString p = path(QStringLiteral("boundary.txt"));
    writeFile(p, content);
    QCOMPARE(referenceSplit(content), expected);
    const Lines got = readAllLines(p);
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == expected[i], qPrintable(QStringLiteral("line %1 differs").arg(i)));
}

void TestTextFiles::longLinesAcrossChunks()
{
    QByteArray content;
    Lines expected;
    for (int i = 0; i < 4; ++i) {
        QByteArray line(chunk * 2 + 1234 * i, char('a' + i));
        expected.append(line);
        content += line;
        content += (i % 2) ? "\r\n" : "\n";
    }
    const QString p = path(QStringLiteral("long.txt"));
    writeFile(p, content);
    QVERIFY(readAllLines(p) == expected);
}

void TestTextFiles::randomContentMatchesReference()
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
        case 0: content += "\r\n"; break;
        case 1: content += '\n'; break;
        case 2: content += '\r'; break;
        case 3: content += "\n\r"; break;
        default: content += "\r\r\n"; break;
        }
    }
    const QString p = path(QStringLiteral("random.txt"));
    for (int trim = 0; trim < 4; ++trim) {
        const QByteArray c = content.left(content.size() - trim);
        writeFile(p, c);
        QVERIFY(readAllLines(p) == referenceSplit(c));
    }
}

void TestTextFiles::missingFileIs53()
{
    QCOMPARE(thrownNumber([&] { LineReader r(path(QStringLiteral("no-such-file.txt"))); }), 53);
}

void TestTextFiles::missingDirectoryIs76()
{
    QCOMPARE(thrownNumber([&] { LineReader r(path(QStringLiteral("no-such-dir/file.txt"))); }), 76);
    QCOMPARE(thrownNumber([&] { LineReader r(path(QStringLiteral("no/such/dirs/file.txt"))); }), 76);
}

void TestTextFiles::fileAsDirectoryIs76()
{
    const QString p = path(QStringLiteral("plain.txt"));
    writeFile(p, "x");
    QCOMPARE(thrownNumber([&] { LineReader r(p + QStringLiteral("/inner.txt")); }), 76);
}

void TestTextFiles::emptyPathIs64()
{
    QCOMPARE(thrownNumber([] { LineReader r{QString()}; }), 64);
    QString withNul = path(QStringLiteral("a"));
    withNul += QChar(0);
    withNul += QStringLiteral("b");
    QCOMPARE(thrownNumber([&] { LineReader r(withNul); }), 64);
}

void TestTextFiles::directoryThrows()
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

void TestTextFiles::unreadableFileIs70()
{
    if (::geteuid() == 0)
        QSKIP("root reads files whatever their permission bits; errno mapping is tested in test_errors");
    const QString p = path(QStringLiteral("secret.txt"));
    writeFile(p, "hidden\n");
    QVERIFY(QFile::setPermissions(p, QFileDevice::WriteOwner));
    QCOMPARE(thrownNumber([&] { LineReader r(p); }), 70);
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void TestTextFiles::readErrorIs57()
{
    // /proc/self/mem opens, but reading at offset 0 (unmapped memory) fails with EIO.
    const int fd = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        QSKIP("/proc/self/mem cannot be opened here");
    ::close(fd);
    LineReader r(QStringLiteral("/proc/self/mem"));
    QCOMPARE(thrownNumber([&] {
                 if (!r.atEnd())
                     r.readLine();
             }),
             57);
}

void TestTextFiles::firstLineOfHugeFileReadsOneChunk()
{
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

    const qint64 before = procValue("io", "rchar:");
    QElapsedTimer timer;
    timer.start();
    QByteArray first;
    {
        LineReader r(p);
        QVERIFY(!r.atEnd());
        first = r.readLine();
    }
    const qint64 ms = timer.elapsed();
    const qint64 after = procValue("io", "rchar:");
    QCOMPARE(first, QByteArray("REM header line"));
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("first line took %1 ms").arg(ms)));
    if (before < 0 || after < 0)
        QSKIP("/proc/self/io is not readable here");
    // One chunk, plus the few hundred bytes of reading /proc/self/io itself.
    QVERIFY2(after - before <= chunk + 4096,
             qPrintable(QStringLiteral("read %1 bytes for the first line").arg(after - before)));
    QFile::remove(p);
}

void TestTextFiles::streamsWithoutLoadingTheFile()
{
    // 64 MiB by default; KESTROVA_TEST_1GB=1 streams a real 1 GiB file.
    const bool full = qEnvironmentVariableIntValue("KESTROVA_TEST_1GB") == 1;
    const qint64 target = full ? (qint64(1) << 30) : (qint64(64) << 20);
    const QString p = path(QStringLiteral("big.txt"));

    QByteArray block;
    qint64 linesPerBlock = 0;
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
        for (qint64 written = 0; written < target; written += block.size()) {
            QCOMPARE(f.write(block), block.size());
            expectedLines += linesPerBlock;
        }
    }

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
    QVERIFY(bytes > target / 2);
#if KESTROVA_ASAN
    QSKIP("AddressSanitizer keeps freed lines in quarantine: the peak says nothing here");
#endif
    if (peakBefore < 0 || peakAfter < 0)
        QSKIP("/proc/self/status has no VmHWM here");
    // Holding the file would raise the peak by its whole size; a chunk at a time leaves it flat.
    QVERIFY2(peakAfter - peakBefore < 16 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 kB").arg(peakAfter - peakBefore)));
}

void TestTextFiles::readerClosesItsFile()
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
    QVERIFY(thrownNumber([&] { LineReader r(d); r.atEnd(); }) > 0);
    QCOMPARE(openDescriptors(), before);
}

void TestTextFiles::interruptedReadsAreRetried()
{
    // A FIFO whose writer pauses, while a signal without SA_RESTART keeps interrupting the reader's
    // blocked open() and read() calls with EINTR.
    const QByteArray fifo = QFile::encodeName(path(QStringLiteral("slow.fifo")));
    if (::mkfifo(fifo.constData(), 0600) != 0)
        QSKIP("cannot make a FIFO here");

    struct sigaction sa = {};
    sa.sa_handler = countInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: blocked calls fail with EINTR
    struct sigaction old = {};
    QCOMPARE(::sigaction(SIGUSR1, &sa, &old), 0);

    // Should the reader fail and close its end, the writer gets EPIPE rather than a fatal SIGPIPE.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldPipe = {};
    QCOMPARE(::sigaction(SIGPIPE, &ignore, &oldPipe), 0);

    // A blocked signal would never interrupt anything, whatever mask the test was started with.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t oldMask;
    QCOMPARE(::pthread_sigmask(SIG_UNBLOCK, &usr1, &oldMask), 0);

    interrupts = 0;
    Interrupter interrupter;

    // The setup itself: a plain read() of an empty pipe must fail with EINTR, or the reader below
    // would pass without ever meeting an interrupted call.
    int control[2];
    QCOMPARE(::pipe(control), 0);
    std::atomic<bool> controlDone{false};
    std::thread rescue([&] {
        // Should nothing interrupt the read, a byte after two seconds ends it instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!controlDone.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!controlDone.load()) {
            [[maybe_unused]] ssize_t w = ::write(control[1], "x", 1);
        }
    });
    char byte;
    const ssize_t controlRead = ::read(control[0], &byte, 1);
    const int controlErrno = errno;
    controlDone = true;
    rescue.join();
    ::close(control[0]);
    ::close(control[1]);

    // The writer opens only once the reader has been interrupted in open() a few times, and writes
    // each part only after a few more interrupts of the reader's read(). "first\r" then "\nsec" also
    // makes the CR LF look-ahead read wait on the FIFO.
    const int before = interrupts.load();
    std::atomic<bool> readerDone{false};
    std::atomic<bool> starved{false};
    std::thread writer([&] {
        int wanted = before;
        auto pause = [&] {
            wanted += 5;
            if (!awaitInterrupts(wanted, readerDone))
                starved = true;
        };
        pause();
        // Non-blocking, so that a reader that failed before its open() leaves no writer hanging;
        // the reader blocked in open() already counts as the FIFO's reader.
        int fd = -1;
        while (fd < 0 && !readerDone.load()) {
            fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const char *parts[] = {"first\r", "\nsec", "ond\n", "third"};
        for (const char *part : parts) {
            pause();
            [[maybe_unused]] ssize_t w = ::write(fd, part, strlen(part));
        }
        ::close(fd);
    });

    Lines got;
    int thrown = -1;
    try {
        LineReader r(QString::fromLocal8Bit(fifo));
        while (!r.atEnd())
            got.append(r.readLine());
    } catch (const PlatformError &e) {
        thrown = e.number();
    }
    readerDone = true;

    writer.join();
    interrupter.stop();
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGUSR1, &old, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);

    QVERIFY(!interrupter.failed());
    QCOMPARE(controlRead, ssize_t(-1));
    QCOMPARE(controlErrno, EINTR);
    QCOMPARE(thrown, -1);
    QCOMPARE(got, (Lines{"first", "second", "third"}));
    QVERIFY2(!starved.load(), "the reader was not interrupted while it waited for the writer");
}

// ---- RecordFile ----

void TestTextFiles::createsMissingFile()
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
    QCOMPARE(QFileInfo(p).size(), qint64(0));
}

void TestTextFiles::readOfEmptyFile()
{
    const QString p = path(QStringLiteral("empty.dat"));
    writeFile(p, QByteArray());
    RecordFile f(p, 10);
    QCOMPARE(f.size(), qint64(0));
    QVERIFY(f.readRecord(1).isEmpty());
    QVERIFY(f.readRecord(1000).isEmpty());
    QCOMPARE(f.size(), qint64(0));
}

void TestTextFiles::roundTrip()
{
    const QString p = path(QStringLiteral("roundtrip.dat"));
    {
        RecordFile f(p, 8);
        f.writeRecord(1, "AAAAAAAA");
        f.writeRecord(2, "BBBBBBBB");
        f.writeRecord(3, QByteArray("C\0C\xff", 4));
        QCOMPARE(f.size(), qint64(20));
        QCOMPARE(f.readRecord(1), QByteArray("AAAAAAAA"));
        QCOMPARE(f.readRecord(2), QByteArray("BBBBBBBB"));
        // The file ends within record 3, and before record 4.
        QCOMPARE(f.readRecord(3), QByteArray("C\0C\xff", 4));
        QVERIFY(f.readRecord(4).isEmpty());
        f.writeRecord(2, "bbbbbbbb");
        QCOMPARE(f.readRecord(2), QByteArray("bbbbbbbb"));
        f.close();
    }
    QCOMPARE(readFile(p), QByteArray("AAAAAAAAbbbbbbbbC\0C\xff", 20));
    RecordFile again(p, 8);
    QCOMPARE(again.size(), qint64(20));
    QCOMPARE(again.readRecord(1), QByteArray("AAAAAAAA"));
}

void TestTextFiles::writeLeavesFollowingBytes()
{
    const QString p = path(QStringLiteral("partial.dat"));
    const QByteArray original("0123456789ABCDEFGHIJKLMNOPQRSTUV");
    writeFile(p, original);
    {
        RecordFile f(p, 8);
        f.writeRecord(1, "xy");
        f.writeRecord(3, "Z");
        QCOMPARE(f.size(), qint64(original.size()));
        QCOMPARE(f.readRecord(1), QByteArray("xy234567"));
        f.close();
    }
    QByteArray expected = original;
    expected.replace(0, 2, "xy");
    expected[16] = 'Z';
    QCOMPARE(readFile(p), expected);
}

void TestTextFiles::openNeverTruncates()
{
    const QString p = path(QStringLiteral("keep.dat"));
    const QByteArray original("existing contents, not a whole record");
    writeFile(p, original);
    {
        RecordFile f(p, 128);
        QCOMPARE(f.size(), qint64(original.size()));
        QCOMPARE(f.readRecord(1), original);
    }
    QCOMPARE(readFile(p), original);
}

void TestTextFiles::writePastEnd()
{
    const QString p = path(QStringLiteral("gap.dat"));
    {
        RecordFile f(p, 4);
        f.writeRecord(3, "ab");
        QCOMPARE(f.size(), qint64(10));
        QCOMPARE(f.readRecord(1), QByteArray(4, '\0'));
        QCOMPARE(f.readRecord(3), QByteArray("ab"));
    }
    QCOMPARE(readFile(p), QByteArray("\0\0\0\0\0\0\0\0ab", 10));
}

void TestTextFiles::emptyWriteWritesNothing()
{
    const QString p = path(QStringLiteral("nothing.dat"));
    RecordFile f(p, 4);
    f.writeRecord(5, QByteArray());
    QCOMPARE(f.size(), qint64(0));
}

void TestTextFiles::recordTooLongIs59()
{
    const QString p = path(QStringLiteral("toolong.dat"));
    writeFile(p, "12345678");
    RecordFile f(p, 4);
    QCOMPARE(thrownNumber([&] { f.writeRecord(1, "ABCDE"); }), 59);
    QCOMPARE(f.readRecord(1), QByteArray("1234"));
    QCOMPARE(f.readRecord(2), QByteArray("5678"));
    f.writeRecord(1, "ABCD"); // exactly a record is fine
    QCOMPARE(f.readRecord(2), QByteArray("5678"));
}

void TestTextFiles::badRecordNumberIs63()
{
    RecordFile f(path(QStringLiteral("number.dat")), 4);
    QCOMPARE(thrownNumber([&] { f.writeRecord(0, "a"); }), 63);
    QCOMPARE(thrownNumber([&] { f.writeRecord(-1, "a"); }), 63);
    QCOMPARE(thrownNumber([&] { f.readRecord(0); }), 63);
    QCOMPARE(thrownNumber([&] { f.readRecord(-5); }), 63);
    QCOMPARE(f.size(), qint64(0));
}

void TestTextFiles::badRecordLengthIs59()
{
    const QString p = path(QStringLiteral("length.dat"));
    QCOMPARE(thrownNumber([&] { RecordFile f(p, 0); }), 59);
    QCOMPARE(thrownNumber([&] { RecordFile f(p, -3); }), 59);
}

void TestTextFiles::recordMissingDirectoryIs76()
{
    const QString p = path(QStringLiteral("no-such-dir/data.dat"));
    QCOMPARE(thrownNumber([&] { RecordFile f(p, 8); }), 76);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("no-such-dir"))));
}

void TestTextFiles::recordDirectoryIs75()
{
    const QString d = path(QStringLiteral("record-dir"));
    QVERIFY(QDir().mkpath(d));
    QCOMPARE(thrownNumber([&] { RecordFile f(d, 8); }), 75);
}

void TestTextFiles::recordReadOnlyIs70()
{
    if (::geteuid() == 0)
        QSKIP("root writes files whatever their permission bits; errno mapping is tested in test_errors");
    const QString p = path(QStringLiteral("readonly.dat"));
    writeFile(p, "locked");
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner));
    QCOMPARE(thrownNumber([&] { RecordFile f(p, 8); }), 70);
    QVERIFY(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readFile(p), QByteArray("locked"));
}

void TestTextFiles::recordWriteErrorIsDiskFull()
{
    // Every write to /dev/full fails with ENOSPC.
    if (::access("/dev/full", R_OK | W_OK) != 0)
        QSKIP("/dev/full is not available here");
    RecordFile f(QStringLiteral("/dev/full"), 4);
    QCOMPARE(thrownNumber([&] { f.writeRecord(1, "abcd"); }), 61);
}

void TestTextFiles::recordReadErrorIs57()
{
    // Reading /proc/self/mem at offset 0 (unmapped memory) fails with EIO.
    const int fd = ::open("/proc/self/mem", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        QSKIP("/proc/self/mem cannot be opened for writing here");
    ::close(fd);
    RecordFile f(QStringLiteral("/proc/self/mem"), 16);
    QCOMPARE(thrownNumber([&] { f.readRecord(1); }), 57);
}

void TestTextFiles::closeTwiceAndUseAfterClose()
{
    RecordFile f(path(QStringLiteral("closed.dat")), 4);
    f.writeRecord(1, "abcd");
    f.close();
    f.close(); // a second close does nothing
    QCOMPARE(thrownNumber([&] { f.size(); }), 52);
    QCOMPARE(thrownNumber([&] { f.readRecord(1); }), 52);
    QCOMPARE(thrownNumber([&] { f.writeRecord(1, "x"); }), 52);
    QCOMPARE(readFile(path(QStringLiteral("closed.dat"))), QByteArray("abcd"));
}

void TestTextFiles::destructorCloses()
{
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
        QCOMPARE(openDescriptors(), before);
    }
    QCOMPARE(openDescriptors(), before);
}

QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_text_files.moc"
