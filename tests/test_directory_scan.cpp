// SPDX-License-Identifier: GPL-3.0-or-later
// Which names of a directory the scan admits, their order, and the patterns they are matched with.

#include "platform/files/directory_scan.h"
#include "temp_files.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::FilePattern;
using platform::scanFiles;

class TestDirectoryScan : public QObject {
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void admitsRegularFilesOnly();
    void sortsWithoutRegardToCase();
    void orderMatchesFoldedKeysThenNames();
};

void TestDirectoryScan::pattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower") << "*.bat" << "run.bat" << true;
    QTest::newRow("upper") << "*.bat" << "RUN.BAT" << true;
    QTest::newRow("mixed") << "*.bat" << "Run.bAt" << true;
    QTest::newRow("other ext") << "*.bat" << "run.txt" << false;
    QTest::newRow("ext inside") << "*.bat" << "run.bat.txt" << false;
    QTest::newRow("no dot") << "*.bat" << "runbat" << false;
    QTest::newRow("question mark") << "a?.bat" << "AB.BAT" << true;
    QTest::newRow("question mark too short") << "a?.bat" << "a.bat" << false;
    QTest::newRow("all") << "*.*" << "x.y" << true;
}

void TestDirectoryScan::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(FilePattern(pattern).matches(name), matches);
}

void TestDirectoryScan::admitsRegularFilesOnly()
{
    QTemporaryDir dir;
    touch(dir.filePath("plain.bat"));
    touch(dir.filePath(".hidden.bat"));
    touch(dir.filePath("target.txt"));
    QDir(dir.path()).mkdir("folder.bat");
    QVERIFY(QFile::link(dir.filePath("target.txt"), dir.filePath("link.bat")));
    QVERIFY(QFile::link(dir.filePath("nothing-here"), dir.filePath("dangling.bat")));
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
    const QStringList stems{"backup0", "BACKUP0", "Backup", "b", "bäckup0", "BÄCKUP0", "ßackup", "ssackup", "backup0é"};
    for (const QString &stem : stems)
        for (const char *tail : {"", "1", "12", "1a", "1A"})
            names.append(stem + QString::fromLatin1(tail) + ".bat");
    for (const QString &name : names)
        touch(dir.filePath(name));
    QStringList expected = names;
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const QString fa = a.toCaseFolded(), fb = b.toCaseFolded();
        return fa != fb ? fa < fb : a < b;
    });
    QCOMPARE(scanFiles(dir.path(), FilePattern("*.bat")), expected);
}

QTEST_GUILESS_MAIN(TestDirectoryScan)
#include "test_directory_scan.moc"
