// The error table, the errno and Qt file error mappings, the exception, and the 8-bit code page.

#include "platform/files/codepage.h"
#include "platform/errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace platform;

class TestErrors : public QObject {
    Q_OBJECT

private slots:
    void errorTextKnown_data();
    void errorTextKnown();
    void errorTextUnknown();
    void errnoMapping_data();
    void errnoMapping();
    void errnoMissingDirectory();
    void fileErrorMapping_data();
    void fileErrorMapping();
    void fileErrorPrefersErrno();
    void fileErrorFromRealOpen();
    void platformErrorWhat();
    void raiseThrows();
    void raiseFromErrnoThrows();

    void decodeAscii();
    void decodeHighTable_data();
    void decodeHighTable();
    void decodeLatin1();
    void everyByteRoundTrips();
    void encodeUnrepresentable();
    void encodeSurrogates();
    void encodableCheck();
    void emptyText();
    void largeTextIsFast();
};

void TestErrors::errorTextKnown_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    const struct {
        int n;
        const char *t;
    } rows[] = {
        {5, "Illegal function call"},   {7, "Out of memory"},         {52, "Bad file name or number"},
        {53, "File not found"},         {54, "Bad file mode"},        {55, "File already open"},
        {57, "Device I/O error"},       {58, "File already exists"},  {59, "Bad record length"},
        {61, "Disk full"},              {62, "Input past end of file"}, {63, "Bad record number"},
        {64, "Bad file name"},          {67, "Too many files"},       {68, "Device unavailable"},
        {70, "Permission denied"},      {71, "Disk not ready"},       {75, "Path/File access error"},
        {76, "Path not found"},
    };
    for (const auto &r : rows)
        QTest::addRow("%d", r.n) << r.n << QString::fromLatin1(r.t);
}

void TestErrors::errorTextKnown()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(ErrorText(number), text);
}

void TestErrors::errorTextUnknown()
{
    const QString generic = QStringLiteral("Application-defined or object-defined error");
    for (int n : {0, 1, 6, 51, 56, 60, 65, 69, 77, 1000, -1})
        QCOMPARE(ErrorText(n), generic);
}

void TestErrors::errnoMapping_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("number");
    QTest::newRow("ENOENT") << ENOENT << 53;
    QTest::newRow("ENOTDIR") << ENOTDIR << 76;
    QTest::newRow("EACCES") << EACCES << 70;
    QTest::newRow("EPERM") << EPERM << 70;
    QTest::newRow("EROFS") << EROFS << 70;
    QTest::newRow("ENOSPC") << ENOSPC << 61;
    QTest::newRow("EDQUOT") << EDQUOT << 61;
    QTest::newRow("EIO") << EIO << 57;
    QTest::newRow("EMFILE") << EMFILE << 67;
    QTest::newRow("ENFILE") << ENFILE << 67;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 64;
    QTest::newRow("EEXIST") << EEXIST << 58;
    QTest::newRow("EISDIR") << EISDIR << 75;
    QTest::newRow("EBUSY") << EBUSY << 75;
    QTest::newRow("ETXTBSY") << ETXTBSY << 75;
    QTest::newRow("ENODEV") << ENODEV << 68;
    QTest::newRow("ENXIO") << ENXIO << 68;
    QTest::newRow("ENOMEDIUM") << ENOMEDIUM << 71;
    QTest::newRow("EINVAL") << EINVAL << 5;
    QTest::newRow("ENOMEM") << ENOMEM << 7;
    QTest::newRow("EINTR") << EINTR << 75;
    QTest::newRow("EAGAIN") << EAGAIN << 75;
    QTest::newRow("ELOOP") << ELOOP << 75;
    QTest::newRow("zero") << 0 << 75;
}

void TestErrors::errnoMapping()
{
    QFETCH(int, err);
    QFETCH(int, number);
    QCOMPARE(errorFromErrno(err), number);
}

void TestErrors::errnoMissingDirectory()
{
    QCOMPARE(errorFromErrno(ENOENT, false), 53);
    QCOMPARE(errorFromErrno(ENOENT, true), 76);
    // Only a missing thing depends on what was looked for.
    QCOMPARE(errorFromErrno(ENOTDIR, false), 76);
    QCOMPARE(errorFromErrno(EACCES, true), 70);
    QCOMPARE(errorFromErrno(EIO, true), 57);
}

void TestErrors::fileErrorMapping_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("number");
    QTest::newRow("NoError") << int(QFileDevice::NoError) << 0;
    QTest::newRow("ReadError") << int(QFileDevice::ReadError) << 57;
    QTest::newRow("WriteError") << int(QFileDevice::WriteError) << 57;
    QTest::newRow("FatalError") << int(QFileDevice::FatalError) << 57;
    QTest::newRow("ResourceError") << int(QFileDevice::ResourceError) << 61;
    QTest::newRow("OpenError") << int(QFileDevice::OpenError) << 75;
    QTest::newRow("AbortError") << int(QFileDevice::AbortError) << 57;
    QTest::newRow("TimeOutError") << int(QFileDevice::TimeOutError) << 57;
    QTest::newRow("UnspecifiedError") << int(QFileDevice::UnspecifiedError) << 75;
    QTest::newRow("RemoveError") << int(QFileDevice::RemoveError) << 75;
    QTest::newRow("RenameError") << int(QFileDevice::RenameError) << 75;
    QTest::newRow("PositionError") << int(QFileDevice::PositionError) << 57;
    QTest::newRow("ResizeError") << int(QFileDevice::ResizeError) << 57;
    QTest::newRow("PermissionsError") << int(QFileDevice::PermissionsError) << 70;
    QTest::newRow("CopyError") << int(QFileDevice::CopyError) << 75;
}

void TestErrors::fileErrorMapping()
{
    QFETCH(int, error);
    QFETCH(int, number);
    QCOMPARE(errorFromFileError(QFileDevice::FileError(error)), number);
    QCOMPARE(errorFromFileError(QFileDevice::FileError(error), 0), number);
}

void TestErrors::fileErrorPrefersErrno()
{
    QCOMPARE(errorFromFileError(QFileDevice::OpenError, ENOENT), 53);
    QCOMPARE(errorFromFileError(QFileDevice::OpenError, EACCES), 70);
    QCOMPARE(errorFromFileError(QFileDevice::OpenError, EMFILE), 67);
    QCOMPARE(errorFromFileError(QFileDevice::ResourceError, EMFILE), 67);
    QCOMPARE(errorFromFileError(QFileDevice::WriteError, ENOSPC), 61);
    QCOMPARE(errorFromFileError(QFileDevice::ReadError, EIO), 57);
    QCOMPARE(errorFromFileError(QFileDevice::ReadError, EISDIR), 75);
    // Without a failure a stale errno means nothing.
    QCOMPARE(errorFromFileError(QFileDevice::NoError, EIO), 0);
}

void TestErrors::fileErrorFromRealOpen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("missing.txt")));
    errno = 0;
    QVERIFY(!f.open(QIODevice::ReadOnly));
    const int saved = errno;
    QCOMPARE(saved, ENOENT);
    QCOMPARE(errorFromFileError(f.error(), saved), 53);
}

void TestErrors::platformErrorWhat()
{
    const PlatformError e(53);
    QCOMPARE(e.number(), 53);
    QCOMPARE(e.text(), QStringLiteral("File not found"));
    QCOMPARE(QByteArray(e.what()), QByteArray("error 53: File not found"));

    const PlatformError unknown(1234);
    QCOMPARE(QByteArray(unknown.what()), QByteArray("error 1234: Application-defined or object-defined error"));

    // Copies keep their own text.
    PlatformError copy = e;
    QCOMPARE(QByteArray(copy.what()), QByteArray("error 53: File not found"));
    const std::exception &base = copy;
    QCOMPARE(QByteArray(base.what()), QByteArray("error 53: File not found"));
}

void TestErrors::raiseThrows()
{
    try {
        platform::raise(ERR_BAD_RECORD_LENGTH);
        QFAIL("raise returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 59);
        QCOMPARE(QByteArray(e.what()), QByteArray("error 59: Bad record length"));
    }
}

void TestErrors::raiseFromErrnoThrows()
{
    try {
        raiseFromErrno(ENOSPC);
        QFAIL("raiseFromErrno returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 61);
    }
    try {
        raiseFromErrno(ENOENT, true);
        QFAIL("raiseFromErrno returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 76);
    }
    try {
        raiseFromErrno(ENOENT);
        QFAIL("raiseFromErrno returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 53);
    }
}

// ---- code page ----

void TestErrors::decodeAscii()
{
    QCOMPARE(decode8bit("Hello, World!"), QStringLiteral("Hello, World!"));
    const QByteArray withNul("a\0b", 3);
    const QString s = decode8bit(withNul);
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.at(1).unicode(), 0);
}

void TestErrors::decodeHighTable_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    // Windows-1252, written out independently of the implementation's table.
    const int expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        QTest::addRow("0x%02X", 0x80 + i) << 0x80 + i << expected[i];
}

void TestErrors::decodeHighTable()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QByteArray one(1, char(byte));
    const QString s = decode8bit(one);
    QCOMPARE(s.size(), 1);
    QCOMPARE(int(s.at(0).unicode()), unicode);
    QCOMPARE(encode8bit(s), one);
    QVERIFY(encodable8bit(s));
}

void TestErrors::decodeLatin1()
{
    for (int b = 0xA0; b <= 0xFF; ++b) {
        const QString s = decode8bit(QByteArray(1, char(b)));
        QCOMPARE(int(s.at(0).unicode()), b);
    }
    for (int b = 0x00; b < 0x80; ++b) {
        const QString s = decode8bit(QByteArray(1, char(b)));
        QCOMPARE(int(s.at(0).unicode()), b);
    }
    QCOMPARE(decode8bit("caf\xE9 \x80 5"), QString::fromUtf8("café € 5"));
}

void TestErrors::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = decode8bit(all);
    QCOMPARE(text.size(), 256);
    // No two bytes share a character.
    QSet<char16_t> seen;
    for (QChar c : text)
        seen.insert(c.unicode());
    QCOMPARE(seen.size(), 256);
    QVERIFY(encodable8bit(text));
    QCOMPARE(encode8bit(text), all);
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(encode8bit(decode8bit(one)), one);
    }
}

void TestErrors::encodeUnrepresentable()
{
    // C1 controls whose byte belongs to a 1252 character have no byte of their own.
    QCOMPARE(encode8bit(QString(QChar(0x0080))), QByteArray("?"));
    QCOMPARE(encode8bit(QString(QChar(0x009F))), QByteArray("?"));
    // The five unassigned bytes keep their C1 character.
    for (int c : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(encode8bit(QString(QChar(c))), QByteArray(1, char(c)));
    QCOMPARE(encode8bit(QString::fromUtf8("A\u0100B")), QByteArray("A?B"));
    QCOMPARE(encode8bit(QString::fromUtf8("\u2500\u20AC\u4E2D")), QByteArray("?\x80?"));
    QCOMPARE(encode8bit(QString::fromUtf8("\u2122\u0152\u0153\u0178\u02DC")), QByteArray("\x99\x8C\x9C\x9F\x98"));
    QCOMPARE(encode8bit(QString(QChar(0xFFFD))), QByteArray("?"));
    QCOMPARE(encode8bit(QString(QChar(0x2121))), QByteArray("?")); // next to U+2122
    QCOMPARE(encode8bit(QString(QChar(0x0151))), QByteArray("?")); // next to U+0152
}

void TestErrors::encodeSurrogates()
{
    // One character outside the BMP is one '?'.
    QCOMPARE(encode8bit(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
    // Lone halves are one '?' each.
    QString lone;
    lone += QChar(0xD800);
    lone += QLatin1Char('x');
    lone += QChar(0xDC00);
    QCOMPARE(encode8bit(lone), QByteArray("?x?"));
    QString trailingHigh = QStringLiteral("z");
    trailingHigh += QChar(0xD83D);
    QCOMPARE(encode8bit(trailingHigh), QByteArray("z?"));
    QVERIFY(!encodable8bit(QString::fromUtf8("\U0001F600")));
}

void TestErrors::encodableCheck()
{
    QVERIFY(encodable8bit(QStringLiteral("plain ASCII")));
    QVERIFY(encodable8bit(QString::fromUtf8("café – “quoted” €")));
    QVERIFY(!encodable8bit(QString::fromUtf8("Ā")));
    QVERIFY(!encodable8bit(QString(QChar(0x0080))));
    QVERIFY(encodable8bit(QString(QChar(0x0081))));
    QVERIFY(!encodable8bit(QString::fromUtf8("abc\u4E2D")));
}

void TestErrors::emptyText()
{
    QCOMPARE(decode8bit(QByteArray()), QString());
    QVERIFY(encode8bit(QString()).isEmpty());
    QVERIFY(encodable8bit(QString()));
    QVERIFY(encodable8bit(QStringView()));
}

void TestErrors::largeTextIsFast()
{
    // The code page is used on files of some 20 MB: both directions must be plain table work.
    constexpr qsizetype size = 20 * 1024 * 1024;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);

    QElapsedTimer timer;
    timer.start();
    const QString text = decode8bit(bytes);
    const QByteArray back = encode8bit(text);
    const bool ok = encodable8bit(text);
    const qint64 ms = timer.elapsed();
    QVERIFY(ok);
    QVERIFY(back == bytes);
    // Generous: well under a second in an optimised build, a few in a sanitiser build.
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("20 MB took %1 ms").arg(ms)));
}

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
