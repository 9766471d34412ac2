// SPDX-License-Identifier: GPL-3.0-or-later
// Which names of a directory the scan admits, their order, and the patterns they are matched with.

#include "platform/files/directory_scan.h"
#include "platform/files/path_codec.h"
#include "scanned_files.h"
#include "temp_files.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using platform::decodePath;
using platform::FilePattern;
using platform::scanNames;

namespace {

// The order the list has always had: the case-folded names, then the names themselves, as UTF-16.
QStringList sortedAsTheListSorts(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QString fa = a.toCaseFolded(), fb = b.toCaseFolded();
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

} // namespace

class TestDirectoryScan : public QObject {
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void admitsRegularFilesOnly();
    void sortsWithoutRegardToCase();
    void orderMatchesFoldedKeysThenNames();
    void namesNotUtf8KeepTheirBytes();
    void directoryOfManyReads();
    void largeDirectoryGivenOutAsItIsRead();
    void abandonedScanCallsNothingMore();
};

void TestDirectoryScan::pattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower") << "*.bat"
                           << "run.bat" << true;
    QTest::newRow("upper") << "*.bat"
                           << "RUN.BAT" << true;
    QTest::newRow("mixed") << "*.bat"
                           << "Run.bAt" << true;
    QTest::newRow("other ext") << "*.bat"
                               << "run.txt" << false;
    QTest::newRow("ext inside") << "*.bat"
                                << "run.bat.txt" << false;
    QTest::newRow("no dot") << "*.bat"
                            << "runbat" << false;
    QTest::newRow("question mark") << "a?.bat"
                                   << "AB.BAT" << true;
    QTest::newRow("question mark too short") << "a?.bat"
                                             << "a.bat" << false;
    QTest::newRow("all") << "*.*"
                         << "x.y" << true;
    QTest::newRow("folds beyond ASCII")
        << "*.bak" << QString::fromUtf8("x.BA\u212A") << true; // Kelvin sign
    QTest::newRow("beyond ASCII, no match") << "*.bat" << QString::fromUtf8("x.b\u00E4t") << false;
    QTest::newRow("suffix beyond ASCII")
        << QString::fromUtf8("*.\u00E4") << QString::fromUtf8("x.\u00C4") << true;
    QTest::newRow("only the suffix") << "*.bat"
                                     << ".bat" << true;
    QTest::newRow("shorter than the suffix") << "*.bat"
                                             << "at" << false;
}

void TestDirectoryScan::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const FilePattern filePattern(pattern);
    QCOMPARE(filePattern.matches(name), matches);
    // The scan decides an ASCII name on its bytes where the pattern allows it: the same answer.
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && filePattern.decidesAsciiNames())
        QCOMPARE(filePattern.matchesAscii(name.toLatin1()), matches);
}

void TestDirectoryScan::admitsRegularFilesOnly()
{
    QTemporaryDir dir;
    touch(dir.filePath("plain.bat"));
    touch(dir.filePath(".hidden.bat"));
    touch(dir.filePath("target.txt"));
    touch(dir.filePath("plain.bat.txt"));
    touch(dir.filePath("bat"));
    QDir(dir.path()).mkdir("folder.bat");
    QVERIFY(QFile::link(dir.filePath("target.txt"), dir.filePath("link.bat")));
    QVERIFY(QFile::link(dir.filePath("nothing-here"), dir.filePath("dangling.bat")));
    QVERIFY(QFile::link(dir.filePath("folder.bat"), dir.filePath("folder-link.bat")));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("pipe.bat")).constData(), 0600), 0);
    // Folders, links to folders, dangling links, pipes and hidden files are no entries.
    QCOMPARE(scanFiles(dir.path(), FilePattern("*.bat")), (QStringList{"link.bat", "plain.bat"}));
}

void TestDirectoryScan::sortsWithoutRegardToCase()
{
    QTemporaryDir dir;
    for (const char *name : {"b.bat", "C.BAT", "a.BAT", "A1.bat", "_x.bat", "10.bat", "9.bat"})
        touch(dir.filePath(name));
    QCOMPARE(scanFiles(dir.path(), FilePattern("*.bat")),
             (QStringList{"10.bat", "9.bat", "_x.bat", "a.BAT", "A1.bat", "b.bat", "C.BAT"}));
}

void TestDirectoryScan::orderMatchesFoldedKeysThenNames()
{
    // Names that agree in their first eight folded units or differ only in case, of every length
    // around eight, with letters beyond ASCII: the order is the folded key's, then the name's.
    QTemporaryDir dir;
    QStringList names;
    // Past sixteen bytes too, and units whose UTF-16 order is not their code points' (a surrogate
    // pair sorts before U+FF21), a Kelvin sign that folds to "k", an uppercase beyond ASCII.
    const QStringList stems{"backup0",
                            "BACKUP0",
                            "Backup",
                            "b",
                            "bäckup0",
                            "BÄCKUP0",
                            "ßackup",
                            "ssackup",
                            "backup0é",
                            "backup-of-the-disk",
                            "BACKUP-OF-THE-DISK",
                            "backup-of-the-dÍsk",
                            QString::fromUtf8("\U0001F600"),
                            QString::fromUtf8("\uFF21"),
                            QString::fromUtf8("\uFF41"),
                            QString::fromUtf8("\u212A"),
                            "k",
                            "K"};
    for (const QString &stem : stems)
        for (const char *tail : {"", "1", "12", "1a", "1A"})
            names.append(stem + QString::fromLatin1(tail) + ".bat");
    for (const QString &name : names)
        touch(dir.filePath(name));
    QCOMPARE(scanFiles(dir.path(), FilePattern("*.bat")), sortedAsTheListSorts(names));
}

void TestDirectoryScan::namesNotUtf8KeepTheirBytes()
{
    // Latin-1 bytes that are not UTF-8, beside the same names in UTF-8 and ASCII names they fold
    // near: each listed as its own bytes, decoded as the codec decodes it, in the list's order.
    QTemporaryDir dir;
    const QList<QByteArray> native{"caf\xe9.bat",     "CAF\xc9.BAT",  "caf\xc3\xa9.bat",
                                   "CAF\xc3\x89.BAT", "\xff\xfe.bat", "cafe.bat",
                                   "caf.bat",         "caf\xe9.txt",  "x.BA\xe2\x84\xaa"};
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const auto removeThem = qScopeGuard([&] {
        for (const QByteArray &name : native)
            unlink((root + name).constData());
    });
    for (const QByteArray &name : native)
        writeNativeFile(root + name, {});
    QStringList decoded;
    for (const QByteArray &name : native)
        if (name.toLower().endsWith(".bat"))
            decoded << decodePath(name);
    const platform::ScannedNames names = scanNames(dir.path(), FilePattern("*.bat"));
    QCOMPARE(namesOf(names), sortedAsTheListSorts(decoded));
    for (qsizetype i = 0; i < names.size(); ++i) {
        QVERIFY(native.contains(names.bytes(i).toByteArray()));
        QCOMPARE(decodePath(names.bytes(i)), names.name(i));
        QCOMPARE(names.indexOf(names.name(i)), i);
    }
    QCOMPARE(names.indexOf(decodePath("caf\xe9.txt")), -1);
    QCOMPARE(names.indexOf(QString(QChar(0xD800))), -1); // a lone surrogate no byte stands for
    // A name beyond ASCII can match an ASCII pattern by its folding.
    QCOMPARE(scanFiles(dir.path(), FilePattern("*.bak")),
             QStringList{decodePath("x.BA\xe2\x84\xaa")});
}

void TestDirectoryScan::directoryOfManyReads()
{
    // More entries than three reads of the directory hold (each block's names are sorted apart and
    // the blocks merged), of mixed case, among other files.
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 20000; ++i) {
        const QString name =
            QStringLiteral("%1%2.%3")
                .arg(i % 3 ? "Run-the-nightly-backup-of-the-work-disk-" : "setup-the-work-disk-")
                .arg((i * 7919) % 100003, 6, 10, QLatin1Char('0'))
                .arg(i % 4 == 0 ? "txt"
                     : i % 2    ? "BAT"
                                : "bat");
        touch(dir.filePath(name));
        if (!name.endsWith("txt"))
            names << name;
    }
    QCOMPARE(scanFiles(dir.path(), FilePattern("*.bat")), sortedAsTheListSorts(names));
}

namespace {

// A directory of several reads: names long enough that 20,000 fill more than two.
QStringList makeLargeDirectory(const QString &dir)
{
    QStringList names;
    for (int i = 0; i < 20000; ++i) {
        const QString name = QStringLiteral("Run-the-nightly-backup-of-the-work-disk-%1.BAT")
                                 .arg(i, 6, 10, QLatin1Char('0'));
        touch(dir + "/" + name);
        names << name;
    }
    return sortedAsTheListSorts(names);
}

} // namespace

void TestDirectoryScan::largeDirectoryGivenOutAsItIsRead()
{
    QTemporaryDir dir;
    const QStringList all = makeLargeDirectory(dir.path());
    std::atomic<int> told{0};
    platform::NameScan scan(dir.path(), FilePattern("*.bat"), [&] { ++told; });
    // Nothing more is read until it is asked to go on.
    QTest::qWait(100);
    QCOMPARE(int(told), 0);
    scan.goOn();
    bool finished = true;
    const std::optional<platform::ScannedNames> first = scan.takeNames(&finished);
    QVERIFY(first);
    // What came of the first read at once, in the list's order; the rest later.
    QVERIFY(!finished || told > 0);
    const QStringList part = namesOf(*first);
    QVERIFY(!part.isEmpty());
    QVERIFY2(part.size() < all.size() || told > 0,
             "the whole directory was read before the scan returned");
    QCOMPARE(part, sortedAsTheListSorts(part));
    QVERIFY(
        std::all_of(part.begin(), part.end(), [&](const QString &n) { return all.contains(n); }));

    QStringList last = part;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            bool done = false;
            if (std::optional<platform::ScannedNames> more = scan.takeNames(&done))
                last = namesOf(*more);
            return done;
        }(),
        10000);
    QCOMPARE(last, all);
    // Nothing more to take once all was taken.
    bool done = false;
    QVERIFY(!scan.takeNames(&done));
    QVERIFY(done);
}

void TestDirectoryScan::abandonedScanCallsNothingMore()
{
    QTemporaryDir dir;
    makeLargeDirectory(dir.path());
    auto told = std::make_shared<std::atomic<int>>(0);
    for (int round = 0; round < 5; ++round) {
        auto scan = std::make_unique<platform::NameScan>(dir.path(), FilePattern("*.bat"),
                                                         [told] { ++*told; });
        scan->goOn();
        QTest::qWait(round * 5);
        scan.reset();
        const int then = *told;
        QTest::qWait(100);
        QCOMPARE(int(*told), then);
    }
}

QTEST_GUILESS_MAIN(TestDirectoryScan)
#include "test_directory_scan.moc"
