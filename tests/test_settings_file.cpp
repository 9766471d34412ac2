// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's record: reading what is stored, writing it back, and malformed files.

#include "main_window/settings_file.h"
#include "platform/errors.h"
#include "thrown.h"
#include "unprivileged.h"
#include "temp_files.h"

#include <QtTest>

using namespace settings_file;

namespace {
// Exercises readBatchPath, writeBatchPath and pathIn on real files in temporary directories. The
// record under test is a two-byte length, low byte first, at the start of the file, followed by
// that many bytes of directory. Stored bytes come from writeBatchPath or, for malformed files,
// straight from writeFile; the tests then compare the value read, the bytes left in the file, or
// the number of the PlatformError thrown. The constant names the one file in the real root that no
// test may bring into being.
const QString rootFile = QStringLiteral("/kestrova.inf");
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
    void readOnlyFileIsRead();
    void writeKeepsTheRestOfTheFile();
    void tooLongDirectoryIsNotWritten();
    void missingDirectoryFails();
    void pathInTheWindowsDirectory_data();
    void pathInTheWindowsDirectory();
    void neverInTheRoot_data();
    void neverInTheRoot();
};

void TestSettingsFile::missingFileIsCreatedEmpty()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    QCOMPARE(readBatchPath(ini), QString());
    QVERIFY(QFile::exists(ini));
    // The read creates the file but stores no length in it. An empty file therefore has to read as
    // no directory, while a file of one byte is an error (see malformedRecordFails_data).
    QCOMPARE(QFileInfo(ini).size(), 0);
    QCOMPARE(readBatchPath(ini), QString()); // and the empty file reads as no directory
}

void TestSettingsFile::reads_data()
{
    // A directory as the program stores it, and bytes some other writer left after it.
    QTest::addColumn<QString>("directory");
    // Appended behind the record, so that a reader going past the stored length would return some
    // of it.
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("nine characters") << "/a/BATCH/" << QByteArray();
    QTest::newRow("rest of the record and further records ignored")
        << "/srv/bat/" << QByteArray(300, '\xAA');
    QTest::newRow("zero length") << QString() << QByteArray();
    // One slash and 125 letters make 126, the longest directory accepted; 127 is refused both on
    // reading and on writing.
    QTest::newRow("126 characters") << "/" + QString(125, 'd') << QByteArray();
    // The name has 10 characters but 12 bytes in UTF-8. A length counted in one unit and read in
    // the other would cut the name or take in the "zz" behind it.
    QTest::newRow("utf-8 name") << QString::fromUtf8("/home/été/") << QByteArray("zz");
}

void TestSettingsFile::reads()
{
    QFETCH(QString, directory);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeBatchPath(ini, directory);
    appendFile(ini, after);
    // Taken after the append, so the last comparison covers the trailing bytes as well as the
    // record.
    const QByteArray bytes = readFile(ini);
    QCOMPARE(readBatchPath(ini), directory);
    QCOMPARE(readFile(ini), bytes); // reading never rewrites
}

void TestSettingsFile::malformedRecordFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    // Half a length field: the file ends before the second byte. Sizes are given explicitly in
    // these rows because a 0 byte would otherwise end the literal.
    QTest::newRow("one byte") << QByteArray("\x05", 1) << int(platform::ERR_INPUT_PAST_END);
    // The length is one too large and only 126 bytes follow it, so both errors would fit.
    // Expecting the length error fixes the order: the limit is checked before the bytes are read.
    QTest::newRow("length 127") << (QByteArray("\x7f\x00", 2) + QByteArray(126, 'a'))
                                << int(platform::ERR_BAD_RECORD_LENGTH);
    QTest::newRow("length 65535") << QByteArray("\xff\xff/x/", 5)
                                  << int(platform::ERR_BAD_RECORD_LENGTH);
    // 0x14 promises 20 bytes, and the 7 of "/short/" are all there is.
    QTest::newRow("length past the end")
        << QByteArray("\x14\x00/short/", 9) << int(platform::ERR_INPUT_PAST_END);
    // The length of 6 matches the bytes present, so it is the NUL itself that gets the record
    // refused.
    QTest::newRow("NUL inside") << QByteArray("\x06\x00/a\0/b/", 8)
                                << int(platform::ERR_INPUT_PAST_END);
    // No writer of ours stores one: a relative directory would name another folder after each
    // change of the current directory.
    QTest::newRow("relative directory")
        << QByteArray("\x04\x00sub/", 6) << int(platform::ERR_INPUT_PAST_END);
    QTest::newRow("current directory")
        << QByteArray("\x02\x00./", 4) << int(platform::ERR_INPUT_PAST_END);
    // The tilde is not expanded; the text does not begin with a slash and counts as relative like
    // the two rows above.
    QTest::newRow("home shorthand")
        << QByteArray("\x07\x00~/batch", 9) << int(platform::ERR_INPUT_PAST_END);
}

void TestSettingsFile::malformedRecordFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeFile(ini, bytes);
    try {
        readBatchPath(ini);
        QFAIL("a malformed record was read");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), error);
    }
    // A refused record stays as it was: reading neither repairs nor empties the file.
    QCOMPARE(readFile(ini), bytes);
}

void TestSettingsFile::writeThenRead()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeBatchPath(ini, "/a/BATCH/");
    QCOMPARE(readFile(ini), QByteArray("\x09\x00/a/BATCH/", 11));
    QCOMPARE(readBatchPath(ini), QStringLiteral("/a/BATCH/"));
}

void TestSettingsFile::readOnlyFileIsRead()
{
    // A file that cannot be opened for writing (read-only, immutable, on a read-only mount) still
    // tells the directory; writing it fails as it must.
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeBatchPath(ini, "/a/BATCH/");
    QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner));
    QString read;
    int readError = 0, writeError = 0;
    // A process privileged to override file permissions could write the file whatever its mode,
    // hence the wrapper. The lambda only collects results, because a failing QCOMPARE inside it
    // would leave the lambda and not the test.
    QVERIFY(runWithoutCapabilities([&] {
        readError = thrownNumber([&] { read = readBatchPath(ini); });
        writeError = thrownNumber([&] { writeBatchPath(ini, "/b/"); });
    }));
    // Put back before the comparisons, since a failing one leaves the function at once.
    QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // With thrownNumber, -1 means that nothing was thrown; errorOf, used further down, gives 0 for
    // that.
    QCOMPARE(readError, -1);
    QCOMPARE(read, QStringLiteral("/a/BATCH/"));
    QCOMPARE(writeError, int(platform::ERR_PERMISSION_DENIED));
    QCOMPARE(readFile(ini), QByteArray("\x09\x00/a/BATCH/", 11));
}

void TestSettingsFile::writeKeepsTheRestOfTheFile()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeBatchPath(ini, "/a/much/longer/directory/");
    // The first record takes 2 + 25 = 27 bytes and the second 2 + 3 = 5, so the last 22 bytes of
    // the old directory remain and the file is not shortened. The new length keeps them out of the
    // next read.
    writeBatchPath(ini, "/b/");
    QCOMPARE(readBatchPath(ini), QStringLiteral("/b/"));
    // Only the new record's bytes change; what follows them is left as it was.
    QCOMPARE(readFile(ini), QByteArray("\x03\x00/b/much/longer/directory/", 27));
}

void TestSettingsFile::tooLongDirectoryIsNotWritten()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    writeBatchPath(ini, "/old/");
    try {
        writeBatchPath(ini, "/" + QString(126, 'x'));
        QFAIL("a 127-character directory was written");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), int(platform::ERR_BAD_RECORD_LENGTH));
    }
    // The old record is still whole, so the length has to be checked before anything is written
    // over it.
    QCOMPARE(readBatchPath(ini), QStringLiteral("/old/"));
}

void TestSettingsFile::missingDirectoryFails()
{
    QTemporaryDir dir;
    try {
        // Only the file itself is created when missing; a missing directory above it is an error.
        readBatchPath(dir.filePath("gone/kestrova.inf"));
        QFAIL("read through a missing directory");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), int(platform::ERR_PATH_NOT_FOUND));
    }
}

void TestSettingsFile::pathInTheWindowsDirectory_data()
{
    QTest::addColumn<QString>("windowsDir");
    QTest::addColumn<QString>("path"); // empty: fails with 76
    QTest::newRow("configuration directory") << "/home/ann/.config/kestrova/"
                                             << "/home/ann/.config/kestrova/kestrova.inf";
    QTest::newRow("none") << QString() << QString();
    // GetWindowsDir answers "/" when it cannot learn the directory, so refusing the root here also
    // covers that case.
    QTest::newRow("root") << "/" << QString();
    // Two slashes name the root as well, so comparing with "/" alone would not be enough.
    QTest::newRow("root spelled twice") << "//" << QString();
}

void TestSettingsFile::pathInTheWindowsDirectory()
{
    QFETCH(QString, windowsDir);
    QFETCH(QString, path);
    QString got;
    const int error = errorOf([&] { got = pathIn(windowsDir); });
    // When pathIn throws, got keeps its initial null string, which compares equal to the empty
    // path of the failing rows.
    QCOMPARE(got, path);
    QCOMPARE(error, path.isEmpty() ? int(platform::ERR_PATH_NOT_FOUND) : 0);
}

void TestSettingsFile::neverInTheRoot_data()
{
    QTest::addColumn<QString>("ini"); // @ for a temporary directory holding a link to the root
    QTest::newRow("in the root") << rootFile;
    // The text of this path does not show that it lies in the root; the link has to be followed to
    // find out.
    QTest::newRow("through a link to the root") << "@/root-link/kestrova.inf";
    QTest::newRow("no path") << QString();
}

void TestSettingsFile::neverInTheRoot()
{
    // The root is the system's; even a program running as root neither reads nor writes there.
    QFETCH(QString, ini);
    QTemporaryDir dir;
    QVERIFY(QFile::link("/", dir.filePath("root-link")));
    ini.replace("@", dir.path());
    // The machine may already have such a file, so the test asks that its presence does not
    // change, not that it is absent.
    const bool existed = QFile::exists(rootFile);
    // In an ordinary directory, reading a missing file would create it; here the refusal has to
    // come before that.
    QCOMPARE(errorOf([&] { readBatchPath(ini); }), int(platform::ERR_PATH_NOT_FOUND));
    QCOMPARE(errorOf([&] { writeBatchPath(ini, "/b/"); }), int(platform::ERR_PATH_NOT_FOUND));
    QCOMPARE(QFile::exists(rootFile), existed);
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
