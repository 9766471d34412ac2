// The file list: which files it admits, their order, the highlight, and failures.

#include "platform/errors.h"
#include "platform/controls/file_list_box.h"

#include <QtTest>
#include <QSignalSpy>

using platform::FileListBox;
using platform::FilePattern;

namespace {
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList entries(const FileListBox &list)
{
    QStringList names;
    for (int i = 0; i < list.listCount(); ++i)
        names << list.list(i);
    return names;
}
} // namespace

class TestFileListBox : public QObject {
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void admitsRegularFilesOnly();
    void sortsWithoutRegardToCase();
    void reportsPathWithoutTrailingSlash_data();
    void reportsPathWithoutTrailingSlash();
    void unreadableDirectoryLeavesListAsItWas();
    void highlight();
    void rightPressKeepsHighlight();
    void refreshKeepsHighlightedName();
};

void TestFileListBox::pattern_data()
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

void TestFileListBox::pattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(FilePattern(pattern).matches(name), matches);
}

void TestFileListBox::admitsRegularFilesOnly()
{
    QTemporaryDir dir;
    touch(dir.filePath("plain.bat"));
    touch(dir.filePath(".hidden.bat"));
    touch(dir.filePath("target.txt"));
    QDir(dir.path()).mkdir("folder.bat");
    QVERIFY(QFile::link(dir.filePath("target.txt"), dir.filePath("link.bat")));
    QVERIFY(QFile::link(dir.filePath("nothing-here"), dir.filePath("dangling.bat")));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    QCOMPARE(entries(list), (QStringList{"link.bat", "plain.bat"}));
}

void TestFileListBox::sortsWithoutRegardToCase()
{
    QTemporaryDir dir;
    for (const char *name : {"b.bat", "C.BAT", "a.BAT", "A1.bat", "_x.bat", "10.bat", "9.bat"})
        touch(dir.filePath(name));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    QCOMPARE(entries(list), (QStringList{"10.bat", "9.bat", "_x.bat", "a.BAT", "A1.bat", "b.bat", "C.BAT"}));
}

void TestFileListBox::reportsPathWithoutTrailingSlash_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("reported");
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("trailing slash") << "/tmp/" << "/tmp";
    QTest::newRow("dots") << "/tmp/../tmp/./" << "/tmp";
}

void TestFileListBox::reportsPathWithoutTrailingSlash()
{
    QFETCH(QString, given);
    QFETCH(QString, reported);
    FileListBox list;
    list.setPath(given);
    QCOMPARE(list.path(), reported);
}

void TestFileListBox::unreadableDirectoryLeavesListAsItWas()
{
    QTemporaryDir dir;
    touch(dir.filePath("keep.bat"));
    touch(dir.filePath("a-file"));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    list.setListIndex(0);
    for (const QString &bad : {dir.filePath("missing"), dir.filePath("a-file")}) {
        try {
            list.setPath(bad);
            QFAIL(qPrintable("listed " + bad));
        } catch (const platform::PlatformError &e) {
            QCOMPARE(e.number(), int(platform::ERR_PATH_NOT_FOUND));
        }
        QCOMPARE(list.path(), dir.path());
        QCOMPARE(entries(list), QStringList{"keep.bat"});
        QCOMPARE(list.listIndex(), 0);
    }
}

void TestFileListBox::highlight()
{
    QTemporaryDir dir;
    for (const char *name : {"a.bat", "b.bat", "c.bat"})
        touch(dir.filePath(name));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &FileListBox::click);
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.fileName(), QString());

    list.setFocus();
    QCOMPARE(list.listIndex(), -1); // focus alone highlights nothing
    QCOMPARE(clicks.size(), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
    QCOMPARE(list.listIndex(), 1);
    QCOMPARE(list.fileName(), QStringLiteral("b.bat"));
    QCOMPARE(clicks.size(), 1);

    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.fileName(), QStringLiteral("c.bat"));
    QCOMPARE(clicks.size(), 2);

    list.setListIndex(0);
    QCOMPARE(list.fileName(), QStringLiteral("a.bat"));
    QCOMPARE(clicks.size(), 3);

    list.setPath(dir.path());
    QCOMPARE(list.listIndex(), -1); // a new path starts without a highlight
}

void TestFileListBox::rightPressKeepsHighlight()
{
    QTemporaryDir dir;
    for (const char *name : {"a.bat", "b.bat"})
        touch(dir.filePath(name));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setListIndex(0);
    QSignalSpy presses(&list, &FileListBox::mouseDown);
    const QPoint onB = list.visualRect(list.model()->index(1, 0)).center();
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, onB);
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, onB);
    QCOMPARE(list.listIndex(), 0);
    QCOMPARE(presses.size(), 1);
    QCOMPARE(presses[0][0].value<Qt::MouseButton>(), Qt::RightButton);
}

void TestFileListBox::refreshKeepsHighlightedName()
{
    QTemporaryDir dir;
    for (const char *name : {"b.bat", "c.bat"})
        touch(dir.filePath(name));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    list.setListIndex(1); // c.bat
    touch(dir.filePath("a.bat"));
    list.refresh();
    QCOMPARE(entries(list), (QStringList{"a.bat", "b.bat", "c.bat"}));
    QCOMPARE(list.fileName(), QStringLiteral("c.bat"));
    QVERIFY(QFile::remove(dir.filePath("c.bat")));
    list.refresh();
    QCOMPARE(list.listIndex(), -1);
}

QTEST_MAIN(TestFileListBox)
#include "test_file_list_box.moc"
