// SPDX-License-Identifier: GPL-3.0-or-later
// The drive list: the drives it offers, where it starts, selecting a path's drive, and when it
// announces a change.

#include "directory_fixture.h"
#include "platform/controls/drive_list_box.h"

#include <QtTest>
#include <QListView>
#include <QSignalSpy>

using platform::DriveListBox;

namespace {
// Gives the list box a FakePlatform whose drives each test sets before it builds the box, so the
// rows are known whatever the machine has mounted. The process's current directory is shared state
// here: the box takes its starting drive from it, so tests that depend on the start set it first.
// A spy on change then counts announcements, which setDrive and the keyboard cause and showDrive
// does not.
QStringList offered(const DriveListBox &box)
{
    QStringList all;
    for (int i = 0; i < box.listCount(); ++i)
        all << box.list(i);
    return all;
}
} // namespace

class TestDriveListBox : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every test function and data row, so the directory is
    // put back even when a failed check returns early.
    void init() { startDir_ = QDir::currentPath(); }
    void cleanup() { QDir::setCurrent(startDir_); }
    void offersThePlatformsDrives();
    void startsAtTheCurrentDirectorysDrive();
    void selectsTheDriveThatHoldsAPath_data();
    void selectsTheDriveThatHoldsAPath();
    void changeIsAnnouncedOncePerDrive();
    void userChoiceIsAChange();

private:
    QString startDir_;
};

void TestDriveListBox::offersThePlatformsDrives()
{
    FakePlatform fake;
    fake.drives = {"/", "/media/cd", "/mnt/data"};
    DriveListBox box;
    QCOMPARE(offered(box), fake.drives);
    auto *view = qobject_cast<QListView *>(box.view());
    // The cast gives null for another kind of view, and this check returns before the pointer is
    // used.
    QVERIFY(view);
    QVERIFY(view->uniformItemSizes());
    QCOMPARE(box.isEditable(), false);
}

void TestDriveListBox::startsAtTheCurrentDirectorysDrive()
{
    QTemporaryDir tmp;
    FakePlatform fake;
    // Both drives hold the directory entered below; the deeper one, tmp.path(), has to win over
    // "/".
    fake.drives = {"/", tmp.path()};
    fixture::makeDir(tmp.filePath("deep/down"));
    QDir::setCurrent(tmp.filePath("deep/down"));
    DriveListBox box;
    QCOMPARE(box.drive(), tmp.path());
    // A box built after the move starts from the new directory. Where the tests were launched is
    // not known here, so driveOf works out the expected drive.
    QDir::setCurrent(startDir_);
    DriveListBox other;
    QCOMPARE(other.drive(), platform::driveOf(fake.drives, startDir_));
}

void TestDriveListBox::selectsTheDriveThatHoldsAPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("mount point") << "/media/cd"
                                 << "/media/cd";
    QTest::newRow("below it") << "/media/cd/dos/bat"
                              << "/media/cd";
    QTest::newRow("elsewhere") << "/usr/local"
                               << "/";
    // "/media/cdrom" starts with the letters of "/media/cd" but is not below it, so it belongs to
    // "/".
    QTest::newRow("alike name") << "/media/cdrom"
                                << "/";
}

void TestDriveListBox::selectsTheDriveThatHoldsAPath()
{
    QFETCH(QString, path);
    QFETCH(QString, drive);
    FakePlatform fake;
    fake.drives = {"/", "/media/cd"};
    DriveListBox box;
    box.setDrive("/media/cd/x"); // away from the row's answer, whatever it is
    box.setDrive("/");
    box.setDrive(path);
    QCOMPARE(box.drive(), drive);
}

void TestDriveListBox::changeIsAnnouncedOncePerDrive()
{
    FakePlatform fake;
    fake.drives = {"/", "/media/cd"};
    // Puts the box on "/" from the start, which makes "/etc" below a path on the same drive.
    QDir::setCurrent("/");
    DriveListBox box;
    QSignalSpy changes(&box, &DriveListBox::change);
    box.setDrive("/etc");
    QCOMPARE(changes.count(), 0); // the drive it was on
    box.setDrive("/media/cd/a");
    QCOMPARE(changes.count(), 1);
    box.setDrive("/media/cd/b");
    QCOMPARE(changes.count(), 1);

    // Brought back quietly, it announces the next change from there.
    box.showDrive("/tmp");
    QCOMPARE(box.drive(), QStringLiteral("/"));
    QCOMPARE(changes.count(), 1);
    // The last drive announced was also "/media/cd". The count reaches 2 only because a change is
    // judged against the drive showDrive left, not against the last announcement.
    box.setDrive("/media/cd");
    QCOMPARE(changes.count(), 2);
}

void TestDriveListBox::userChoiceIsAChange()
{
    FakePlatform fake;
    fake.drives = {"/", "/media/cd", "/mnt"};
    QDir::setCurrent("/");
    DriveListBox box;
    box.resize(170, 21);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QSignalSpy changes(&box, &DriveListBox::change);
    // Each Down moves one row in the order of fake.drives, from "/" to "/media/cd" to "/mnt", and
    // is announced once.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.drive(), QStringLiteral("/media/cd"));
    QCOMPARE(changes.count(), 1);
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.drive(), QStringLiteral("/mnt"));
    QCOMPARE(changes.count(), 2);
}

QTEST_MAIN(TestDriveListBox)
#include "test_drive_list_box.moc"
