// SPDX-License-Identifier: GPL-3.0-or-later
// The directory list: which entries it shows for a path, the form of its path, opening entries by
// double-click and Enter, and directories that cannot be listed.

#include "directory_fixture.h"
#include "platform/controls/dir_list_box.h"
#include "platform/errors.h"
#include "thrown.h"

#include <QtTest>
#include <QSignalSpy>

using fixture::makeDir;
using fixture::setMode;
using platform::DirListBox;

namespace {

// Every entry as "level name", from the root down through the subdirectories.
QStringList shown(const DirListBox &list)
{
    QStringList rows;
    QAbstractItemModel *model = list.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // For the path /tmp/x the rows read "0 /", "1 tmp", "2 x", then "3 name" for its
        // subdirectories. The level comes from Qt::UserRole, so a wrong level fails a comparison
        // just as a wrong name does.
        rows << QStringLiteral("%1 %2")
                    .arg(index.data(Qt::UserRole).toInt())
                    .arg(index.data().toString());
    }
    return rows;
}

QPoint centreOf(const DirListBox &list, int classicIndex)
{
    // Rows run from the root (-depth-1) down; the path itself is -1.
    const int depth = int(list.path().split('/', Qt::SkipEmptyParts).size());
    // For /tmp/x the depth is 2, so index -3 is row 0 (the root), -1 is row 2 (the path) and 0 is
    // row 3, the first subdirectory. visualRect answers in viewport coordinates, which is why the
    // clicks go to the viewport and not to the list itself.
    return list.visualRect(list.model()->index(depth + 1 + classicIndex, 0)).center();
}

void doubleClick(DirListBox &list, int classicIndex)
{
    // The point is worked out once, before any event is sent. Opening an entry changes the path
    // and with it the rows, so asking centreOf again for the release could aim at another place.
    const QPoint at = centreOf(list, classicIndex);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    // A double-click ends with the button still down; let go of it as a hand would.
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot that shares its name. The class keeps no
// members, so each test builds its own temporary tree and list and does not depend on an earlier
// one.
class TestDirListBox : public QObject {
    Q_OBJECT

private slots:
    void entriesAboveAndBelowThePath();
    void pathForm_data();
    void pathForm();
    void changeOnlyWhenThePathChanges();
    void unreadableDirectoryLeavesListAsItWas_data();
    void unreadableDirectoryLeavesListAsItWas();
    void doubleClickOpens_data();
    void doubleClickOpens();
    void keyboardMovesAndEnterOpens();
    void entryRemovedSinceListedFailsToOpen();
    void manySubdirectoriesListQuickly();
};

void TestDirListBox::entriesAboveAndBelowThePath()
{
    QTemporaryDir tmp;
    const QString here = tmp.filePath("outer/Here");
    // Made out of order, so the expected order has to come from sorting. "10" before "9" shows
    // that names compare as text and not as numbers, and ".hidden" must not appear at all.
    for (const char *name : {"zeta", "Alpha", "beta", ".hidden", "10", "9"})
        makeDir(here + "/" + name);
    touch(here + "/a-file");
    // Links are judged by what they lead to: the one to a directory is listed under its own name,
    // while the one to a file and the dangling one are left out.
    QVERIFY(QFile::link(here + "/beta", here + "/link-to-beta"));
    QVERIFY(QFile::link(here + "/a-file", here + "/link-to-file"));
    QVERIFY(QFile::link(here + "/nowhere", here + "/dangling"));

    DirListBox list;
    list.setPath(here);
    const QStringList chain = here.split('/', Qt::SkipEmptyParts);
    const int depth = int(chain.size());

    QStringList expected{"0 /"};
    for (int i = 0; i < depth; ++i)
        expected << QStringLiteral("%1 %2").arg(i + 1).arg(chain[i]);
    for (const char *name : {"10", "9", "Alpha", "beta", "link-to-beta", "zeta"})
        expected << QStringLiteral("%1 %2").arg(depth + 1).arg(name);
    QCOMPARE(shown(list), expected);

    QCOMPARE(list.listCount(), 6);
    QCOMPARE(list.list(0), here + "/10");
    QCOMPARE(list.list(5), here + "/zeta");
    // Both ends are tried one step past the last valid index, where the answer is an empty string
    // and not an error. With a depth of 4, -5 is the root and -6 is already outside.
    QCOMPARE(list.list(6), QString());
    QCOMPARE(list.list(-1), here);
    QCOMPARE(list.list(-2), tmp.filePath("outer"));
    QCOMPARE(list.list(-depth - 1), QStringLiteral("/"));
    QCOMPARE(list.list(-depth - 2), QString());
    QCOMPARE(list.listIndex(), -1); // the path itself is highlighted
}

void TestDirListBox::pathForm_data()
{
    QTest::addColumn<QString>("given"); // @ for the temporary directory
    QTest::addColumn<QString>("reported");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("root twice") << "//"
                                << "/";
    QTest::newRow("trailing slash") << "@/sub/"
                                    << "@/sub";
    QTest::newRow("dots") << "@/sub/../sub/./"
                          << "@/sub";
    QTest::newRow("relative") << "sub"
                              << "@/sub";
}

void TestDirListBox::pathForm()
{
    QFETCH(QString, given);
    QFETCH(QString, reported);
    QTemporaryDir tmp;
    makeDir(tmp.filePath("sub"));
    const QString before = QDir::currentPath();
    // The relative row resolves "sub" against the current directory, which belongs to the whole
    // process. It is put back before the comparisons, because a failing QCOMPARE returns at once
    // and would leave later tests in a directory that has been deleted.
    QDir::setCurrent(tmp.path());
    DirListBox list;
    list.setPath(given.replace("@", tmp.path()));
    QDir::setCurrent(before);
    QCOMPARE(list.path(), reported.replace("@", tmp.path()));
    QCOMPARE(list.list(-1), list.path());
}

void TestDirListBox::changeOnlyWhenThePathChanges()
{
    QTemporaryDir tmp;
    makeDir(tmp.filePath("a"));
    DirListBox list;
    QSignalSpy changes(&list, &DirListBox::change);
    list.setPath(tmp.path());
    QCOMPARE(changes.count(), 1);
    makeDir(tmp.filePath("b"));
    list.setPath(tmp.path() + "/");
    QCOMPARE(changes.count(), 1); // the same directory, read again
    // The count went from 1 to 2 without a change signal, so setting the same path does read the
    // disk again. The trailing slash in the call does not make it a different path.
    QCOMPARE(list.listCount(), 2);
    list.setPath(tmp.filePath("a"));
    QCOMPARE(changes.count(), 2);
}

void TestDirListBox::unreadableDirectoryLeavesListAsItWas_data()
{
    QTest::addColumn<QString>("target"); // under the temporary directory
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "missing" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("a file") << "a-file" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("through a file") << "a-file/below" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("no read permission") << "locked" << int(platform::ERR_PERMISSION_DENIED);
}

void TestDirListBox::unreadableDirectoryLeavesListAsItWas()
{
    QFETCH(QString, target);
    QFETCH(int, error);
    QTemporaryDir tmp;
    // QTemporaryDir gives access to its owner alone. Without wider rights here, the rows about
    // missing entries would stop at this directory and report a permission error instead.
    fixture::setMode(tmp.path(), 0755);
    makeDir(tmp.filePath("keep/one"));
    makeDir(tmp.filePath("locked/inside"));
    setMode(tmp.filePath("locked"), 0711); // others may enter, not read
    touch(tmp.filePath("a-file"));
    DirListBox list;
    list.setPath(tmp.filePath("keep"));
    QSignalSpy changes(&list, &DirListBox::change);

    // Taken on after the tree and the first listing are made. Being declared last, it is also
    // destroyed first, before the temporary directory is removed.
    fixture::Unprivileged asUser;
    QCOMPARE(errorOf([&] { list.setPath(tmp.filePath(target)); }), error);
    QCOMPARE(list.path(), tmp.filePath("keep"));
    QCOMPARE(list.listCount(), 1);
    QCOMPARE(list.list(0), tmp.filePath("keep/one"));
    QCOMPARE(changes.count(), 0);
}

void TestDirListBox::doubleClickOpens_data()
{
    QTest::addColumn<int>("entry");      // classic numbering
    QTest::addColumn<QString>("opened"); // @ for the path, relative to it
    QTest::newRow("first subdirectory") << 0 << "@/first";
    QTest::newRow("second subdirectory") << 1 << "@/second";
    QTest::newRow("directory above") << -2 << "@/..";
    QTest::newRow("two above") << -3 << "@/../..";
}

void TestDirListBox::doubleClickOpens()
{
    QFETCH(int, entry);
    QFETCH(QString, opened);
    QTemporaryDir tmp;
    const QString here = tmp.filePath("a/here");
    makeDir(here + "/first");
    makeDir(here + "/second");
    DirListBox list;
    list.setPath(here);
    // The clicks are aimed by row geometry, so the list needs a size and an exposed window before
    // centreOf can give usable points.
    list.resize(300, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changes(&list, &DirListBox::change);

    doubleClick(list, entry);
    // cleanPath resolves the dots: for a path ending in a/here, "@/.." becomes the directory a,
    // and "@/../.." the temporary directory itself.
    const QString expected = QDir::cleanPath(opened.replace("@", here));
    QCOMPARE(list.path(), expected);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(list.listIndex(), -1);

    // The root entry opens the root, with its "/".
    doubleClick(list, -int(list.path().split('/', Qt::SkipEmptyParts).size()) - 1);
    // Index -depth - 1 always lands on row 0 in centreOf, whichever entry was opened before: with
    // a depth of 3 it is 3 + 1 - 4 = 0.
    QCOMPARE(list.path(), QStringLiteral("/"));
    QCOMPARE(changes.count(), 2);
}

void TestDirListBox::keyboardMovesAndEnterOpens()
{
    QTemporaryDir tmp;
    makeDir(tmp.filePath("one"));
    makeDir(tmp.filePath("two"));
    DirListBox list;
    list.setPath(tmp.path());
    list.resize(300, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setFocus();
    QSignalSpy changes(&list, &DirListBox::change);

    // The highlight starts on the path at -1, so two steps down pass 0 ("one") and reach 1
    // ("two").
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.listIndex(), 1); // highlighted, not opened
    QCOMPARE(list.path(), tmp.path());
    QCOMPARE(changes.count(), 0);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.path(), tmp.filePath("two"));
    QCOMPARE(changes.count(), 1);
    // Opening put the highlight back on the path, so one step up is -2, the directory above. The
    // keypad's Enter is a separate key code from Return and must open entries too.
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(list.path(), tmp.path());
}

void TestDirListBox::entryRemovedSinceListedFailsToOpen()
{
    QTemporaryDir tmp;
    makeDir(tmp.filePath("stays"));
    makeDir(tmp.filePath("vanishes"));
    DirListBox list;
    list.setPath(tmp.path());
    list.resize(300, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changes(&list, &DirListBox::change);
    QSignalSpy failures(&list, &DirListBox::openFailed);

    QVERIFY(QDir(tmp.filePath("vanishes")).removeRecursively());
    doubleClick(list, 1);
    QCOMPARE(failures.count(), 1);
    // A failure that starts from a click arrives as the openFailed signal with the error number as
    // its first argument, where a direct setPath call throws.
    QCOMPARE(failures[0][0].toInt(), int(platform::ERR_PATH_NOT_FOUND));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(list.path(), tmp.path());
    QCOMPARE(list.list(1), tmp.filePath("vanishes")); // as listed, until read again
}

void TestDirListBox::manySubdirectoriesListQuickly()
{
    QTemporaryDir tmp;
    // Created from D09999 down to D00000, so finding D00000 first means that the time measured
    // includes a real sort.
    for (int i = 0; i < 10000; ++i)
        QVERIFY(
            QDir(tmp.path()).mkdir(QStringLiteral("D%1").arg(9999 - i, 5, 10, QLatin1Char('0'))));
    DirListBox list;
    list.resize(170, 230);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QElapsedTimer timer;
    timer.start();
    list.setPath(tmp.path());
    // Kept inside the timed part so that layout and painting queued by setPath count as well.
    QCoreApplication::processEvents();
    const qint64 ms = timer.elapsed();
    qInfo("listing 10,000 subdirectories: %lld ms", ms);
    QCOMPARE(list.listCount(), 10000);
    QCOMPARE(list.list(0), tmp.filePath("D00000"));
    QVERIFY2(ms < 1000, qPrintable(QStringLiteral("took %1 ms").arg(ms)));
}

QTEST_MAIN(TestDirListBox)
#include "test_dir_list_box.moc"
