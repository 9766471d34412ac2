// The settings file's record: reading what is stored, writing it back, and malformed files.

#include "main_window/settings_file.h"
#include "platform/errors.h"

#include <QtTest>

using namespace settings_file;

namespace {
QByteArray record(const QByteArray &text)
{
    QByteArray r;
    r.append(char(text.size() & 0xFF)).append(char(text.size() >> 8)).append(text);
    return r;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsCreatedEmpty();
    void reads_data();
    void reads();
    void malformedRecordFails_data();
    void malformedRecordFails();
    void writeThenRead();
    void writeKeepsTheRestOfTheFile();
    void tooLongDirectoryIsNotWritten();
    void missingDirectoryFails();
};

void TestSettingsFile::missingFileIsCreatedEmpty()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    QCOMPARE(ReadBatchPath(ini), QString());
    QVERIFY(QFile::exists(ini));
    QCOMPARE(QFileInfo(ini).size(), 0);
}

void TestSettingsFile::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("nine characters") << record("/a/BATCH/") << "/a/BATCH/";
    QTest::newRow("padded to 128 bytes")
        << (record("/srv/bat/") + QByteArray(128 - 11, '\xAA')) << "/srv/bat/";
    QTest::newRow("longer file, only record 1 counts")
        << (record("/x/") + QByteArray(300, 'z')) << "/x/";
    QTest::newRow("zero length") << record("") << QString();
    QTest::newRow("126 characters") << record("/" + QByteArray(125, 'd')) << "/" + QString(125, 'd');
    QTest::newRow("utf-8 name") << record("/home/\xc3\xa9t\xc3\xa9/") << QString::fromUtf8("/home/été/");
}

void TestSettingsFile::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeFile(ini, bytes);
    QCOMPARE(ReadBatchPath(ini), expected);
    QCOMPARE(readFile(ini), bytes); // reading never rewrites
}

void TestSettingsFile::malformedRecordFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::newRow("one byte") << QByteArray("\x05", 1) << int(platform::ERR_INPUT_PAST_END);
    QTest::newRow("length 127") << (QByteArray("\x7f\x00", 2) + QByteArray(126, 'a'))
                                << int(platform::ERR_BAD_RECORD_LENGTH);
    QTest::newRow("length 65535") << QByteArray("\xff\xff/x/", 5) << int(platform::ERR_BAD_RECORD_LENGTH);
    QTest::newRow("length past the end") << QByteArray("\x14\x00/short/", 9)
                                         << int(platform::ERR_INPUT_PAST_END);
    QTest::newRow("NUL inside") << record(QByteArray("/a\0/b/", 6)) << int(platform::ERR_INPUT_PAST_END);
}

void TestSettingsFile::malformedRecordFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeFile(ini, bytes);
    try {
        ReadBatchPath(ini);
        QFAIL("a malformed record was read");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), error);
    }
    QCOMPARE(readFile(ini), bytes);
}

void TestSettingsFile::writeThenRead()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    WriteBatchPath(ini, "/a/BATCH/");
    QCOMPARE(readFile(ini), QByteArray("\x09\x00/a/BATCH/", 11));
    QCOMPARE(ReadBatchPath(ini), QStringLiteral("/a/BATCH/"));
}

void TestSettingsFile::writeKeepsTheRestOfTheFile()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeFile(ini, record("/a/much/longer/directory/"));
    WriteBatchPath(ini, "/b/");
    QCOMPARE(ReadBatchPath(ini), QStringLiteral("/b/"));
    // Only the new record's bytes change; what follows them is left as it was.
    QCOMPARE(readFile(ini), QByteArray("\x03\x00/b/much/longer/directory/", 27));
}

void TestSettingsFile::tooLongDirectoryIsNotWritten()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeFile(ini, record("/old/"));
    try {
        WriteBatchPath(ini, "/" + QString(126, 'x'));
        QFAIL("a 127-character directory was written");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), int(platform::ERR_BAD_RECORD_LENGTH));
    }
    QCOMPARE(ReadBatchPath(ini), QStringLiteral("/old/"));
}

void TestSettingsFile::missingDirectoryFails()
{
    QTemporaryDir dir;
    try {
        ReadBatchPath(dir.filePath("gone/kestrova.inf"));
        QFAIL("read through a missing directory");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), int(platform::ERR_PATH_NOT_FOUND));
    }
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
