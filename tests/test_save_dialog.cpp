// SPDX-License-Identifier: GPL-3.0-or-later
// The real Save As dialog, driven as a user would drive it: its settings, the default extension,
// the overwrite question, a folder that does not exist, and Cancel.

#include "platform/common_dialog.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/save_dialog.h"
#include "temp_files.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>

#include <functional>

using namespace platform;

namespace {

// Runs step on the next modal window that is not `after` once it is there; steps chain.
void onNextModal(std::function<void(QWidget *)> step, QWidget *after = nullptr, int tries = 500)
{
    // The timer is queued before ShowSave is called, since that call returns only when the dialog
    // closes; the step then runs inside the dialog's event loop. Each miss queues another look 10
    // ms later with one try fewer, so 500 tries give about five seconds, after which the chain
    // ends without calling step. That is why the tests check a flag or a recorded text afterwards.
    // step is copied into the timer, but what it captures by reference must live until ShowSave
    // returns.
    QTimer::singleShot(10, qApp, [step, after, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != after && modal->isVisible())
            step(modal);
        else if (tries > 0)
            onNextModal(step, after, tries - 1);
    });
}

void typeName(QFileDialog *box, const QString &name)
{
    // The name is the one Qt gives the child of its own widget dialog, so this works only while
    // the dialog is drawn by Qt and not by the desktop.
    auto *edit = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    // setText replaces the whole name at once and sends no key events, unlike the typing in
    // overwriteIsAsked.
    edit->setText(name);
}

// The dialog's Save button, as the user presses it.
void pressSave(QFileDialog *box)
{
    // Going through the button keeps the dialog's own acceptance checks in play, which a direct
    // call to done() would skip.
    auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
    buttons->button(QDialogButtonBox::Save)->click();
}

void pressButton(QMessageBox *box, QMessageBox::StandardButton which)
{
    // button() is null when the box does not offer that button, so the question must have both a
    // No and a Yes.
    box->button(which)->click();
}

CommonDialog batchDialog(const QString &dir)
{
    CommonDialog d;
    d.title = QStringLiteral("Batch Editor");
    d.filter = QStringLiteral("Batch (*.bat)|*.bat");
    d.defaultExt = QStringLiteral(".bat");
    // OFN_EXTENSIONDIFFERENT is set beforehand although it is a result: typedName can then tell
    // that ShowSave clears it for a .bat name, and not merely that it was never set.
    d.flags = OFN_EXTENSIONDIFFERENT | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    d.initialDir = dir;
    return d;
}

} // namespace

// Apart from nameFilters, each test fills a CommonDialog, queues its user actions with onNextModal
// and then blocks in ShowSave. The results are read from the same CommonDialog, whose fileName is
// empty after a cancel.
class TestSaveDialog : public QObject {
    Q_OBJECT

private slots:
    void nameFilters_data();
    void nameFilters();
    void settingsAndListing();
    void typedName_data();
    void typedName();
    void overwriteIsAsked_data();
    void overwriteIsAsked();
    void folderMustExist();
    void escapeCancels_data();
    void escapeCancels();
};

// The input alternates descriptions and patterns between bars, with semicolons between patterns;
// Qt wants one string for each type, with blanks between patterns. So "Text|*.txt;*.doc" becomes
// "Text (*.txt *.doc)", while a description that already shows its pattern does not get it twice.
void TestSaveDialog::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("qt");
    QTest::newRow("description shows its pattern")
        << "Batch (*.bat)|*.bat" << QStringList{"Batch (*.bat)"};
    QTest::newRow("description without it")
        << "Batch files|*.bat" << QStringList{"Batch files (*.bat)"};
    QTest::newRow("two types, several patterns")
        << "Text|*.txt;*.doc|All (*.*)|*.*" << QStringList{"Text (*.txt *.doc)", "All (*.*)"};
    // An empty filter gives an empty list, not a list with one empty entry.
    QTest::newRow("none") << "" << QStringList();
}

void TestSaveDialog::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, qt);
    QCOMPARE(qtNameFilters(filter), qt);
}

void TestSaveDialog::settingsAndListing()
{
    QTemporaryDir dir;
    // Three spellings of the extension should pass the filter and notes.txt should not, which
    // gives the three rows expected below.
    for (const char *name : {"UPPER.BAT", "lower.bat", "Mixed.Bat", "notes.txt"})
        writeFile(dir.filePath(name), "x");
    LinuxPlatform system(QStringLiteral("KESTROVA"));
    CommonDialog d = batchDialog(dir.path());
    QStringList listed;
    bool checked = false;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QFileDialog *>(w);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Batch Editor"));
        QCOMPARE(box->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(box->nameFilters(), QStringList{"Batch (*.bat)"});
        QCOMPARE(box->defaultSuffix(), QStringLiteral("bat"));
        QCOMPARE(box->directory().absolutePath(), QDir(dir.path()).absolutePath());
        QVERIFY(!box->testOption(QFileDialog::DontConfirmOverwrite));
        // Batch files in any letter case are listed, as in the main window; others are not.
        auto *view = box->findChild<QListView *>(QStringLiteral("listView"));
        QVERIFY(view);
        // QFileSystemModel reads the folder in the background, so the rows may arrive after the
        // dialog is shown; the check is repeated until there are three or it times out.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
        for (int i = 0; i < 3; ++i)
            listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
        // Set after the checks, so it stays false if one of them leaves the lambda early or the
        // dialog never appears.
        checked = true;
        box->reject();
    });
    system.ShowSave(d);
    QVERIFY(checked);
    // Sorted here so that the comparison does not depend on the order in which the view lists the
    // files.
    listed.sort(Qt::CaseInsensitive);
    QCOMPARE(listed, (QStringList{"lower.bat", "Mixed.Bat", "UPPER.BAT"}));
    QCOMPARE(d.fileName, QString()); // cancelled
}

void TestSaveDialog::typedName_data()
{
    // "%1" stands for the temporary folder, which does not exist yet when the rows are built;
    // typedName fills it in. The chosen name is relative to that folder.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("extensionDifferent");
    QTest::newRow("no extension: .bat added") << "NEWFILE"
                                              << "NEWFILE.bat" << false;
    // The extension is compared without regard to letter case: .BAT counts as the default .bat, so
    // nothing is added and the flag is cleared.
    QTest::newRow("its own .BAT") << "LOUD.BAT"
                                  << "LOUD.BAT" << false;
    // The filter limits what is listed, not what may be typed, so this name is accepted and the
    // flag reports the other extension.
    QTest::newRow("another extension kept") << "notes.txt"
                                            << "notes.txt" << true;
    QTest::newRow("a full path") << "%1/sub/IN.bat"
                                 << "sub/IN.bat" << false;
    // A DOS name ends in no blank.
    QTest::newRow("trailing blanks dropped, .bat added") << "OLD  "
                                                         << "OLD.bat" << false;
    // The tab goes along with the blank, so what remains ends in .BAT and gains no second
    // extension.
    QTest::newRow("trailing blanks after the extension dropped") << "NOTE.BAT \t"
                                                                 << "NOTE.BAT" << false;
    QTest::newRow("a full path, a trailing blank dropped") << "%1/sub/IN "
                                                           << "sub/IN.bat" << false;
}

void TestSaveDialog::typedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(bool, extensionDifferent);
    QTemporaryDir dir;
    // OFN_PATHMUSTEXIST is set, so the rows that name sub would be refused without this folder.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    LinuxPlatform system(QStringLiteral("KESTROVA"));
    CommonDialog d = batchDialog(dir.path());
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QFileDialog *>(w);
        // arg() is used only where there is a marker, as Qt prints a warning when it finds none to
        // replace.
        typeName(box, typed.contains("%1") ? typed.arg(dir.path()) : typed);
        pressSave(box);
    });
    system.ShowSave(d);
    QCOMPARE(d.fileName, QDir(dir.path()).filePath(chosen));
    QCOMPARE(bool(d.flags & OFN_EXTENSIONDIFFERENT), extensionDifferent);
    // ShowSave may change the one result flag; the two request flags must come back as they were.
    QCOMPARE(d.flags & ~OFN_EXTENSIONDIFFERENT, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
}

void TestSaveDialog::overwriteIsAsked_data()
{
    QTest::addColumn<bool>("typedWithReturn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named"); // the file the question names
    // As a user does it: the focus in the name box, the name typed, Return. The box then keeps
    // the name as typed, whatever the dialog selects.
    QTest::newRow("typed, Return: another letter case") << true << "OLD"
                                                        << "OLD.BAT";
    // The name on disk wins over the typed one: old.bat is asked about, and returned, as OLD.BAT.
    QTest::newRow("typed, Return: lower case with an extension") << true << "old.bat"
                                                                 << "OLD.BAT";
    QTest::newRow("typed, Return: the same letters") << true << "OLD.BAT"
                                                     << "OLD.BAT";
    // The blank is dropped before the file is looked up; otherwise "OLD " would pass as a new name
    // and no question would come.
    QTest::newRow("typed, Return: a trailing blank") << true << "OLD "
                                                     << "OLD.BAT";
    QTest::newRow("set, Save pressed") << false << "OLD"
                                       << "OLD.BAT";
}

// Choosing a file that exists asks first, in any letter case: No goes back to the dialog, Yes
// takes the file under the name it has.
void TestSaveDialog::overwriteIsAsked()
{
    QFETCH(bool, typedWithReturn);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    QTemporaryDir dir;
    writeFile(dir.filePath("OLD.BAT"), "old");
    writeFile(dir.filePath("OTHER.BAT"), "other");
    LinuxPlatform system(QStringLiteral("KESTROVA"));
    CommonDialog d = batchDialog(dir.path());
    QStringList questions;
    bool stayedOpen = false;
    // Keys reach the dialog's window as the keyboard's do: the focus widget takes them, or the
    // name box's completion list while it is open.
    auto choose = [typedWithReturn](QFileDialog *box) {
        if (typedWithReturn)
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        else
            pressSave(box);
    };
    // The run has three stages: type the name and choose it, answer No, then choose the same name
    // again and answer Yes. Each stage queues the next, because the test itself is held in
    // ShowSave throughout.
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QFileDialog *>(w);
        if (typedWithReturn) {
            // Qt gives keyboard focus to a widget only in an active window, so focusWidget() below
            // would not yet be the name box without this wait.
            QVERIFY(QTest::qWaitForWindowActive(box));
            auto *edit = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QCOMPARE(QApplication::focusWidget(), edit);
            // Each character is sent as the event's text with an unknown key code, so its letter
            // case arrives as written without a Shift press. toLatin1 is enough for the ASCII
            // names in the rows.
            for (const QChar c : typed)
                QTest::sendKeyEvent(QTest::Click, box->windowHandle(), Qt::Key_unknown,
                                    c.toLatin1(), Qt::NoModifier);
            // Shows that completion has not added to or altered the typed letters before Return is
            // pressed.
            QCOMPARE(edit->text(), typed);
        } else {
            typeName(box, typed);
        }
        // Queued before choose(), which may not return until the question is answered. Passing box
        // as the window to skip keeps the step from running on the file dialog while the question
        // is not up yet.
        onNextModal(
            [&, box](QWidget *ask) {
                questions << qobject_cast<QMessageBox *>(ask)->text();
                pressButton(qobject_cast<QMessageBox *>(ask), QMessageBox::No);
                // The delay lets the No click finish before the dialog is looked at. box is
                // captured by value because it belongs to a lambda that may have returned by then;
                // the other captures are locals of the test.
                QTimer::singleShot(20, qApp, [&, box] {
                    stayedOpen = box->isVisible();
                    onNextModal(
                        [&](QWidget *again) {
                            questions << qobject_cast<QMessageBox *>(again)->text();
                            pressButton(qobject_cast<QMessageBox *>(again), QMessageBox::Yes);
                        },
                        box);
                    choose(box);
                });
            },
            box);
        choose(box);
    });
    system.ShowSave(d);
    QCOMPARE(questions.size(), 2);
    QVERIFY2(questions[0].startsWith(named + " already exists."), qPrintable(questions[0]));
    // The same text twice means that the dialog still held the name after No.
    QCOMPARE(questions[1], questions[0]);
    QVERIFY(stayedOpen);
    QCOMPARE(d.fileName, dir.filePath(named));
    QCOMPARE(readFile(dir.filePath("OLD.BAT")), QByteArray("old")); // a dialog writes nothing
    // On a file system that tells letter cases apart, a stray OLD.bat would show up here as a
    // third name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"OLD.BAT", "OTHER.BAT"}));
}

// A name in a folder that does not exist is refused with a word, and the dialog stays.
void TestSaveDialog::folderMustExist()
{
    QTemporaryDir dir;
    LinuxPlatform system(QStringLiteral("KESTROVA"));
    CommonDialog d = batchDialog(dir.path());
    QString warning;
    bool stayedOpen = false;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QFileDialog *>(w);
        // The full path names a folder that was not created, and NEW has no extension, so the
        // warning has to concern the folder.
        typeName(box, dir.filePath("missing/NEW"));
        onNextModal(
            [&, box](QWidget *said) {
                auto *m = qobject_cast<QMessageBox *>(said);
                warning = m->text();
                m->accept();
                // The dialog is looked at only after the warning has closed, and is then rejected
                // so that ShowSave can return.
                QTimer::singleShot(20, qApp, [&, box] {
                    stayedOpen = box->isVisible();
                    box->reject();
                });
            },
            box);
        pressSave(box);
    });
    system.ShowSave(d);
    QVERIFY2(warning.contains(dir.filePath("missing")) && warning.contains("does not exist"),
             qPrintable(warning));
    QVERIFY(stayedOpen);
    QCOMPARE(d.fileName, QString());
    // Folders are listed too: "missing" must not have been created on the way.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestSaveDialog::escapeCancels_data()
{
    // These are the object names of Qt's own dialog controls, found with findChild as in typeName.
    QTest::addColumn<QString>("focus"); // the dialog's control that has the focus
    QTest::addColumn<QString>("typed");
    QTest::newRow("name box, a name typed") << "fileNameEdit"
                                            << "NEWFILE";
    QTest::newRow("name box, empty") << "fileNameEdit"
                                     << "";
    QTest::newRow("file list") << "listView"
                               << "NEWFILE";
    QTest::newRow("file type") << "fileTypeCombo"
                               << "NEWFILE";
}

// Esc cancels the dialog from any of its controls: no name, and no file is written.
void TestSaveDialog::escapeCancels()
{
    QFETCH(QString, focus);
    QFETCH(QString, typed);
    QTemporaryDir dir;
    LinuxPlatform system(QStringLiteral("KESTROVA"));
    CommonDialog d = batchDialog(dir.path());
    // A name is set beforehand so that the empty one expected below shows that cancelling clears
    // it.
    d.fileName = QStringLiteral("OLD.BAT");
    bool sent = false;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QFileDialog *>(w);
        typeName(box, typed);
        auto *target = box->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        sent = true;
        // Ended as accepted, because a rejection here would look just like the cancel being
        // tested. The cast is needed since QFileDialog makes done() protected while QDialog has it
        // public; the call is virtual and still reaches the file dialog.
        if (box->isVisible())
            static_cast<QDialog *>(box)->done(
                QDialog::Accepted); // not closed by Esc: the test fails
    });
    system.ShowSave(d);
    QVERIFY(sent);
    QCOMPARE(d.fileName, QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The dialogs are widgets, so this main makes a QApplication.
QTEST_MAIN(TestSaveDialog)
#include "test_save_dialog.moc"
