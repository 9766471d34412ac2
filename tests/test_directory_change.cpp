// SPDX-License-Identifier: GPL-3.0-or-later
// Changing the batch directory with cmdUpdate: what is stored and listed after a choice or a cancel,
// directories that cannot be stored, listed or entered, and how a failed change is rolled back.

#include "directory_fixture.h"
#include "expected_report.h"
#include "tmpfs_mount.h"
#include "platform/errors.h"
#include "platform/look/look.h"
#include "settings_record.h"

#include <QtTest>
#include <QApplication>

using fixture::makeDir;

namespace {

// Keeps the boxes in their stored order, so one comparison checks how many reports there were,
// their order and their wording. An empty list means that nothing was reported.
QStringList reports(const FakePlatform &fake)
{
    QStringList texts;
    for (const auto &box : fake.msgBoxes)
        texts << box.text;
    return texts;
}

// A directory under base whose path is exactly length bytes long.
QString pathOfLength(const QString &base, int length)
{
    // The base is measured in encoded bytes, since one letter can take several, and 1 is taken off
    // for the slash. With a base of 20 bytes and a length of 126, the name is 105 letters, each
    // one byte long. A base that leaves no room for a name gives an empty string.
    const int name = length - int(QFile::encodeName(base).size()) - 1;
    return name > 0 ? base + "/" + QString(name, QLatin1Char('d')) : QString();
}

// The main window at a batch directory with two batch files.
struct Desk {
    // The order of the members matters: previous is initialised from inst, and main is destroyed
    // before inst, so the window is gone before the installation it works on.
    fixture::Installation inst;
    std::unique_ptr<formBatch> main;
    QString previous = inst.batchDir + "/";

    // Pass false to start with no directory stored, either to test that state or to write a record
    // of another form.
    explicit Desk(bool storeBatchDir = true)
    {
        touch(inst.batchDir + "/A.BAT");
        touch(inst.batchDir + "/b.bat");
        if (storeBatchDir)
            inst.storeBatchDir(previous);
        // Built last, because the window takes up the stored directory and its batch files while
        // it is constructed.
        main = std::make_unique<formBatch>();
    }

    // Everything shows the previous directory, and the settings file holds it.
    void verifyUnchanged() const
    {
        // A failing QCOMPARE returns from this function alone and not from the test that called
        // it, so the tests call it as their last step. The stored and displayed path ends in a
        // slash, while the list and the current directory report it without one.
        QCOMPARE(BatchPath, previous);
        QCOMPARE(main->lblPath->text(), previous);
        QCOMPARE(inst.storedDirectory(), QFile::encodeName(previous));
        QCOMPARE(main->fileBatch->path(), inst.batchDir);
        QCOMPARE(entries(main->fileBatch), (QStringList{"A.BAT", "b.bat"}));
        QCOMPARE(main->lblCountFiles->text(), QStringLiteral("2 Files"));
        QCOMPARE(main->lblDescription->caption(), QString());
        QCOMPARE(QDir::currentPath(), inst.batchDir);
    }
};

} // namespace

// Each change follows one pattern: whenChooserOpens is given what to do in the chooser, then
// cmdUpdate is clicked, and the results are checked once the click returns. The chooser opens and
// closes inside that click, so the callback has to be registered first.
class TestDirectoryChange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after every test and every data row. A change moves the process into a directory under
    // the temporary root, which is removed with the Desk, so the next row needs a current
    // directory that still exists.
    void cleanup() { QDir::setCurrent(startDir_); }
    void chosenDirectoryIsStoredAndListed_data();
    void chosenDirectoryIsStoredAndListed();
    void cancelStillRewritesAndListsAgain_data();
    void cancelStillRewritesAndListsAgain();
    void cancelWithEmptyPathStoresTheRoot();
    void failedChangeIsRolledBack_data();
    void failedChangeIsRolledBack();
    void mountPointThatWentAway();
    void failingRollbackIsReportedOnce_data();
    void failingRollbackIsReportedOnce();
    void restartListsTheNewDirectory();

private:
    QString startDir_;
};

void TestDirectoryChange::initTestCase()
{
    startDir_ = QDir::currentPath();
    platform::applyClassicLook(*qApp);
}

void TestDirectoryChange::chosenDirectoryIsStoredAndListed_data()
{
    QTest::addColumn<QString>("name"); // under the temporary root; empty for the root "/"
    QTest::newRow("plain") << "new";
    QTest::newRow("root") << "";
    // The double space and the one at the end are part of the name and must come through storing
    // and listing untrimmed.
    QTest::newRow("spaces") << "my batch  files ";
    QTest::newRow("non-ASCII letters") << QString::fromUtf8("Übergänge été");
    QTest::newRow("leading dash") << "-rf";
    // The path takes 125 bytes and the slash added for storing makes 126. One byte more is
    // refused, as the first row of failedChangeIsRolledBack_data shows.
    QTest::newRow("126 bytes stored") << "@126";
}

void TestDirectoryChange::chosenDirectoryIsStoredAndListed()
{
    QFETCH(QString, name);
    Desk desk;
    QString target = name.isEmpty() ? QStringLiteral("/") : desk.inst.root.filePath(name);
    if (name == "@126")
        target = pathOfLength(desk.inst.root.path(), 125);
    // The root is the machine's own, so nothing is created there and its batch files are unknown.
    // For it the count is compared with countText() below, and not with a fixed number.
    if (target != "/") {
        makeDir(target);
        touch(target + "/new.bat");
        touch(target + "/not-a-batch.txt");
    }
    // Set to some text first, as an empty caption at the end would otherwise prove nothing.
    desk.main->lblDescription->setCaption("REM of a file highlighted before");

    fixture::whenChooserOpens([&](formSetup &d) {
        d.dirSetup->setPath(target);
        QCOMPARE(d.lblSetupPath->text(), target);
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();

    // The stored form ends in exactly one slash, so the root stays "/" and does not become "//".
    const QString stored = target == "/" ? target : target + "/";
    QVERIFY(reports(desk.inst.fake).isEmpty());
    // Compares the two leading bytes and the encoded directory, 3 bytes for "/", and ignores
    // whatever the record holds after them.
    QCOMPARE(desk.inst.stored().left(2 + QFile::encodeName(stored).size()),
             settingsRecord(QFile::encodeName(stored), false));
    QCOMPARE(BatchPath, stored);
    QCOMPARE(desk.main->lblPath->text(), stored);
    QCOMPARE(desk.main->fileBatch->path(), target);
    QCOMPARE(QDir::currentPath(), target);
    QCOMPARE(desk.main->lblDescription->caption(), QString());
    QCOMPARE(desk.main->lblCountFiles->text(), desk.main->countText());
    if (target != "/") {
        QCOMPARE(entries(desk.main->fileBatch), QStringList{"new.bat"});
        QCOMPARE(desk.main->lblCountFiles->text(), QStringLiteral("1 Files"));
    }
    QVERIFY(forms::formSetup == nullptr); // destroyed once closed
}

void TestDirectoryChange::cancelStillRewritesAndListsAgain_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::newRow("Cancel") << false;
    QTest::newRow("frame's close box") << true;
}

void TestDirectoryChange::cancelStillRewritesAndListsAgain()
{
    QFETCH(bool, byFrame);
    Desk desk(false);
    // Stored without its "/" by some other writer, in a record padded with other bytes.
    desk.inst.store(settingsRecord(QFile::encodeName(desk.inst.batchDir), false)
                    + QByteArray(60, 'Z'));
    // The window was built with nothing stored, so it has to read the record written just now. The
    // label then shows the directory as stored, without the slash.
    desk.main->RefreshBatchList();
    QCOMPARE(desk.main->lblPath->text(), desk.inst.batchDir);
    desk.main->lblDescription->setCaption("a description");
    touch(desk.inst.batchDir + "/c.bat"); // arrives while the window shows the list

    fixture::whenChooserOpens([&](formSetup &d) {
        d.dirSetup->setPath(desk.inst.root.path()); // looked elsewhere, then gave up
        if (byFrame)
            d.close();
        else
            QTest::mouseClick(d.cmdCancelS, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();

    QVERIFY(reports(desk.inst.fake).isEmpty());
    // Cancel takes the path on the main window and not the one chosen in the dialog, adds the
    // missing slash and stores the result. The list is read again as well, which is how c.bat
    // appears.
    QCOMPARE(desk.inst.storedDirectory(), QFile::encodeName(desk.previous));
    QCOMPARE(BatchPath, desk.previous);
    QCOMPARE(desk.main->lblPath->text(), desk.previous);
    QCOMPARE(entries(desk.main->fileBatch), (QStringList{"A.BAT", "b.bat", "c.bat"}));
    QCOMPARE(desk.main->lblCountFiles->text(), QStringLiteral("3 Files"));
    QCOMPARE(desk.main->lblDescription->caption(), QString());
}

void TestDirectoryChange::cancelWithEmptyPathStoresTheRoot()
{
    Desk desk(false); // first start: nothing stored, lblPath empty
    QCOMPARE(desk.main->lblPath->text(), QString());
    fixture::whenChooserOpens(
        [](formSetup &d) { QTest::mouseClick(d.cmdCancelS, Qt::LeftButton); });
    desk.main->cmdUpdate->click();
    QVERIFY(reports(desk.inst.fake).isEmpty());
    // An empty label gets its slash like any other path, and that makes it the root. The length 3
    // is passed because the literal contains a zero byte, where a plain conversion would stop.
    QCOMPARE(desk.inst.stored(), QByteArray("\x01\x00/", 3));
    QCOMPARE(BatchPath, QStringLiteral("/"));
    QCOMPARE(desk.main->fileBatch->path(), QStringLiteral("/"));
    QCOMPARE(QDir::currentPath(), QStringLiteral("/"));
}

void TestDirectoryChange::failedChangeIsRolledBack_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("writtenFirst"); // the new directory was stored before the failure
    // A path of 126 bytes plus the slash is one too long for the record. It is refused before
    // anything is written, so the previous directory is still stored when the report appears.
    QTest::newRow("127 bytes stored") << "long" << int(platform::ERR_BAD_RECORD_LENGTH) << false;
    QTest::newRow("removed while the chooser shows it")
        << "removed" << int(platform::ERR_PATH_NOT_FOUND) << true;
    QTest::newRow("replaced by a file") << "file" << int(platform::ERR_PATH_NOT_FOUND) << true;
    QTest::newRow("no read permission")
        << "unreadable" << int(platform::ERR_PERMISSION_DENIED) << true;
    // Listed, then it cannot be made current: the list has moved and must come back.
    QTest::newRow("no search permission")
        << "closed" << int(platform::ERR_PERMISSION_DENIED) << true;
}

void TestDirectoryChange::failedChangeIsRolledBack()
{
    QFETCH(QString, what);
    QFETCH(int, error);
    QFETCH(bool, writtenFirst);
    Desk desk;
    const QString target =
        what == "long" ? pathOfLength(desk.inst.root.path(), 126) : desk.inst.root.filePath("new");
    makeDir(target);
    touch(target + "/new.bat");
    // Optional, so that the rights can be dropped in the middle of the callback and taken back
    // before the results are checked.
    std::optional<fixture::Unprivileged> asUser;

    // The failure is reported before anything is put back.
    QString pathAtReport;
    QByteArray storedAtReport;
    QString listedAtReport;
    // Takes a snapshot while the message box is up. Afterwards the rollback has run, and the
    // half-finished state could no longer be seen.
    desk.inst.fake.whileMsgBoxShows = [&] {
        pathAtReport = desk.main->lblPath->text();
        storedAtReport = desk.inst.storedDirectory();
        listedAtReport = desk.main->fileBatch->path();
    };

    fixture::whenChooserOpens([&](formSetup &d) {
        // The chooser has to list the directory while it is still intact. The damage is done after
        // that, so the failure comes from the change itself and not from choosing.
        d.dirSetup->setPath(target);
        if (what == "removed") {
            QVERIFY(QDir(target).removeRecursively());
        } else if (what == "file") {
            QVERIFY(QDir(target).removeRecursively());
            touch(target);
        } else if (what == "unreadable" || what == "closed") {
            // For other users 0711 allows entering but not reading, so listing fails. 0744 allows
            // reading but not entering, so listing works and making it current fails.
            fixture::setMode(target, what == "unreadable" ? 0711 : 0744);
            asUser.emplace();
        }
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();
    asUser.reset();

    QCOMPARE(reports(desk.inst.fake), QStringList{expectedReport(error)});
    QCOMPARE(pathAtReport, target + "/");
    QCOMPARE(storedAtReport, QFile::encodeName(writtenFirst ? target + "/" : desk.previous));
    // The label and the settings file are already changed at this point, but the list has moved
    // only if the directory could be read, which leaves "closed" as the one case.
    QCOMPARE(listedAtReport, what == "closed" ? target : desk.inst.batchDir);
    desk.verifyUnchanged();
}

void TestDirectoryChange::mountPointThatWentAway()
{
    Desk desk;
    const QString stick = desk.inst.root.filePath("stick");
    TmpfsMount mount(stick);
    // Mounting may not be possible where the tests run, and then the test is skipped with the
    // reason given.
    if (!mount.mounted())
        QSKIP(qPrintable(mount.why()));
    desk.inst.fake.drives = {"/", stick};
    touch(stick + "/on-stick.bat");

    fixture::whenChooserOpens([&](formSetup &d) {
        // Index 1 is the stick, the second of the two drives set above. Seeing its file proves
        // that the chooser was reading the mounted directory before it went away.
        d.driveSetup->setCurrentIndex(1);
        QCOMPARE(entries(d.fileSetup), QStringList{"on-stick.bat"});
        // Unmounting has to come first, as a directory that is still a mount point cannot be
        // removed.
        mount.unmount();
        QVERIFY(QDir().rmdir(stick)); // as the desktop removes a mount point it made
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();

    QCOMPARE(reports(desk.inst.fake), QStringList{expectedReport(platform::ERR_PATH_NOT_FOUND)});
    desk.verifyUnchanged();
}

void TestDirectoryChange::failingRollbackIsReportedOnce_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("expected"); // the reports, in turn
    // Storing the new directory fails, and so does writing the old one back, which gives the same
    // report twice.
    QTest::newRow("settings file read-only")
        << "read-only"
        << QStringList{expectedReport(platform::ERR_PERMISSION_DENIED),
                       expectedReport(platform::ERR_PERMISSION_DENIED)};
    // The new path is too long to store, and the restore then finds that the old directory cannot
    // be listed.
    QTest::newRow("previous directory gone too")
        << "both gone"
        << QStringList{expectedReport(platform::ERR_BAD_RECORD_LENGTH),
                       expectedReport(platform::ERR_PATH_NOT_FOUND)};
}

void TestDirectoryChange::failingRollbackIsReportedOnce()
{
    QFETCH(QString, what);
    QFETCH(QStringList, expected);
    Desk desk;
    const QString target = what == "read-only" ? desk.inst.root.filePath("new")
                                               : pathOfLength(desk.inst.root.path(), 126);
    makeDir(target);
    // All bytes of the settings file are kept, so the later comparison also catches a record that
    // was partly overwritten.
    const QByteArray before = desk.inst.stored();
    std::optional<fixture::Unprivileged> asUser;

    fixture::whenChooserOpens([&](formSetup &d) {
        d.dirSetup->setPath(target);
        if (what == "read-only") {
            // The mode alone would not stop a process running as root, so the rights are dropped
            // as well.
            fixture::setMode(desk.inst.ini, 0444);
            asUser.emplace();
        } else {
            QVERIFY(QDir(desk.inst.batchDir).removeRecursively());
        }
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();
    asUser.reset();

    // The first failure, then the restore's first failure; the other restore steps still ran.
    QCOMPARE(reports(desk.inst.fake), expected);
    QCOMPARE(BatchPath, desk.previous);
    QCOMPARE(desk.main->lblPath->text(), desk.previous);
    QCOMPARE(desk.inst.stored(), before); // the old directory, in its valid record
    // Holds even where the directory is gone: the list goes on reporting the path it last read.
    QCOMPARE(desk.main->fileBatch->path(), desk.inst.batchDir);
    QCOMPARE(desk.main->lblCountFiles->text(), desk.main->countText());
    QCOMPARE(desk.main->lblDescription->caption(), QString());
    // In the other case the directory was deleted and cannot be made current again.
    if (what == "read-only")
        QCOMPARE(QDir::currentPath(), desk.inst.batchDir);

    // The program goes on: the next change works.
    fixture::setMode(desk.inst.ini, 0666);
    // Cleared so that the check after the second change sees only the reports of that change.
    desk.inst.fake.msgBoxes.clear();
    fixture::whenChooserOpens([&](formSetup &d) {
        d.dirSetup->setPath(desk.inst.root.path());
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();
    // The chooser itself says that the directory it was to open at is gone.
    QCOMPARE(reports(desk.inst.fake),
             what == "read-only" ? QStringList()
                                 : QStringList{expectedReport(platform::ERR_PATH_NOT_FOUND)});
    QCOMPARE(desk.inst.storedDirectory(), QFile::encodeName(desk.inst.root.path() + "/"));
    QCOMPARE(desk.main->lblPath->text(), desk.inst.root.path() + "/");
}

void TestDirectoryChange::restartListsTheNewDirectory()
{
    Desk desk;
    const QString target = desk.inst.root.filePath("kept");
    makeDir(target);
    touch(target + "/one.bat");
    touch(target + "/two.bat");
    fixture::whenChooserOpens([&](formSetup &d) {
        d.dirSetup->setPath(target);
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    });
    desk.main->cmdUpdate->click();
    desk.main.reset();
    // The window, the globals and the current directory are all reset, so what the second window
    // shows has to come from the settings file. The Desk stays alive because its installation
    // holds that file and the directories.
    resetGlobals();
    QDir::setCurrent(startDir_);

    formBatch again;
    QCOMPARE(again.lblPath->text(), target + "/");
    QCOMPARE(entries(again.fileBatch), (QStringList{"one.bat", "two.bat"}));
    QCOMPARE(again.lblCountFiles->text(), QStringLiteral("2 Files"));
    QCOMPARE(QDir::currentPath(), target);
}

QTEST_MAIN(TestDirectoryChange)
#include "test_directory_change.moc"
