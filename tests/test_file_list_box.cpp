// SPDX-License-Identifier: GPL-3.0-or-later
// The file list: the path it reports, the highlight, refreshing, and failures. Which names it holds
// and their order come from the directory scan (test_directory_scan).

#include "platform/errors.h"
#include "platform/controls/file_list_box.h"
#include "platform/files/path_codec.h"
#include "temp_files.h"
#include "list_entries.h"

#include <QtTest>
#include <QAccessible>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>

#include <unistd.h>

using platform::FileListBox;

// Each test builds a real temporary directory, points a FileListBox at it, drives it with calls,
// synthesized mouse and key events or accessibility actions, and checks the resulting row, name
// and signal counts. The highlight is checked as a row through listIndex(), where -1 means none,
// and usually as a name through fileName(), since a refresh can move a name to another row. Spies
// are created after the setup whose signals should not count. Tests that send input or query
// accessibility wait for the window first.
class TestFileListBox : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so the two names must change together.
    void reportsPathWithoutTrailingSlash_data();
    void reportsPathWithoutTrailingSlash();
    void unreadableDirectoryLeavesListAsItWas();
    void highlight();
    void keysFromNoHighlight_data();
    void keysFromNoHighlight();
    void highlightStaysWithCtrlAndBelowTheEntries();
    void caretOnlyWhileFocused();
    void screenReaderHighlight();
    void rightPressKeepsHighlight();
    void refreshKeepsHighlightedName();
    void refreshOfTheSameNamesKeepsTheEntries();
    void sameEntriesKeepTheirRows();
    void everyEntryAsWideAsTheWidestName_data();
    void everyEntryAsWideAsTheWidestName();
};

void TestFileListBox::reportsPathWithoutTrailingSlash_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("reported");
    // The root is the one path whose slash has to stay, as stripping it would leave nothing.
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("trailing slash") << "/tmp/"
                                    << "/tmp";
    // Dot segments are resolved as well as the slash being dropped: /tmp/../tmp/./ goes up to the
    // root, back into /tmp, and comes out as /tmp.
    QTest::newRow("dots") << "/tmp/../tmp/./"
                          << "/tmp";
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
    // A file that exists but is no directory gives the loop a second kind of failure. The *.bat
    // pattern keeps it out of the listing, so the expected entries are keep.bat alone.
    touch(dir.filePath("a-file"));
    FileListBox list;
    list.setPattern("*.bat");
    list.setPath(dir.path());
    list.setListIndex(0);
    for (const QString &bad : {dir.filePath("missing"), dir.filePath("a-file")}) {
        try {
            list.setPath(bad);
            // QFAIL returns from the test, so a path that is listed without throwing cannot reach
            // the checks below.
            QFAIL(qPrintable("listed " + bad));
        } catch (const platform::PlatformError &e) {
            QCOMPARE(e.number(), int(platform::ERR_PATH_NOT_FOUND));
        }
        // Path, entries and highlight must all survive the failed call. The second bad path is
        // tried on the same list, so this also holds after repeated failures.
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
    // Counted from here on, the clicks rise by one for each change of highlight below, whether by
    // mouse, key or setListIndex().
    QSignalSpy clicks(&list, &FileListBox::click);
    QCOMPARE(list.listIndex(), -1);
    QCOMPARE(list.fileName(), QString());

    list.setFocus();
    QCOMPARE(list.listIndex(), -1); // focus alone highlights nothing
    QCOMPARE(clicks.size(), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(1, 0)).center());
    QCOMPARE(list.listIndex(), 1);
    QCOMPARE(list.fileName(), QStringLiteral("b.bat"));
    QCOMPARE(clicks.size(), 1);

    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.fileName(), QStringLiteral("c.bat"));
    QCOMPARE(clicks.size(), 2);

    list.setListIndex(0);
    QCOMPARE(list.fileName(), QStringLiteral("a.bat"));
    QCOMPARE(clicks.size(), 3);

    // The path is the one already set, so it is the call itself and not a different directory that
    // clears the highlight.
    list.setPath(dir.path());
    QCOMPARE(list.listIndex(), -1); // a new path starts without a highlight
}

namespace {
// A shown list of count entries, named a.bat, b.bat, ...
struct ShownList {
    // The directory is declared before the list because members are destroyed in reverse order:
    // the list goes first, while its directory still exists.
    QTemporaryDir dir;
    FileListBox list;
    explicit ShownList(int count)
    {
        // The names run on from 'a' by character code, so count should stay within 26. A count of
        // 0 creates no file and gives an empty list.
        for (int i = 0; i < count; ++i)
            touch(dir.filePath(QString(QChar('a' + i)) + ".bat"));
        list.setPattern("*.bat");
        list.setPath(dir.path());
        list.resize(200, 200);
        list.show();
    }
};
} // namespace

void TestFileListBox::keysFromNoHighlight_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("highlighted");
    // One entry and three tell first from last: with 3, End gives row 2 while the other keys give
    // row 0; with 1, all of them give row 0.
    for (int count : {1, 3}) {
        const QByteArray n = QByteArray::number(count);
        QTest::addRow("%s: Down", n.data()) << count << int(Qt::Key_Down) << 0;
        QTest::addRow("%s: Up", n.data()) << count << int(Qt::Key_Up) << 0;
        QTest::addRow("%s: Home", n.data()) << count << int(Qt::Key_Home) << 0;
        QTest::addRow("%s: End", n.data()) << count << int(Qt::Key_End) << count - 1;
        QTest::addRow("%s: Space", n.data()) << count << int(Qt::Key_Space) << 0;
    }
    // With no entry to land on, the key must leave the index at -1 and send no click.
    QTest::addRow("empty: Down") << 0 << int(Qt::Key_Down) << -1;
}

// From no highlight each key highlights an entry at once and tells it as a click does; the
// next Down goes on from there.
void TestFileListBox::keysFromNoHighlight()
{
    QFETCH(int, count);
    QFETCH(int, key);
    QFETCH(int, highlighted);
    ShownList shown(count);
    FileListBox &list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(&list, &FileListBox::click);
    QTest::keyClick(&list, Qt::Key(key));
    QCOMPARE(list.listIndex(), highlighted);
    QCOMPARE(clicks.size(), highlighted >= 0 ? 1 : 0);
    // In the empty case this calls list(-1), which must return the same as fileName() without a
    // highlight.
    QCOMPARE(list.fileName(), list.list(highlighted));
    if (highlighted < 0)
        return;
    QTest::keyClick(&list, Qt::Key_Down);
    // The next Down stops at the last entry: with 3 entries, row 0 goes to 1, but End's row 2
    // stays at min(3, 2) = 2.
    QCOMPARE(list.listIndex(), qMin(highlighted + 1, count - 1));
}

void TestFileListBox::highlightStaysWithCtrlAndBelowTheEntries()
{
    ShownList shown(2);
    FileListBox &list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setListIndex(1);
    const QPoint onB = list.visualRect(list.model()->index(1, 0)).center();
    // In Qt's item views Ctrl with a click or Space can toggle the current entry off. Here the
    // highlighted entry itself is the target, so a toggle would show as -1.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, onB);
    QCOMPARE(list.listIndex(), 1);
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(list.listIndex(), 1);
    // Two entries fill only the top of a list 200 pixels high, so a point 3 pixels above the
    // bottom edge hits no entry.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(5, list.viewport()->height() - 3));
    QCOMPARE(list.listIndex(), 1);
}

// A screen reader hears one focused object: the entry under the caret is it only while the list
// has the focus.
void TestFileListBox::caretOnlyWhileFocused()
{
    ShownList shown(3);
    FileListBox &list = shown.list;
    // As a child of the list the line edit shares its window, so focus can move between the two
    // without the window losing activation. The list also owns and deletes it.
    auto *elsewhere = new QLineEdit(&list);
    elsewhere->move(0, 150);
    elsewhere->show();
    // Being exposed is not enough here: a widget only gets keyboard focus in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&list);
    // Gathers every child that reports itself focused rather than the first, so two focused
    // entries at once would fail the comparison.
    auto focusedEntries = [&] {
        QList<int> rows;
        for (int i = 0; i < reader->childCount(); ++i) {
            if (reader->child(i)->state().focused)
                rows << i;
        }
        return rows;
    };
    list.setListIndex(2);
    QCOMPARE(focusedEntries(), QList<int>{});
    list.setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedEntries(), QList<int>{2});
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(focusedEntries(), QList<int>{1});
    elsewhere->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedEntries(), QList<int>{});
    QCOMPARE(list.listIndex(), 1); // the highlight stays
    // Moving the highlight from code while the line edit has the focus must not make the entry
    // report focus; that comes only once the list is focused again.
    list.setListIndex(0);
    QCOMPARE(focusedEntries(), QList<int>{});
    list.setFocus(Qt::TabFocusReason);
    QCOMPARE(focusedEntries(), QList<int>{0});
}

// An entry selected through its accessible action is a highlight like any other: the program is
// told, and the keys go on from it.
void TestFileListBox::screenReaderHighlight()
{
    ShownList shown(3);
    FileListBox &list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &FileListBox::click);
    QAccessibleInterface *entry = QAccessible::queryAccessibleInterface(&list)->child(1);
    QVERIFY(entry && entry->actionInterface());
    // The action is taken by position, not by name, so the test relies on the entry's first action
    // being the one that selects it.
    entry->actionInterface()->doAction(entry->actionInterface()->actionNames().constFirst());
    QCOMPARE(list.listIndex(), 1);
    QCOMPARE(list.fileName(), QStringLiteral("b.bat"));
    QCOMPARE(clicks.size(), 1);
    list.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.fileName(), QStringLiteral("c.bat"));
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
    // The press lands on b.bat while a.bat is highlighted; pressing the highlighted entry would
    // prove nothing.
    const QPoint onB = list.visualRect(list.model()->index(1, 0)).center();
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, onB);
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, onB);
    QCOMPARE(list.listIndex(), 0);
    QCOMPARE(presses.size(), 1);
    // The signal's first argument is the button, so the press is reported even though the
    // highlight does not follow it.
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
    // The new name sorts first and pushes c.bat from row 1 to row 2, so a highlight kept by row
    // number would end up on b.bat.
    touch(dir.filePath("a.bat"));
    list.refresh();
    QCOMPARE(entries(list), (QStringList{"a.bat", "b.bat", "c.bat"}));
    QCOMPARE(list.fileName(), QStringLiteral("c.bat"));
    // Once the highlighted name is gone the highlight is dropped, not passed to a neighbour.
    QVERIFY(QFile::remove(dir.filePath("c.bat")));
    list.refresh();
    QCOMPARE(list.listIndex(), -1);
}

// A screen reader holds the entries it was given: a refresh that finds the same names keeps them
// (and the highlight), one that finds others gives new ones.
void TestFileListBox::refreshOfTheSameNamesKeepsTheEntries()
{
    ShownList shown(3);
    FileListBox &list = shown.list;
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setListIndex(1);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&list);
    // The id stands for one accessible object. It stops resolving when that object is deleted, so
    // the checks after the refresh tell a kept entry from a new one with the same text.
    const QAccessible::Id held = QAccessible::uniqueId(reader->child(1));
    QSignalSpy clicks(&list, &FileListBox::click);
    list.refresh();
    QVERIFY(QAccessible::accessibleInterface(held));
    QCOMPARE(QAccessible::uniqueId(reader->child(1)), held);
    QCOMPARE(list.fileName(), QStringLiteral("b.bat"));
    QCOMPARE(clicks.size(), 0);
    list.setPath(shown.dir.path()); // the same names, but a path given anew: no highlight
    QCOMPARE(list.listIndex(), -1);
    QVERIFY(!reader->child(1)->state().selected);

    // 0.bat sorts before the letters, so b.bat moves from row 1 to row 2, and the accessible child
    // at 2 must carry its name.
    touch(shown.dir.filePath("0.bat"));
    list.setListIndex(1);
    list.refresh();
    QCOMPARE(list.list(0), QStringLiteral("0.bat"));
    QCOMPARE(list.fileName(), QStringLiteral("b.bat"));
    QCOMPARE(reader->child(2)->text(QAccessible::Name), QStringLiteral("b.bat"));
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
    // modelReset tells that the rows were rebuilt, listing that the directory was read, so
    // comparing the two shows a reading that left the rows alone.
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
    // Two refreshes and one setPath() since the spy was made give 3 listings against a single
    // reset; the first setPath() came before the spy.
    QCOMPARE(listings.count(), 3);
}

void TestFileListBox::everyEntryAsWideAsTheWidestName_data()
{
    QTest::addColumn<QByteArray>("wide");
    QTest::newRow("ASCII") << QByteArray(60, 'W') + ".bat";
    QTest::newRow("UTF-8") << QByteArray(30, 'x') + QByteArray("\xc3\x89").repeated(30) + ".bat";
    QTest::newRow("not UTF-8, shown as U+FFFD") << QByteArray("\xe9").repeated(60) + ".bat";
    QTest::newRow("control characters") << QByteArray("\x01\x1f\x7f").repeated(20) + ".bat";
}

void TestFileListBox::everyEntryAsWideAsTheWidestName()
{
    // The widest name sets the width of every entry (uniform sizes), so the list scrolls sideways
    // to its end; refreshing keeps the highlight on it, whatever its bytes.
    QFETCH(QByteArray, wide);
    QTemporaryDir dir;
    // The path is built from native bytes because some of the names are not valid UTF-8 and might
    // not survive a trip through QString.
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    // Declared after the directory, the guard runs before the directory's own cleanup, and also
    // when a failed check returns early. It removes the file by its exact bytes.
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
    // The width is measured on the text as displayed, which can differ from the stored name for
    // undecodable bytes and control characters.
    const int shown = list.fontMetrics().horizontalAdvance(platform::displayPath(list.list(row)));
    for (int i = 0; i < list.listCount(); ++i)
        QVERIFY(list.sizeHintForIndex(list.model()->index(i, 0)).width() >= shown);
    list.setListIndex(row);
    // Another entry forces a real change of the listing, so the highlight has to be found again by
    // name, even one with undecodable bytes.
    touch(dir.filePath("b.bat"));
    list.refresh();
    QCOMPARE(list.fileName(), platform::decodePath(wide));
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestFileListBox)
#include "test_file_list_box.moc"
