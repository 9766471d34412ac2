// SPDX-License-Identifier: GPL-3.0-or-later
// The file list: the path it reports, the highlight, refreshing, and failures. Which names it holds
// and their order come from the directory scan (test_directory_scan).

#include "platform/errors.h"
#include "platform/controls/file_list_box.h"
#include "platform/files/path_codec.h"
#include "temp_files.h"

#include <QtTest>
#include <QScopeGuard>
#include <QSignalSpy>

#include <unistd.h>

using platform::FileListBox;

namespace {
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
    void reportsPathWithoutTrailingSlash_data();
    void reportsPathWithoutTrailingSlash();
    void unreadableDirectoryLeavesListAsItWas();
    void highlight();
    void rightPressKeepsHighlight();
    void refreshKeepsHighlightedName();
    void sameEntriesKeepTheirRows();
    void everyEntryAsWideAsTheWidestName_data();
    void everyEntryAsWideAsTheWidestName();
};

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

// Read again and found the same, the rows stay (a screen reader holds objects for them); the
// highlight goes as a new listing's would.
void TestFileListBox::sameEntriesKeepTheirRows()
{
    QTemporaryDir dir;
    for (const char *name : {"b.bat", "c.bat"})
        touch(dir.filePath(name));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    list.setListIndex(1);
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    QSignalSpy listings(&list, &FileListBox::listing);
    list.refresh();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(list.fileName(), QStringLiteral("c.bat"));
    list.setPath(dir.path());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(list.listIndex(), -1);
    touch(dir.filePath("a.bat"));
    list.refresh();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(entries(list), (QStringList{"a.bat", "b.bat", "c.bat"}));
    QCOMPARE(listings.count(), 3);
}

void TestFileListBox::everyEntryAsWideAsTheWidestName_data()
{
    QTest::addColumn<QByteArray>("wide");
    QTest::newRow("ASCII") << QByteArray(60, 'W') + ".bat";
    QTest::newRow("UTF-8") << QByteArray(30, 'x') + QByteArray("\xc3\x89").repeated(30) + ".bat";
    QTest::newRow("not UTF-8, shown as U+FFFD") << QByteArray("\xe9").repeated(60) + ".bat";
}

void TestFileListBox::everyEntryAsWideAsTheWidestName()
{
    // The widest name sets the width of every entry (uniform sizes), so the list scrolls sideways
    // to its end; refreshing keeps the highlight on it, whatever its bytes.
    QFETCH(QByteArray, wide);
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    const auto removeIt = qScopeGuard([&] { unlink((root + wide).constData()); });
    touch(dir.filePath("a.bat"));
    touch(dir.filePath("zz.bat"));
    writeNativeFile(root + wide, {});
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    QCOMPARE(list.listCount(), 3);
    const int row = int(entries(list).indexOf(platform::decodePath(wide)));
    QVERIFY(row >= 0);
    const int shown = list.fontMetrics().horizontalAdvance(platform::displayPath(list.list(row)));
    for (int i = 0; i < list.listCount(); ++i)
        QVERIFY(list.sizeHintForIndex(list.model()->index(i, 0)).width() >= shown);
    list.setListIndex(row);
    touch(dir.filePath("b.bat"));
    list.refresh();
    QCOMPARE(list.fileName(), platform::decodePath(wide));
}

QTEST_MAIN(TestFileListBox)
#include "test_file_list_box.moc"
