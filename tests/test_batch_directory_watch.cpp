// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's list following its batch directory on disk: files made, removed and renamed
// by others; the highlighted file kept and its description read again only when it changed; a
// burst of thousands of files costing a few listings; nothing at all while nothing changes.

#include "directory_fixture.h"
#include "main_window/batch_directory_watch.h"
#include "main_window/kestrova.h"
#include "main_window/settings_file.h"
#include "editor/formedit.h"
#include "platform/look/look.h"
#include "temp_files.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The wait for a change to show, with room for a loaded machine.
constexpr int showsWithin = 2000;

// A batch directory with two files, stored in the settings file, and the main window on it.
struct Window : fixture::Installation {
    std::unique_ptr<formBatch> form;

    Window()
    {
        writeFile(batchDir + "/ALPHA.BAT", "REM First\r\n");
        writeFile(batchDir + "/BETA.BAT", "REM Second\r\n");
        settings_file::writeBatchPath(ini, batchDir + "/");
        form = std::make_unique<formBatch>();
    }
    ~Window() { QDir::setCurrent(QDir::tempPath()); }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form->fileBatch->listCount(); ++i)
            names << form->fileBatch->list(i);
        return names;
    }
    void highlight(const QString &name)
    {
        form->fileBatch->setListIndex(int(listed().indexOf(name)));
    }
};

} // namespace

class TestBatchDirectoryWatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::applyClassicLook(*qApp); }
    void followsFilesMadeRemovedAndRenamed();
    void highlightStaysAndItsDescriptionIsReadOnlyWhenItChanged();
    void changeBeforeWatchingBeginsIsNotLost();
    void burstCostsAFewListings();
    void nothingRunsWhileNothingChanges();
    void followsTheDirectoryTheListShows();
    void ownSaveListsOnceReadsOnceAndStaysFollowed();
};

void TestBatchDirectoryWatch::followsFilesMadeRemovedAndRenamed()
{
    Window w;
    QCOMPARE(w.listed(), (QStringList{"ALPHA.BAT", "BETA.BAT"}));

    writeFile(w.batchDir + "/gamma.bat", "echo\r\n");
    writeFile(w.batchDir + "/notes.txt", "not a batch file\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(w.listed(), (QStringList{"ALPHA.BAT", "BETA.BAT", "gamma.bat"}),
                              showsWithin);
    QCOMPARE(w.form->lblCountFiles->text(), QStringLiteral("3 Files"));

    QVERIFY(QFile::remove(w.batchDir + "/ALPHA.BAT"));
    QTRY_COMPARE_WITH_TIMEOUT(w.listed(), (QStringList{"BETA.BAT", "gamma.bat"}), showsWithin);
    QCOMPARE(w.form->lblCountFiles->text(), QStringLiteral("2 Files"));

    QVERIFY(QFile::rename(w.batchDir + "/gamma.bat", w.batchDir + "/DELTA.BAT"));
    QTRY_COMPARE_WITH_TIMEOUT(w.listed(), (QStringList{"BETA.BAT", "DELTA.BAT"}), showsWithin);
    QVERIFY(QFile::rename(w.batchDir + "/notes.txt", w.batchDir + "/notes.bat"));
    QTRY_COMPARE_WITH_TIMEOUT(w.form->lblCountFiles->text(), QStringLiteral("3 Files"),
                              showsWithin);
}

void TestBatchDirectoryWatch::highlightStaysAndItsDescriptionIsReadOnlyWhenItChanged()
{
    Window w;
    w.highlight("BETA.BAT");
    QCOMPARE(w.form->lblDescription->caption(), QStringLiteral("Second"));
    QSignalSpy reads(w.form->fileBatch, &platform::FileListBox::click);

    // Another file comes before it: the highlight moves with the name, the description stays unread.
    writeFile(w.batchDir + "/AARDVARK.BAT", "REM Elsewhere\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(w.form->fileBatch->listCount(), 3, showsWithin);
    QCOMPARE(w.form->fileBatch->fileName(), QStringLiteral("BETA.BAT"));
    QCOMPARE(reads.count(), 0);
    QCOMPARE(w.form->lblDescription->caption(), QStringLiteral("Second"));

    // Written in place, which tells the directory nothing: the description is read again.
    {
        QFile f(w.batchDir + "/BETA.BAT");
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("REM Rewritten by another program\r\n");
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.form->lblDescription->caption(),
                              QStringLiteral("Rewritten by another program"), showsWithin);
    QCOMPARE(reads.count(), 1);
    QCOMPARE(w.form->fileBatch->fileName(), QStringLiteral("BETA.BAT"));
    QCOMPARE(SelectedFile, w.batchDir + "/BETA.BAT");

    // Replaced by a new file of the same name, as editors save: read again too.
    writeFile(w.batchDir + "/BETA.new", "REM Saved by an editor\r\n");
    QVERIFY(::rename(QFile::encodeName(w.batchDir + "/BETA.new"),
                     QFile::encodeName(w.batchDir + "/BETA.BAT"))
            == 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.form->lblDescription->caption(),
                              QStringLiteral("Saved by an editor"), showsWithin);

    // Removed: nothing is highlighted, and the last description stays on display.
    QVERIFY(QFile::remove(w.batchDir + "/BETA.BAT"));
    QTRY_COMPARE_WITH_TIMEOUT(w.form->fileBatch->listCount(), 2, showsWithin);
    QCOMPARE(w.form->fileBatch->listIndex(), -1);
    QCOMPARE(w.form->lblDescription->caption(), QStringLiteral("Saved by an editor"));
}

// Made by another program while the window runs, as a script or an unpacker would.
// Watching begins a moment after the window opens; what changed before that shows all the same.
void TestBatchDirectoryWatch::changeBeforeWatchingBeginsIsNotLost()
{
    Window w;
    writeFile(w.batchDir + "/EARLY.BAT", "echo\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(w.form->fileBatch->listCount(), 3,
                              BatchDirectoryWatch::startMilliseconds + showsWithin);
}

void TestBatchDirectoryWatch::burstCostsAFewListings()
{
    Window w;
    QTest::qWait(BatchDirectoryWatch::startMilliseconds
                 + 2 * BatchDirectoryWatch::settleMilliseconds);
    QSignalSpy listings(w.form->fileBatch, &platform::FileListBox::listing);
    QProcess maker;
    maker.setWorkingDirectory(w.batchDir);
    QElapsedTimer made;
    made.start();
    maker.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("i=0; while [ $i -lt 10000 ]; do : > F$i.BAT; i=$((i+1)); done")});
    QVERIFY(maker.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(maker.state(), QProcess::NotRunning, 60000);
    const qint64 took = made.elapsed();
    QCOMPARE(maker.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.form->fileBatch->listCount(), 10002, showsWithin);
    QCOMPARE(w.form->lblCountFiles->text(), QStringLiteral("10002 Files"));
    // About one listing for each quarter of a second the burst lasts, and one after it; never one
    // for each file, nor one for each batch of events the kernel hands over.
    const int allowed = int(took / 250) + 2;
    QVERIFY2(
        listings.count() <= allowed,
        qPrintable(
            QStringLiteral("%1 listings for a burst of %2 ms").arg(listings.count()).arg(took)));
    qInfo("%d listings for 10,000 files made in %lld ms", int(listings.count()), took);
}

void TestBatchDirectoryWatch::nothingRunsWhileNothingChanges()
{
    Window w;
    // Once watching has begun (the fixture's own files, just made, may cost one listing then).
    QTest::qWait(BatchDirectoryWatch::startMilliseconds
                 + 2 * BatchDirectoryWatch::settleMilliseconds);
    QSignalSpy listings(w.form->fileBatch, &platform::FileListBox::listing);
    // Reading a file, as the description does, is no change.
    w.highlight("ALPHA.BAT");
    QTest::qWait(3 * BatchDirectoryWatch::settleMilliseconds);
    QCOMPARE(listings.count(), 0);
}

// After the list is pointed elsewhere, the old directory is no longer followed and the new one is.
void TestBatchDirectoryWatch::followsTheDirectoryTheListShows()
{
    Window w;
    const QString other = w.root.filePath("other");
    QVERIFY(QDir().mkpath(other));
    writeFile(other + "/ONE.BAT", "echo\r\n");
    settings_file::writeBatchPath(w.ini, other + "/");
    w.form->RefreshBatchList();
    QCOMPARE(w.listed(), QStringList{"ONE.BAT"});

    QTest::qWait(BatchDirectoryWatch::startMilliseconds
                 + 2 * BatchDirectoryWatch::settleMilliseconds);
    QSignalSpy listings(w.form->fileBatch, &platform::FileListBox::listing);
    writeFile(w.batchDir + "/OLD.BAT", "echo\r\n");
    QTest::qWait(3 * BatchDirectoryWatch::settleMilliseconds);
    QCOMPARE(listings.count(), 0);
    writeFile(other + "/TWO.BAT", "echo\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(w.listed(), (QStringList{"ONE.BAT", "TWO.BAT"}), showsWithin);
}

// The editor's Save replaces the file by a new one: the window lists the folder once and reads
// the description once for it, and still follows the new file afterwards.
void TestBatchDirectoryWatch::ownSaveListsOnceReadsOnceAndStaysFollowed()
{
    Window w;
    w.highlight("BETA.BAT");
    QTest::qWait(BatchDirectoryWatch::startMilliseconds
                 + 2 * BatchDirectoryWatch::settleMilliseconds);
    w.form->cmdEdit->click();
    formEditor *editor = forms::formEditor;
    QVERIFY(editor);
    QSignalSpy listings(w.form->fileBatch, &platform::FileListBox::listing);
    QSignalSpy reads(w.form->fileBatch, &platform::FileListBox::click);
    editor->txtDescription->setText(QStringLiteral("Saved here"));
    QTest::mouseClick(editor->cmdSave, Qt::LeftButton);
    QCOMPARE(readFile(w.batchDir + "/BETA.BAT").left(15), QByteArray("REM Saved here\r"));
    QTest::qWait(3 * BatchDirectoryWatch::settleMilliseconds);
    QCOMPARE(listings.count(), 1);
    QCOMPARE(reads.count(), 1);
    QCOMPARE(w.form->lblDescription->caption(), QStringLiteral("Saved here"));

    // Another program writes the saved file in place.
    {
        QFile f(w.batchDir + "/BETA.BAT");
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("REM Changed after the Save\r\n");
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.form->lblDescription->caption(),
                              QStringLiteral("Changed after the Save"), showsWithin);
    QCOMPARE(listings.count(), 1);
    editor->close();
}

QTEST_MAIN(TestBatchDirectoryWatch)
#include "test_batch_directory_watch.moc"
