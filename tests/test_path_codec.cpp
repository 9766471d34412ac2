// SPDX-License-Identifier: GPL-3.0-or-later
// The path codec, and names that are not UTF-8 carried byte for byte through every file call that
// takes a path: the settings record, the directory scan, the file list and the line reader; a name
// no byte string stands for refused at every door of the files room.

#include "main_window/settings_file.h"
#include "platform/controls/file_list_box.h"
#include "platform/errors.h"
#include "platform/files/atomic_write.h"
#include "platform/files/current_directory.h"
#include "platform/files/directories.h"
#include "platform/files/directory_scan.h"
#include "platform/files/file_identity.h"
#include "platform/files/line_search.h"
#include "platform/files/path_codec.h"
#include "platform/files/record_file.h"
#include "platform/files/remove_file.h"
#include "platform/files/text_file.h"
#include "platform/files/whole_file.h"
#include "scanned_files.h"
#include "temp_files.h"
#include "thrown.h"
#include "temp_dir.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace platform;

namespace {

// Checks the conversion between path bytes and text, then drives file routines with names that use
// it. A byte that is no part of valid UTF-8 is held as one unpaired surrogate, U+DC00 plus the
// byte, so 0xE9 becomes U+DCE9 and encoding gives 0xE9 back. The first tests call the codec
// directly with tables, exhaustive pairs and random strings; the later ones create a Latin-1 named
// directory and file on disk and pass their decoded names to the settings record, scan, list and
// line reader. The last test runs a table of calls with surrogates that stand for no byte and
// expects ERR_BAD_FILE_NAME.
QString escaped(char16_t byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

// A directory "café" and a file "résumé.bat" in it, both spelt in Latin-1: byte 0xE9 is not UTF-8.
struct Latin1Names {
    // The initializers run in the order of declaration: rootBytes needs root, and dirBytes needs
    // rootBytes, so these three must stay in this order.
    TempDir root;
    QByteArray rootBytes = QFile::encodeName(root.path());
    QByteArray dirBytes = rootBytes + "/caf\xE9";
    QByteArray fileName = "r\xE9sum\xE9.bat";
    QByteArray content = "REM caf\xE9 au lait\r\n@echo off\r\n";
    QString dir;
    QString file;

    Latin1Names()
    {
        // The directory and file are created from byte strings, so the codec under test has no
        // part in what lands on disk.
        makeNativeDirectory(dirBytes);
        writeNativeFile(dirBytes + '/' + fileName, content);
        // The expected text is spelt out by hand instead of being taken from decodePath, so a
        // codec error cannot hide on both sides of a comparison.
        dir = QString::fromUtf8(rootBytes) + QStringLiteral("/caf") + escaped(0xE9);
        file = QStringLiteral("r") + escaped(0xE9) + QStringLiteral("sum") + escaped(0xE9)
               + QStringLiteral(".bat");
    }
};

// Every entry point of the files room that takes a path, called on it.
// clang-format off
const std::pair<const char *, std::function<void(const QString &)>> doors[] = {
    {"writeFileAtomically", [](const QString &p) { writeFileAtomically(p, "new"); }},
    {"fileExists", [](const QString &p) { fileExists(p); }},
    {"LineReader", [](const QString &p) { LineReader r(p); }},
    {"readWholeFile", [](const QString &p) { readWholeFile(p, 1 << 20); }},
    {"LineSearch", [](const QString &p) { LineSearch s(p); }},
    {"RecordFile", [](const QString &p) { RecordFile r(p, 128); }},
    {"removeFile", [](const QString &p) { removeFile(p); }},
    {"statFile", [](const QString &p) { statFile(p); }},
    {"identifyFile", [](const QString &p) { identifyFile(p, 1 << 20); }},
    {"identifyWritten", [](const QString &p) { identifyWritten(p, {}); }},
    {"setCurrentDirectory", [](const QString &p) { setCurrentDirectory(p); }},
    {"scanDirectories", [](const QString &p) { scanDirectories(p); }},
    {"isDirectory", [](const QString &p) { isDirectory(p); }},
    {"scanNames", [](const QString &p) { scanNames(p, FilePattern(QStringLiteral("*.*"))); }},
};
// clang-format on

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the rows for
// the slot of the same name without that ending.
class TestPathCodec : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void everyShortByteStringRoundTrips();
    void randomByteStringsRoundTrip();
    void unpairedSurrogateHasNoBytes_data();
    void unpairedSurrogateHasNoBytes();
    void display_data();
    void display();

    void settingsRecordHoldsTheBytes();
    void settingsRecordRefusesTextWithoutBytes_data();
    void settingsRecordRefusesTextWithoutBytes();
    void scanListsTheFile();
    void fileListListsAndShowsTheFile_data();
    void fileListListsAndShowsTheFile();
    void lineReaderOpensTheFile();
    void everyDoorRefusesANameWithoutBytes_data();
    void everyDoorRefusesANameWithoutBytes();
};

void TestPathCodec::decode_data()
{
    // Each row is checked in both directions, so the text must be the exact decoding of the bytes
    // and also encode back to them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ASCII") << QByteArray("/home/user/BATCH") << QStringLiteral("/home/user/BATCH");
    QTest::newRow("UTF-8") << QByteArray("/caf\xC3\xA9/\xE2\x82\xAC")
                           << QString::fromUtf8("/café/€");
    // In UTF-16 this character is the surrogate pair D83D DE00. A proper pair has to be encoded as
    // one four-byte sequence, not as two stray surrogates.
    QTest::newRow("outside the BMP")
        << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("\U0001F600");
    QTest::newRow("highest code point")
        << QByteArray("\xF4\x8F\xBF\xBF") << QString::fromUcs4(U"\U0010FFFF");
    QTest::newRow("Latin-1") << QByteArray("caf\xE9") << QStringLiteral("caf") + escaped(0xE9);
    QTest::newRow("lone continuation") << QByteArray("a\x80z") << "a" + escaped(0x80) + "z";
    QTest::newRow("truncated at the end") << QByteArray("a\xC3") << "a" + escaped(0xC3);
    // E2 82 begins a three-byte sequence that the slash cuts short. Both bytes are escaped singly
    // and the slash survives as a separator.
    QTest::newRow("truncated before ASCII")
        << QByteArray("\xE2\x82/") << escaped(0xE2) + escaped(0x82) + "/";
    // C0 AF carries the bits of 0x2F, the slash, in two bytes. Accepting it would create a
    // separator that the name does not have, and encoding would return 2F instead of C0 AF.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << escaped(0xC0) + escaped(0xAF);
    QTest::newRow("overlong three bytes")
        << QByteArray("\xE0\x80\xAF") << escaped(0xE0) + escaped(0x80) + escaped(0xAF);
    // These four bytes would work out to 0x110000, one past the last code point, so each is
    // escaped by itself.
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80")
        << escaped(0xF4) + escaped(0x90) + escaped(0x80) + escaped(0x80);
    QTest::newRow("FE FF") << QByteArray("\xFE\xFF") << escaped(0xFE) + escaped(0xFF);
    // The bytes a lax encoder would give U+DC80: they must not decode to the escape of byte 0x80.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xB2\x80") << escaped(0xED) + escaped(0xB2) + escaped(0x80);
    // A name may begin with U+FEFF like any other character; QString::fromUtf8 would drop it.
    QTest::newRow("leading byte-order mark")
        << QByteArray("\xEF\xBB\xBFrun.bat") << QChar(0xFEFF) + QStringLiteral("run.bat");
    // E9 announces a three-byte sequence, but C3 is no continuation byte. Only E9 is escaped, and
    // decoding resumes at C3 to read C3 A9 as one character.
    QTest::newRow("valid after invalid")
        << QByteArray("\xE9\xC3\xA9") << escaped(0xE9) + QString::fromUtf8("é");
}

void TestPathCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodePath(bytes), text);
    // Starts false, so the test passes only if encodePath sets it to true.
    bool ok = false;
    QCOMPARE(encodePath(text, &ok), bytes);
    QVERIFY(ok);
}

void TestPathCodec::everyShortByteStringRoundTrips()
{
    // Both bytes run from 1 to 255, which makes 65025 strings. NUL is left out because no path can
    // contain it.
    QByteArray two(2, '\0');
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            two[0] = char(a);
            two[1] = char(b);
            bool ok = false;
            if (encodePath(decodePath(two), &ok) != two || !ok)
                QFAIL(qPrintable(
                    QStringLiteral("%1 %2 does not come back").arg(a, 2, 16).arg(b, 2, 16)));
        }
    }
}

void TestPathCodec::randomByteStringsRoundTrip()
{
    // Mostly high bytes, so that sequences of every length are cut, overlong and valid by turns.
    QRandomGenerator rng(20240612);
    // The fixed seed above yields the same strings on each run, so a failure can be repeated.
    // Lengths run from 1 to 12; one byte in four on average is drawn from 0x20 to 0x7F, the rest
    // from 0x80 to 0xFF.
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes(1 + int(rng.bounded(12)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(4) == 0 ? 0x20 + rng.bounded(0x60) : 0x80 + rng.bounded(0x80));
        bool ok = false;
        const QByteArray back = encodePath(decodePath(bytes), &ok);
        QVERIFY2(back == bytes && ok, bytes.toHex(' ').constData());
    }
}

void TestPathCodec::unpairedSurrogateHasNoBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The literal is split before the b because b is a hexadecimal digit and would otherwise be
    // read as part of the \xBD escape.
    QTest::newRow("lone high") << "a" + QString(QChar(0xD83D)) + "b"
                               << QByteArray("a\xEF\xBF\xBD"
                                             "b");
    QTest::newRow("high at the end") << "a" + QString(QChar(0xD800)) << QByteArray("a\xEF\xBF\xBD");
    // Escapes start at U+DC80, since bytes below 0x80 are plain ASCII. U+DC7F lies just under that
    // range and is therefore an ordinary lone surrogate.
    QTest::newRow("low below the escapes") << QString(QChar(0xDC7F)) << QByteArray("\xEF\xBF\xBD");
    // A low surrogate followed by a high one is no pair. U+DCE9 still turns into the byte E9,
    // while U+D800 becomes the three bytes of U+FFFD.
    QTest::newRow("high after an escape")
        << escaped(0xE9) + QString(QChar(0xD800)) << QByteArray("\xE9\xEF\xBF\xBD");
}

void TestPathCodec::unpairedSurrogateHasNoBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Starts true, so encodePath has to clear it. It still returns bytes, with U+FFFD in place of
    // the surrogate, which is why callers must look at the flag.
    bool ok = true;
    QCOMPARE(encodePath(text, &ok), bytes);
    QVERIFY(!ok);
}

void TestPathCodec::display_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QString::fromUtf8("/café/\U0001F600")
                           << QString::fromUtf8("/café/\U0001F600");
    // One replacement character appears for each escaped byte, so two adjacent escapes show as two
    // marks.
    QTest::newRow("escaped bytes")
        << "/caf" + escaped(0xE9) + escaped(0x80) << QString::fromUtf8("/caf\uFFFD\uFFFD");
    QTest::newRow("lone high") << QString(QChar(0xD800)) + "x" << QString::fromUtf8("\uFFFDx");
}

void TestPathCodec::display()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(displayPath(path), shown);
}

void TestPathCodec::settingsRecordHoldsTheBytes()
{
    Latin1Names names;
    const QString ini = names.root.filePath("kestrova.inf");
    const QByteArray stored = names.dirBytes + '/';
    settings_file::writeBatchPath(ini, names.dir + '/');
    // The record is the length in a low byte and a zero byte, then the path. The length counts
    // bytes: 0xE9 counts as one. The expectation holds while the stored path is shorter than 256
    // bytes.
    QCOMPARE(readFile(ini), QByteArray(1, char(stored.size())) + '\0' + stored);
    const QString read = settings_file::readBatchPath(ini);
    QCOMPARE(read, names.dir + '/');
    QCOMPARE(encodePath(read), stored);
}

void TestPathCodec::settingsRecordRefusesTextWithoutBytes_data()
{
    QTest::addColumn<QString>("directory");
    QTest::newRow("lone surrogate") << "/typed" + QString(QChar(0xD800)) + "/";
    QTest::newRow("NUL") << QStringLiteral("/a") + QChar(0) + QStringLiteral("/b/");
}

void TestPathCodec::settingsRecordRefusesTextWithoutBytes()
{
    QFETCH(QString, directory);
    TempDir dir;
    const QString ini = dir.filePath("kestrova.inf");
    // A valid record is written first, so the last comparison can show that a refused write leaves
    // the old contents in place.
    settings_file::writeBatchPath(ini, QStringLiteral("/old/"));
    const QByteArray before = readFile(ini);
    QCOMPARE(thrownNumber([&] { settings_file::writeBatchPath(ini, directory); }),
             int(ERR_BAD_FILE_NAME));
    QCOMPARE(readFile(ini), before);
}

void TestPathCodec::scanListsTheFile()
{
    Latin1Names names;
    // In the third pattern each question mark must match one escaped byte, and .BAT must match
    // .bat despite the case.
    for (const char *pattern : {"*.bat", "*.*", "r?sum?.BAT"})
        QCOMPARE(scanFiles(names.dir, FilePattern(pattern)), QStringList{names.file});
}

void TestPathCodec::fileListListsAndShowsTheFile_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("absolute") << false;
    QTest::newRow("relative to the current directory") << true;
}

void TestPathCodec::fileListListsAndShowsTheFile()
{
    QFETCH(bool, relative);
    Latin1Names names;
    const QString before = QDir::currentPath();
    // Runs even when a failed check returns early. Being declared after names, it is destroyed
    // first and so leaves the temporary directory before that object goes away.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    if (relative)
        QVERIFY(QDir::setCurrent(names.root.path()));
    FileListBox list;
    list.setPattern(QStringLiteral("*.bat"));
    list.setPath(relative ? QStringLiteral("./caf") + escaped(0xE9) + '/' : names.dir);
    // Both rows expect the same absolute path without a trailing slash, although the relative one
    // is given with a leading dot and a slash at the end.
    QCOMPARE(encodePath(list.path()), names.dirBytes);
    QCOMPARE(list.listCount(), 1);
    // The list entry keeps the escapes so that it still names the file; just the delegate's
    // display text below swaps them for U+FFFD.
    QCOMPARE(list.list(0), names.file);
    const auto *delegate = qobject_cast<QStyledItemDelegate *>(list.itemDelegate());
    QVERIFY(delegate);
    QCOMPARE(delegate->displayText(list.model()->index(0, 0).data(), QLocale()),
             QString::fromUtf8("r\uFFFDsum\uFFFD.bat"));
}

void TestPathCodec::lineReaderOpensTheFile()
{
    Latin1Names names;
    LineReader reader(names.dir + '/' + names.file);
    // Line endings are removed, but the content stays raw bytes: 0xE9 comes back undecoded.
    QCOMPARE(reader.readLine(), QByteArray("REM caf\xE9 au lait"));
    QCOMPARE(reader.readLine(), QByteArray("@echo off"));
    QVERIFY(reader.atEnd());
}

void TestPathCodec::everyDoorRefusesANameWithoutBytes_data()
{
    QTest::addColumn<int>("door");
    QTest::addColumn<QString>("name");
    // Lone surrogates that are no escaped byte: typed text may hold one, no file can be named by it.
    const QString lone[] = {QString(QChar(0xD800)), QString(QChar(0xDC41))};
    // Fourteen calls with two surrogates each give 28 rows. U+DC41 would stand for the byte 0x41,
    // an ASCII letter, which has no escaped form.
    for (int d = 0; d < int(std::size(doors)); ++d) {
        for (const QString &unit : lone)
            QTest::addRow("%s, U+%04X", doors[d].first, unit.at(0).unicode())
                << d << "a" + unit + ".bat";
    }
}

void TestPathCodec::everyDoorRefusesANameWithoutBytes()
{
    QFETCH(int, door);
    QFETCH(QString, name);
    // The file and folder that a lossy encoding (U+FFFD's bytes for the surrogate) would name.
    TempDir root;
    const QString decoy = root.filePath(QString::fromUtf8("aï¿½.bat"));
    writeFile(decoy, "old");
    const QString decoyFolder = root.filePath(QString::fromUtf8("dï¿½"));
    QVERIFY(QDir().mkdir(decoyFolder));
    const QString cwd = QDir::currentPath();
    // Takes the surrogate out of the name and puts it in the folder too, so the second call below
    // meets it in both parts of the path.
    const QString path = root.filePath(QStringLiteral("d") + name.mid(1, 1)) + '/' + name;

    QCOMPARE(thrownNumber([&] { doors[door].second(root.filePath(name)); }),
             int(ERR_BAD_FILE_NAME));
    QCOMPARE(thrownNumber([&] { doors[door].second(path); }), int(ERR_BAD_FILE_NAME));
    QCOMPARE(readFile(decoy), QByteArray("old"));
    QCOMPARE(QDir(decoyFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // One of the calls is setCurrentDirectory, so a refusal must also leave the process where it
    // was.
    QCOMPARE(QDir::currentPath(), cwd);
}

// Supplies main and the application object that the list widget needs. The generated moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPathCodec)
#include "test_path_codec.moc"
