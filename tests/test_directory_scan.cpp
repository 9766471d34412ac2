// SPDX-License-Identifier: GPL-3.0-or-later
// Which names of a directory the scan admits, their order, and the patterns they are matched with.

#include "platform/files/directory_scan.h"
#include "temp_files.h"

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

QTEST_GUILESS_MAIN(TestDirectoryScan)
#include "test_directory_scan.moc"
