// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's description line and its commands on batch files, on the fake platform, with
// real batch files in a temporary directory.

#include "about/formload.h"
#include "editor/formedit.h"
#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "platform/errors.h"
#include "platform/files/path_codec.h"
#include "platform/look/look.h"
#include "shared/forms.h"
#include "reset_globals.h"
#include "temp_files.h"
#include "settings_record.h"
#include "installation.h"
#include "list_entries.h"

#include <QtTest>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

// A Windows directory whose settings file names a batch directory, both in one temporary tree.
struct Installation : BasicInstallation<> {
    // The directory name holds a space, so the paths built from it in these tests do too. A test
    // that needs another settings record overwrites kestrova.inf after this has run and before it
    // builds its form.
    explicit Installation(const QString &stored = QString())
        : BasicInstallation(QStringLiteral("batch files"))
    {
        storeBatchDir(stored);
    }

    // The default content has no REM line, which suits tests that don't look at the description.
    // The list is filled when formBatch is built, so a file added later shows up only after the
    // list is refreshed.
    void add(const QString &name, const QByteArray &content = "@echo off\r\n") const
    {
        writeFile(file(name), content);
    }
    // Gives the message texts in the order the boxes were shown. Comparing the whole list
    // therefore checks the number of messages and their order as well as their wording.
    QStringList texts() const
    {
        QStringList t;
        for (const auto &box : fake.msgBoxes)
            t << box.text;
        return t;
    }
};

// How a command is given: its push button, its menu entry, or that entry from the popup menu over
// the list.
enum class Way {
    Button,
    Menu,
    Popup
};

// The popup way needs a form that is already shown, because it presses on the list's own viewport.
// A QVERIFY that fails in here returns from this function only: the test is marked as failed, but
// its caller carries on.
void give(formBatch &form, Way way, QPushButton *button, QAction *entry)
{
    switch (way) {
    case Way::Button:
        button->click();
        break;
    case Way::Menu:
        entry->trigger();
        break;
    case Way::Popup: {
        platform::FileListBox *list = form.fileBatch;
        // The press lands on the last entry while the tests highlight the first. With two files
        // listed, a command that still reaches the first one shows that opening the popup did not
        // move the highlight.
        const QModelIndex last = list->model()->index(list->listCount() - 1, 0);
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, list->visualRect(last).center());
        QVERIFY(form.mnuOptions->isVisible());
        entry->trigger();
        // trigger() runs the action without going through the popup, so the popup would stay open
        // if it were not hidden here.
        form.mnuOptions->hide();
        break;
    }
    }
}

// For tests whose only data is the way a command is given; viewAndEdit_data builds its own rows
// because it crosses the ways with a second column.
void addWays()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("button") << Way::Button;
    QTest::newRow("menu") << Way::Menu;
    QTest::newRow("popup") << Way::Popup;
}

// Shown by View, Edit and Delete when nothing is highlighted. Run has no such check and fails with
// the error from starting an empty name instead.
const QString noFile = QStringLiteral("No file selected.");

// Finishes what closing a window leaves pending. The tests run outside an event loop, where
// processEvents() alone would leave deleteLater() objects waiting, so their deletion is delivered
// explicitly first. Checks that a closed editor or About window is really gone belong after this
// call.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Watches for modal windows: each one that shows is counted and handed to act, from inside its own
// event loop; act is expected to close it.
class ModalWatcher {
public:
    // Create the watcher before the command that opens the window: a modal window's event loop
    // blocks the caller, and only a timer already running can act from inside that loop.
    explicit ModalWatcher(std::function<void(QWidget *)> act) : act_(std::move(act))
    {
        timer_.setInterval(5);
        // The connection holds a bare this. It is cut when timer_ is destroyed together with the
        // watcher, so the watcher must stay where it was built and live until the command returns.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // The timer fires every 5 ms, so a window open for 50 ms would be met about ten times;
            // handled_ lets only the first meeting through.
            if (!modal || modal == handled_)
                return;
            handled_ = modal;
            // The name is taken before act_ runs, since act_ may close the window and modal should
            // not be relied on afterwards.
            shown << modal->objectName();
            act_(modal);
        });
        timer_.start();
    }
    // Object names of the modal windows in the order they appeared, such as "formEditor" or
    // "formLoad"; an empty list means that none was met.
    QStringList shown;

private:
    std::function<void(QWidget *)> act_;
    // A QPointer turns null when the window is destroyed, so a later window that happens to get
    // the same address still counts as a new one.
    QPointer<QWidget> handled_;
    QTimer timer_;
};

// Closes every About window shown modal with its OK button.
void pressOK(QWidget *w)
{
    // Only a formLoad is answered. Another kind of modal window would be recorded by the watcher
    // but left open.
    if (auto *about = qobject_cast<formLoad *>(w))
        about->cmdOK->click();
}

// The five buttons that a view request disables. Exit and About are left out because they stay
// usable in both modes, which viewAndEdit checks separately.
QList<QPushButton *> viewModeButtons(formEditor *e)
{
    return {e->cmdSave, e->cmdCut, e->cmdCopy, e->cmdPaste, e->cmdPrint};
}

// Goes through the top-level widgets of the application, hidden ones included, so a second editor
// would be found even if it never became visible.
int editorCount()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
                             [](QWidget *w) { return qobject_cast<formEditor *>(w); }));
}

// True only when the five buttons agree. With a mixture, both allEnabled(e, true) and
// allEnabled(e, false) are false, so asking for false is stricter than negating the question for
// true.
bool allEnabled(formEditor *e, bool enabled)
{
    for (QPushButton *b : viewModeButtons(e)) {
        if (b->isEnabled() != enabled)
            return false;
    }
    return true;
}

} // namespace

// Makes Way known to Qt's meta type system as the type of a test data column. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace and the class.
Q_DECLARE_METATYPE(Way)

class TestBatchCommands : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once before the others, a slot ending
    // in _data supplies the rows for the slot it is named after, and cleanup() runs after each
    // test function and after each of its rows.
    void initTestCase();
    void highlightShowsDescription_data();
    void highlightShowsDescription();
    void keyboardHighlightShowsDescription();
    void fileGoneKeepsDescription();
    void directoryStoredWithoutSlash();
    void longNameScrollsAndShowsInTooltip();
    void run_data();
    void run();
    void runFailureRestoresPointerFirst();
    void deleteNeedsHighlight();
    void deleteAnsweredNoChangesNothing();
    void deleteConfirmed_data();
    void deleteConfirmed();
    void deleteRemovesLinkNotTarget();
    void deleteNameThatIsNotUtf8();
    void deleteOfVanishedFileIsReported();
    void popupKeepsHighlight();
    void otherButtonsOpenNoPopup();
    void exitAtOnce();
    void menuFromKeyboard();
    void cleanup();
    void viewAndEdit_data();
    void viewAndEdit();
    void viewAndEditNeedHighlight();
    void viewAndEditWhileEditorOpen();
    void viewOfVanishedFile();
    void makeWaitsForTheEditorThenRefreshes();
    void makeReportsFailedRefreshAndStillEnds();
    void makeWhileEditorOpen();
    void exitShowsAboutOnceThenEnds();
    void exitWhileAboutIsOpen();
    void aboutIsModeless();
    void closingShowsAboutOnce();
    void exitAndCloseAskAboutTheEditor_data();
    void exitAndCloseAskAboutTheEditor();
};

void TestBatchCommands::initTestCase()
{
    // Set on the whole application before the first form is built, so the forms of all tests are
    // created under the same look.
    platform::applyClassicLook(*qApp);
}

void TestBatchCommands::highlightShowsDescription_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    QTest::newRow("REM first") << QByteArray("REM Backup of the work disk\r\n")
                               << "Backup of the work disk";
    // The keyword is matched whatever its case, and the search goes on past lines that are not
    // remarks: here two lines are skipped before "Rem" is found.
    QTest::newRow("Rem third") << QByteArray("@echo off\r\ncls\r\nRem Start network\r\n")
                               << "Start network";
    QTest::newRow("none") << QByteArray("@echo off\r\n") << "No description available";
    QTest::newRow("empty file") << QByteArray() << "No description available";
    // A REM with nothing after it still counts as a description, an empty one. Only a file without
    // a REM line gets the "No description available" text.
    QTest::newRow("REM alone") << QByteArray("REM\r\n") << "";
}

void TestBatchCommands::highlightShowsDescription()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    Installation inst;
    inst.add("FIRST.BAT", "REM first file\r\n");
    inst.add("TEST.BAT", content);
    formBatch form;
    // Before anything is highlighted the label holds one space, not an empty text; deleteConfirmed
    // expects a truly empty label after a delete.
    QCOMPARE(form.lblDescription->caption(), QStringLiteral(" "));
    form.fileBatch->setListIndex(1);
    QCOMPARE(SelectedFile, inst.file("TEST.BAT"));
    QCOMPARE(form.lblDescription->caption(), shown);
    // Going back to the first entry shows that the label follows each change of highlight and does
    // not merely keep what was read first.
    form.fileBatch->setListIndex(0);
    QCOMPARE(SelectedFile, inst.file("FIRST.BAT"));
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("first file"));
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestBatchCommands::keyboardHighlightShowsDescription()
{
    Installation inst;
    inst.add("A.BAT", "REM alpha\r\n");
    inst.add("B.BAT", "REM beta\r\n");
    formBatch form;
    form.show();
    // Focus can only be given inside an active window, so the test waits for activation before
    // setFocus() and the key presses.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.fileBatch->setFocus();
    form.fileBatch->setListIndex(0);
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("alpha"));
    // From index 0, Down leads to index 1 and Home leads back to 0. Both moves have to update the
    // description just as setListIndex() does.
    QTest::keyClick(form.fileBatch, Qt::Key_Down);
    QCOMPARE(form.fileBatch->listIndex(), 1);
    QCOMPARE(SelectedFile, inst.file("B.BAT"));
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("beta"));
    QTest::keyClick(form.fileBatch, Qt::Key_Home);
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("alpha"));
}

void TestBatchCommands::fileGoneKeepsDescription()
{
    Installation inst;
    inst.add("A.BAT", "REM alpha\r\n");
    inst.add("GONE.BAT", "REM never shown\r\n");
    formBatch form;
    form.fileBatch->setListIndex(0);
    QVERIFY(QFile::remove(inst.file("GONE.BAT"))); // by another program, after the list was filled
    // The highlight and SelectedFile move on to the missing file, but reading it fails without a
    // message and the label keeps the text of the entry before. Only a command on the file reports
    // the error.
    form.fileBatch->setListIndex(1);
    QCOMPARE(SelectedFile, inst.file("GONE.BAT"));
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("alpha"));
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestBatchCommands::directoryStoredWithoutSlash()
{
    // Written by hand without its closing slash: still the file in that directory, never the file
    // "batch filesTEST.BAT" beside it.
    Installation inst;
    // Replaces the record the constructor stored. It has to happen before the form is built,
    // because the form takes its directory from the settings then.
    writeFile(inst.winDir + "/kestrova.inf", settingsRecord(QFile::encodeName(inst.batchDir)));
    inst.add("TEST.BAT", "REM inside\r\n");
    // This is where simply joining the directory and the name would lead: ".../batch files"
    // followed by "TEST.BAT", with no slash between them. Its different REM text shows which of
    // the two was read.
    writeFile(inst.batchDir + "TEST.BAT", "REM beside\r\n");
    formBatch form;
    form.fileBatch->setListIndex(0);
    QCOMPARE(SelectedFile, inst.file("TEST.BAT"));
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("inside"));
    // The editor reads (and would save) that same file.
    form.cmdEdit->click();
    QVERIFY(forms::formEditor);
    QCOMPARE(forms::formEditor->EditFile, inst.file("TEST.BAT"));
    QCOMPARE(forms::formEditor->txtEdit->text(), QStringLiteral("REM inside\r\n"));
    forms::formEditor->cmdExit->click();
    // The editor has to be destroyed before Delete is tried, so that the command meets the main
    // window alone.
    settle();
    form.cmdDelete->click();
    QVERIFY(!QFile::exists(inst.file("TEST.BAT")));
    QVERIFY(QFile::exists(inst.batchDir + "TEST.BAT"));
}

void TestBatchCommands::longNameScrollsAndShowsInTooltip()
{
    Installation inst;
    const QString longName = QString(251, 'n') + ".bat"; // 255 bytes, the most a name may hold
    inst.add("A.BAT");
    inst.add(longName);
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    platform::FileListBox *list = form.fileBatch;
    // The range of the scroll bar depends on the finished layout, hence the wait instead of a
    // plain check.
    QTRY_VERIFY(list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->list(1), longName); // "A.BAT" sorts first
    const QModelIndex index = list->model()->index(1, 0);
    const int textWidth = list->fontMetrics().horizontalAdvance(longName);
    // The farthest point that can be seen is the viewport width plus the scroll maximum. For a
    // name 2000 pixels wide in a viewport of 150, the maximum has to be at least 1850.
    QVERIFY2(list->viewport()->width() + list->horizontalScrollBar()->maximum() >= textWidth,
             "the list does not scroll far enough to show the whole name");
    // With eliding on, the view would cut the name with dots however far it scrolled, so both
    // settings are needed to read it whole.
    QCOMPARE(list->textElideMode(), Qt::ElideNone);

    // The help event is sent straight to the viewport, so the test does not depend on how long a
    // real pointer has to rest. It carries the same point twice, in viewport and in screen
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, list->visualRect(index).center(),
                    list->viewport()->mapToGlobal(list->visualRect(index).center()));
    QApplication::sendEvent(list->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), longName);
    // The tooltip belongs to the application, not to the form, and is put away so that it does not
    // linger into the next test.
    QToolTip::hideText();
}

void TestBatchCommands::run_data()
{
    addWays();
}

void TestBatchCommands::run()
{
    QFETCH(Way, way);
    Installation inst;
    // The leading dash would make a bare name look like an option. It sorts first, so it is entry
    // 0, and FIRST.BAT gives the popup press another row to land on.
    inst.add("-RF.BAT");
    inst.add("FIRST.BAT");
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.fileBatch->setListIndex(0);
    give(form, way, form.cmdRunBatch, form.mnuRun);
    QCOMPARE(inst.fake.programsStarted.size(), 1);
    const auto &started = inst.fake.programsStarted.first();
    // The file in the directory the list shows, which is also the current directory.
    QCOMPARE(started.name, form.fileBatch->path() + QStringLiteral("/-RF.BAT"));
    // Both sides are made canonical because a temporary directory may be reached through a
    // symbolic link, and two spellings of the same file would then compare as different.
    QCOMPARE(QFileInfo(started.name).canonicalFilePath(),
             QDir(inst.batchDir).canonicalPath() + "/-RF.BAT");
    QCOMPARE(started.windowMode, platform::WINDOW_NORMAL_FOCUS);
    QCOMPARE(QDir::currentPath(), QDir(inst.batchDir).canonicalPath());
    // The first check holds the pointer codes set by the time the program starts, only the
    // hourglass; the second holds those set by the end of the command. Together they show that
    // starting happens between the two changes.
    QCOMPARE(started.pointerAtStart, QList<int>{platform::POINTER_HOURGLASS});
    QCOMPARE(inst.fake.pointerCodes,
             (QList<int>{platform::POINTER_HOURGLASS, platform::POINTER_DEFAULT}));
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QCOMPARE(form.fileBatch->listIndex(), 0);
}

void TestBatchCommands::runFailureRestoresPointerFirst()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    // Nothing highlighted: the name is empty and starting fails; there is no check of its own.
    inst.fake.startProgramError = platform::ERR_FILE_NOT_FOUND;
    form.cmdRunBatch->click();
    QCOMPARE(inst.fake.programsStarted.size(), 1);
    QCOMPARE(inst.fake.programsStarted.first().name, QString());
    QCOMPARE(inst.texts(),
             QStringList{"File not found\r\nFile not found. Locate the file then try again."});
    QCOMPARE(inst.fake.msgBoxes.first().buttons, platform::MB_OK);
    // The pointer is back to normal before the message shows.
    QCOMPARE(inst.fake.msgBoxes.first().pointerCodesBefore, 2);
    QCOMPARE(inst.fake.pointerCodes,
             (QList<int>{platform::POINTER_HOURGLASS, platform::POINTER_DEFAULT}));

    // A missing DOSBox says what to install.
    inst.fake.startProgramError = platform::ERR_DOS_WINDOW_MISSING;
    form.fileBatch->setListIndex(0);
    form.mnuRun->trigger();
    // The message has two parts joined by a line break: the text of the error itself, then advice
    // on what to do. Only the start and one word of the advice are fixed here.
    QVERIFY(inst.texts().last().startsWith(platform::errorText(platform::ERR_DOS_WINDOW_MISSING)
                                           + "\r\n"));
    QVERIFY(inst.texts().last().contains("dosbox"));
    QCOMPARE(inst.fake.pointerCodes.last(), platform::POINTER_DEFAULT);
}

void TestBatchCommands::deleteNeedsHighlight()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    // Button and menu entry both stop at the missing highlight, before the question. The two
    // messages in the list are one from each, and no "Delete ...?" comes between them.
    form.cmdDelete->click();
    form.mnuDelete->trigger();
    QCOMPARE(inst.texts(), (QStringList{noFile, noFile}));
    QCOMPARE(inst.fake.msgBoxes.first().buttons, platform::MB_OK);
    QCOMPARE(inst.fake.msgBoxes.first().title, QString()); // the program's title
    QVERIFY(QFile::exists(inst.file("A.BAT")));
}

void TestBatchCommands::deleteAnsweredNoChangesNothing()
{
    Installation inst;
    inst.add("A.BAT", "REM alpha\r\n");
    inst.add("B.BAT");
    formBatch form;
    form.fileBatch->setListIndex(0);
    // Answers are queued in advance, because the fake replies as soon as a box is asked for and
    // the command runs to its end inside click().
    inst.fake.msgBoxAnswers = {platform::IDNO};
    form.cmdDelete->click();
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
    const auto &box = inst.fake.msgBoxes.first();
    QCOMPARE(box.text, "Delete " + inst.file("A.BAT") + "?");
    // The title is the question without its question mark, and both name the full path.
    QCOMPARE(box.title, "Delete " + inst.file("A.BAT"));
    QCOMPARE(box.buttons, platform::MB_YESNO);
    QVERIFY(QFile::exists(inst.file("A.BAT")));
    QCOMPARE(entries(form.fileBatch), (QStringList{"A.BAT", "B.BAT"}));
    // After No the command leaves everything as it was: file, list, count, and also the
    // description, which a confirmed delete empties.
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("alpha"));
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("2 Files"));
}

void TestBatchCommands::deleteConfirmed_data()
{
    // Names a shell would split, expand or take for an option; each decoy is what a shell would
    // have reached instead.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("decoys");
    QTest::newRow("plain") << "TEST.BAT" << QStringList{"TEST.BAT.BAK"};
    // The only row without decoys: its name sorts to index 0, which must count as a highlight and
    // not as nothing selected.
    QTest::newRow("first entry") << "0.bat" << QStringList{};
    QTest::newRow("spaces") << "my batch file.bat" << QStringList{"my", "batch"};
    QTest::newRow("quotes") << "it's \"quoted\".bat" << QStringList{"its", "quoted.bat"};
    // Pasted after "rm " this name would become two commands, "rm a" and "rm b.bat", and so delete
    // both decoys while the file itself stayed.
    QTest::newRow("semicolon") << "a;rm b.bat" << QStringList{"a", "b.bat"};
    QTest::newRow("substitution") << "$(touch x).bat" << QStringList{"x", ").bat"};
    QTest::newRow("leading dash") << "-rf .bat" << QStringList{"-rf", ".bat"};
    // Expanded by a shell, this pattern would take other.bat along with the file that is literally
    // named "*.bat".
    QTest::newRow("wildcard") << "*.bat" << QStringList{"other.bat"};
    QTest::newRow("non-ASCII") << "\u00e9t\u00e9 \u65e5\u672c.bat" << QStringList{"ete.bat"};
}

void TestBatchCommands::deleteConfirmed()
{
    QFETCH(QString, name);
    QFETCH(QStringList, decoys);
    Installation inst;
    inst.add(name, "REM to go\r\n");
    for (const QString &d : decoys)
        inst.add(d);
    inst.add("ZZZ.BAT");
    formBatch form;
    // The count is read from the form and not worked out from the rows, since not every decoy has
    // a name ending in .bat. Only the difference of one matters.
    const int before = form.fileBatch->listCount();
    // The position depends on how each name sorts among its decoys, so it is looked up; a name the
    // list doesn't show gives -1 and stops the test here.
    const int index = int(entries(form.fileBatch).indexOf(name));
    QVERIFY(index >= 0);
    form.fileBatch->setListIndex(index);
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("to go"));
    // No answer is queued here, so the test relies on the fake's own reply letting the delete go
    // ahead.
    form.cmdDelete->click();
    QCOMPARE(inst.texts(), QStringList{"Delete " + inst.file(name) + "?"});
    QVERIFY(!QFile::exists(inst.file(name)));
    for (const QString &d : decoys)
        QVERIFY2(QFile::exists(inst.file(d)), qPrintable(d));
    QVERIFY(QFile::exists(inst.file("ZZZ.BAT")));
    QVERIFY(!entries(form.fileBatch).contains(name));
    QCOMPARE(form.fileBatch->listCount(), before - 1);
    QCOMPARE(form.lblCountFiles->text(), QString::number(before - 1) + " Files");
    QCOMPARE(form.lblDescription->caption(), QString());
}

void TestBatchCommands::deleteRemovesLinkNotTarget()
{
    Installation inst;
    // The target lies outside the batch directory, so the link is the list's only entry and the
    // count drops to 0.
    const QString target = inst.root.filePath("kept.txt");
    writeFile(target, "precious\r\n");
    QVERIFY(QFile::link(target, inst.file("LINK.BAT")));
    formBatch form;
    QCOMPARE(entries(form.fileBatch), QStringList{"LINK.BAT"});
    form.fileBatch->setListIndex(0);
    form.cmdDelete->click();
    // exists() follows links and would be false for a link whose target had gone; isSymLink()
    // looks at the link itself. Both are needed to say that the link was removed.
    QVERIFY(!QFileInfo(inst.file("LINK.BAT")).isSymLink() && !QFile::exists(inst.file("LINK.BAT")));
    QCOMPARE(readFile(target), QByteArray("precious\r\n"));
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("0 Files"));
}

void TestBatchCommands::deleteNameThatIsNotUtf8()
{
    // Latin-1 bytes: not UTF-8. A lossy path would turn them into U+FFFD and reach the decoy.
    Installation inst;
    const QByteArray dir = QFile::encodeName(inst.batchDir) + "/";
    // Two bytes of the name are invalid as UTF-8. The decoy has the three-byte UTF-8 form of
    // U+FFFD in the place of each, the name a lossy conversion would write back.
    const QByteArray name = "caf\xe9 \xff.bat";
    const QByteArray decoy = "caf\xef\xbf\xbd \xef\xbf\xbd.bat";
    for (const QByteArray &n : {name, decoy}) {
        // The system call gets the bytes exactly as they are, without a detour through QString.
        // O_EXCL makes the test fail if the two names should ever meet in one file.
        const int fd = ::open((dir + n).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "REM latin\r\n", 11), ssize_t(11));
        ::close(fd);
    }
    formBatch form;
    // The entry is looked up in its decoded form, which has to keep the two names apart: deleting
    // from the list later must lead back to the original bytes.
    const int index = int(entries(form.fileBatch).indexOf(platform::decodePath(name)));
    QVERIFY(index >= 0);
    form.fileBatch->setListIndex(index);
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("latin"));
    form.cmdDelete->click();
    // What the user reads has U+FFFD in place of each bad byte, so the text would look the same
    // for the decoy. Only the access() checks below can tell which file went.
    const QString shown = inst.batchDir + "/caf\ufffd \ufffd.bat";
    QCOMPARE(inst.fake.msgBoxes.first().text, "Delete " + shown + "?");
    QCOMPARE(inst.fake.msgBoxes.first().title, "Delete " + shown);
    QVERIFY(::access((dir + name).constData(), F_OK) != 0);
    QVERIFY(::access((dir + decoy).constData(), F_OK) == 0);
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("1 Files"));
}

void TestBatchCommands::deleteOfVanishedFileIsReported()
{
    Installation inst;
    inst.add("A.BAT", "REM alpha\r\n");
    formBatch form;
    form.fileBatch->setListIndex(0);
    QVERIFY(QFile::remove(inst.file("A.BAT")));
    form.cmdDelete->click();
    // The question still comes first, because the loss is noticed only when the file is to be
    // removed.
    QCOMPARE(inst.texts(),
             (QStringList{"Delete " + inst.file("A.BAT") + "?",
                          "File not found\r\nFile not found. Locate the file then try again."}));
    // The command ended at the failing step: nothing after it ran.
    QCOMPARE(form.lblDescription->caption(), QStringLiteral("alpha"));
    QCOMPARE(entries(form.fileBatch), QStringList{"A.BAT"});
}

void TestBatchCommands::popupKeepsHighlight()
{
    Installation inst;
    inst.add("A.BAT");
    inst.add("B.BAT");
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The highlight is on A.BAT while the right button goes down on B.BAT; the delete further down
    // must take the highlighted file, not the one under the pointer.
    form.fileBatch->setListIndex(0);
    platform::FileListBox *list = form.fileBatch;
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, second.center());
    QTRY_VERIFY(form.mnuOptions->isVisible());
    // The popup offers the very actions of the first menu in the menu bar, so an action enabled or
    // changed in one place is the same in the other.
    QCOMPARE(form.mnuOptions->actions(), form.menuBar()->actions().first()->menu()->actions());
    const QPoint shownAt = list->viewport()->mapToGlobal(second.center());
    QVERIFY2((form.mnuOptions->pos() - shownAt).manhattanLength() <= 2, "not at the pointer");
    QCOMPARE(list->listIndex(), 0);
    // The release is checked separately from the press, since a list could change its highlight at
    // either moment.
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, second.center());
    QCOMPARE(list->listIndex(), 0);
    form.mnuDelete->trigger();
    form.mnuOptions->hide();
    QVERIFY(!QFile::exists(inst.file("A.BAT")));
    QVERIFY(QFile::exists(inst.file("B.BAT")));
}

void TestBatchCommands::otherButtonsOpenNoPopup()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    platform::FileListBox *list = form.fileBatch;
    const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
    // The middle press comes first and the left click last, so the final highlight of 0 is the
    // work of the left click, while neither may open the popup.
    QTest::mousePress(list->viewport(), Qt::MiddleButton, {}, at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!form.mnuOptions->isVisible());
    QCOMPARE(list->listIndex(), 0);
}

void TestBatchCommands::exitAtOnce()
{
    Installation inst;
    formBatch form;
    form.show();
    // The menu's exit ends without the About window, unlike the Exit button. Ending is only
    // counted by the fake, so the call returns here and the form can still be examined.
    form.mnuExit->trigger();
    QCOMPARE(inst.fake.endProgramCalls, 1);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QVERIFY(!forms::formLoad);
}

void TestBatchCommands::menuFromKeyboard()
{
    Installation inst;
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.cmdRunBatch);
    QTest::keyClick(form.cmdRunBatch, Qt::Key_F10);
    // F10 only marks the menu title in the bar; the menu itself opens with the Down key that
    // follows.
    QTRY_COMPARE(form.menuBar()->activeAction(), form.mnuOptions->menuAction());
    QVERIFY(!form.mnuOptions->isVisible());
    QTest::keyClick(form.menuBar(), Qt::Key_Down);
    QTRY_VERIFY(form.mnuOptions->isVisible());
    // The first entry that can be chosen is highlighted, past the opening separator.
    QCOMPARE(form.mnuOptions->activeAction(), form.mnuPIF);
    // The first Escape closes the open menu, the second leaves the menu bar. Only then does the
    // focus return to the button that had it before F10.
    QTest::keyClick(form.mnuOptions, Qt::Key_Escape);
    QTest::keyClick(form.menuBar(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), form.cmdRunBatch);
}

// A failed check returns from its test early and may leave an editor or About window open. Closing
// them here keeps the global form pointers from carrying over into the next test, and the final
// check reports a window that refuses to go.
void TestBatchCommands::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<formEditor *>(w) || qobject_cast<formLoad *>(w))
            w->close();
    }
    settle();
    QVERIFY(!forms::formEditor && !forms::formLoad);
}

void TestBatchCommands::viewAndEdit_data()
{
    QTest::addColumn<bool>("view");
    QTest::addColumn<Way>("way");
    // Crosses two commands with three ways, giving six rows with names such as "View, popup".
    for (const bool view : {true, false}) {
        const char *command = view ? "View" : "Edit";
        QTest::addRow("%s, button", command) << view << Way::Button;
        QTest::addRow("%s, menu", command) << view << Way::Menu;
        QTest::addRow("%s, popup", command) << view << Way::Popup;
    }
}

void TestBatchCommands::viewAndEdit()
{
    QFETCH(bool, view);
    QFETCH(Way, way);
    Installation inst;
    inst.add("A.BAT", "REM first\r\necho a\r\n");
    inst.add("B.BAT");
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.fileBatch->setListIndex(0); // the first entry, index 0, counts as highlighted
    // B.BAT is there for the popup way, which presses on the last entry while A.BAT stays
    // highlighted.
    give(form, way, view ? form.cmdView : form.cmdEdit, view ? form.mnuView : form.mnuEdit);
    formEditor *editor = forms::formEditor;
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->isModal() && !QApplication::activeModalWidget());
    QCOMPARE(editor->EditFile, inst.file("A.BAT"));
    QCOMPARE(editor->txtDescription->text(), QStringLiteral("first"));
    QVERIFY(form.windowState() & Qt::WindowMinimized);
    QVERIFY(allEnabled(editor, !view));
    QVERIFY(editor->cmdExit->isEnabled() && editor->cmdAbout->isEnabled());
    QVERIFY(inst.fake.msgBoxes.isEmpty());

    // Closing gives everything back: the buttons, the main window's state.
    editor->cmdExit->click();
    settle();
    QVERIFY(!forms::formEditor);
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    // An editor opened by View or Edit leaves "No" in this global when it closes, whereas Make
    // resets it to an empty text afterwards.
    QCOMPARE(NewFileFlag, QStringLiteral("No"));
}

void TestBatchCommands::viewAndEditNeedHighlight()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    form.cmdView->click();
    form.mnuEdit->trigger();
    QCOMPARE(inst.texts(), (QStringList{noFile, noFile}));
    QVERIFY(!forms::formEditor);
    QCOMPARE(form.windowState(), Qt::WindowNoState);
}

void TestBatchCommands::viewAndEditWhileEditorOpen()
{
    // The open editor comes forward as it is: the newly highlighted file is not read.
    Installation inst;
    inst.add("A.BAT", "REM a\r\n");
    inst.add("B.BAT", "REM b\r\n");
    formBatch form;
    form.show();
    form.fileBatch->setListIndex(0);
    form.cmdEdit->click();
    // A QPointer would turn null if the editor were destroyed and another put in its place, so the
    // comparisons below really mean the same window.
    QPointer<formEditor> editor = forms::formEditor;
    QVERIFY(editor);
    editor->txtEdit->setText("typed, not saved\r\n");
    form.setWindowState(Qt::WindowNoState); // the user restores the main window
    form.fileBatch->setListIndex(1);

    form.cmdView->click();
    QCOMPARE(forms::formEditor, editor.data());
    QCOMPARE(editor->EditFile, inst.file("A.BAT"));
    QCOMPARE(editor->txtEdit->text(), QStringLiteral("typed, not saved\r\n"));
    QVERIFY(allEnabled(editor, false)); // a view request still disables the five buttons
    QVERIFY(form.windowState() & Qt::WindowMinimized);

    form.setWindowState(Qt::WindowNoState);
    form.cmdEdit->click();
    QCOMPARE(forms::formEditor, editor.data());
    QVERIFY(allEnabled(editor, false)); // Edit leaves the open editor's buttons alone
    QVERIFY(form.windowState() & Qt::WindowMinimized);
    // forms::formEditor can only ever name one window; counting the top-level widgets would also
    // reveal a second editor that it does not point to.
    QCOMPARE(editorCount(), 1);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestBatchCommands::viewOfVanishedFile()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    form.show();
    form.fileBatch->setListIndex(0);
    QVERIFY(QFile::remove(inst.file("A.BAT")));
    // Reading fails before anything has visibly changed: no editor remains, the main window is not
    // minimised, and the user gets one message.
    form.cmdView->click();
    QVERIFY(!forms::formEditor);
    QCOMPARE(inst.texts(),
             QStringList{"File not found\r\nFile not found. Locate the file then try again."});
    QCOMPARE(form.windowState(), Qt::WindowNoState);
}

void TestBatchCommands::makeWaitsForTheEditorThenRefreshes()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.fileBatch->setListIndex(0); // a highlight makes no difference to Make
    bool checked = false;
    // Make does not return until the editor has closed, so what holds while it is open can only be
    // checked from inside the watcher. The checked flag proves afterwards that these checks ran.
    ModalWatcher watcher([&](QWidget *modal) {
        auto *editor = qobject_cast<formEditor *>(modal);
        QVERIFY(editor);
        QCOMPARE(NewFileFlag, QStringLiteral("Yes"));
        QVERIFY(form.windowState() & Qt::WindowMinimized);
        QCOMPARE(editor->EditFile, QString()); // new mode reads nothing
        QVERIFY(allEnabled(editor, true));
        // Only the first pass adds a file. The second pass below begins with an empty list and has
        // to end with "0 Files".
        if (!checked)
            inst.add("NEW.BAT"); // as the editor's Save would
        checked = true;
        editor->cmdExit->click();
    });
    form.cmdMakeBatch->click();
    QVERIFY(checked);
    QCOMPARE(watcher.shown, QStringList{"formEditor"});
    QCOMPARE(NewFileFlag, QString());
    QCOMPARE(entries(form.fileBatch), (QStringList{"A.BAT", "NEW.BAT"}));
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("2 Files"));
    QCOMPARE(form.windowState(), Qt::WindowNoState);

    // From the menu, with nothing highlighted and an empty list.
    QVERIFY(QFile::remove(inst.file("A.BAT")) && QFile::remove(inst.file("NEW.BAT")));
    // The files were removed behind the form's back, so the list is brought up to date first; Make
    // then really starts from an empty one.
    form.fileBatch->refresh();
    form.mnuMake->trigger();
    QCOMPARE(watcher.shown, (QStringList{"formEditor", "formEditor"}));
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("0 Files"));
    QCOMPARE(NewFileFlag, QString());
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestBatchCommands::makeReportsFailedRefreshAndStillEnds()
{
    Installation inst;
    inst.add("A.BAT");
    formBatch form;
    ModalWatcher watcher([&](QWidget *modal) {
        // The batch directory goes away while the editor is open.
        QVERIFY(QDir(inst.batchDir).removeRecursively());
        static_cast<formEditor *>(modal)->cmdExit->click();
    });
    form.cmdMakeBatch->click();
    QCOMPARE(inst.texts(),
             QStringList{"Path not found\r\nThe path is invalid.  Check the path then try again."});
    QCOMPARE(NewFileFlag, QString());
    QCOMPARE(inst.fake.endProgramCalls, 0);
    QVERIFY(form.cmdMakeBatch->isEnabled());
}

void TestBatchCommands::makeWhileEditorOpen()
{
    Installation inst;
    inst.add("A.BAT", "REM a\r\n");
    formBatch form;
    form.show();
    form.fileBatch->setListIndex(0);
    form.cmdEdit->click();
    QPointer<formEditor> editor = forms::formEditor;
    QVERIFY(editor);
    form.setWindowState(Qt::WindowNoState);
    // Added after the list was filled, so the count of 2 shows that Make refreshes the list even
    // when it opens no editor.
    inst.add("B.BAT");
    // Nothing is done with a modal window here, only recorded: the test expects that none appears.
    ModalWatcher watcher([](QWidget *) {});
    form.cmdMakeBatch->click(); // returns at once: no second, modal editor
    QCOMPARE(forms::formEditor, editor.data());
    QCOMPARE(editor->EditFile, inst.file("A.BAT"));
    QVERIFY(!editor->isModal());
    QCOMPARE(NewFileFlag, QString());
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("2 Files"));
    settle();
    QVERIFY(watcher.shown.isEmpty());
}

void TestBatchCommands::exitShowsAboutOnceThenEnds()
{
    Installation inst;
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ModalWatcher watcher([&](QWidget *modal) {
        // This runs inside the About window's own event loop, when the Exit command has not yet
        // got past showing it.
        QCOMPARE(inst.fake.endProgramCalls, 0); // not before the About window has closed
        pressOK(modal);
    });
    form.cmdExit->click();
    QCOMPARE(watcher.shown, QStringList{"formLoad"});
    QCOMPARE(inst.fake.endProgramCalls, 1);
    settle();
    QCOMPARE(watcher.shown, QStringList{"formLoad"}); // once
}

void TestBatchCommands::exitWhileAboutIsOpen()
{
    // The About window from the menu is open; Exit shows that one modal and still ends.
    Installation inst;
    formBatch form;
    form.show();
    form.mnuAbout->trigger();
    QPointer<formLoad> about = forms::formLoad;
    QVERIFY(about && about->isVisible());
    ModalWatcher watcher(pressOK);
    form.cmdExit->click();
    // One entry is enough to show that the window opened from the menu was itself made modal;
    // about turning null after settle() shows that it was destroyed too.
    QCOMPARE(watcher.shown, QStringList{"formLoad"});
    QCOMPARE(inst.fake.endProgramCalls, 1);
    settle();
    QVERIFY(!about);
}

void TestBatchCommands::aboutIsModeless()
{
    Installation inst;
    formBatch form;
    form.show();
    form.mnuAbout->trigger();
    formLoad *about = forms::formLoad;
    QVERIFY(about && about->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(form.isEnabled());
    // The caption is kept before the second trigger, so text appended on each opening would show
    // up as a difference.
    const QString text = about->pnlLoad->caption();
    form.mnuAbout->trigger(); // twice in a row: the one window, its text once
    QCOMPARE(forms::formLoad, about);
    QCOMPARE(about->pnlLoad->caption(), text);
    QCOMPARE(text.count(QStringLiteral("Kestrova 1.0")), 1);
    QCOMPARE(inst.fake.endProgramCalls, 0);
}

void TestBatchCommands::closingShowsAboutOnce()
{
    Installation inst;
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ModalWatcher watcher([&](QWidget *modal) {
        QVERIFY(form.isVisible()); // the main window goes only after the About window
        pressOK(modal);
    });
    // close() returns true only if the form accepted it. Ending the program is no part of closing,
    // so the count of end calls stays 0.
    QVERIFY(form.close());
    QCOMPARE(watcher.shown, QStringList{"formLoad"});
    QVERIFY(!form.isVisible());
    settle();
    QCOMPARE(watcher.shown, QStringList{"formLoad"});
    QCOMPARE(inst.fake.endProgramCalls, 0);
}

void TestBatchCommands::exitAndCloseAskAboutTheEditor_data()
{
    QTest::addColumn<QString>("how");      // mnuExit, cmdExit or close
    QTest::addColumn<bool>("typed");       // something typed in the editor and not saved
    QTest::addColumn<int>("answer");       // to "Save changes to ...?"
    QTest::addColumn<bool>("goes");        // the program ends, or the main window closes
    QTest::addColumn<QByteArray>("saved"); // A.BAT afterwards
    // The typed text has no line end of its own, but the saved file has one: "not saved yet" is
    // written with CR LF after it.
    const QByteArray old("REM a\r\n"), edited("REM a\r\nnot saved yet\r\n");
    // Three ways with four rows each give twelve. The answer 0 in the first row of each way goes
    // unused, since no question is asked when nothing was typed.
    for (const char *how : {"mnuExit", "cmdExit", "close"}) {
        QTest::addRow("%s, nothing typed", how) << how << false << 0 << true << old;
        QTest::addRow("%s, Yes: saved first", how)
            << how << true << int(platform::IDYES) << true << edited;
        QTest::addRow("%s, No: not saved", how)
            << how << true << int(platform::IDNO) << true << old;
        QTest::addRow("%s, Cancel: nothing ends", how)
            << how << true << int(platform::IDCANCEL) << false << old;
    }
}

// Exit Program, the Exit button and closing the main window ask about an editor with unsaved
// edits before anything goes; the About window, where it comes, comes after the question.
void TestBatchCommands::exitAndCloseAskAboutTheEditor()
{
    QFETCH(QString, how);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, goes);
    QFETCH(QByteArray, saved);
    Installation inst;
    inst.add("A.BAT", "REM a\r\n");
    formBatch form;
    form.show();
    form.fileBatch->setListIndex(0);
    form.cmdEdit->click();
    QPointer<formEditor> editor = forms::formEditor;
    QVERIFY(editor);
    if (typed) {
        // Ctrl+End puts the cursor behind the last line, so the typing is added after "REM a" and
        // its line end instead of in front of them.
        QTest::keyClick(editor->txtEdit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor->txtEdit, "not saved yet");
    }
    inst.fake.msgBoxAnswers << answer;
    // Stays at -1 if no About window comes. Otherwise it holds the number of message boxes shown
    // up to then: 1 after a question, 0 without one.
    qsizetype asked = -1;
    ModalWatcher watcher([&](QWidget *modal) {
        asked = inst.fake.msgBoxes.size();
        pressOK(modal);
    });
    if (how == "mnuExit")
        form.mnuExit->trigger();
    else if (how == "cmdExit")
        form.cmdExit->click();
    else
        form.close();
    settle();

    QCOMPARE(inst.texts(),
             typed ? QStringList{"Save changes to " + inst.file("A.BAT") + "?"} : QStringList());
    if (typed)
        QCOMPARE(inst.fake.msgBoxes[0].buttons, int(platform::MB_YESNOCANCEL));
    QCOMPARE(readFile(inst.file("A.BAT")), saved);
    // The menu's exit never shows the About window, and neither do the other two ways when Cancel
    // stopped them.
    const bool aboutShown = how != "mnuExit" && goes;
    QCOMPARE(watcher.shown, aboutShown ? QStringList{"formLoad"} : QStringList());
    if (aboutShown)
        QCOMPARE(asked, inst.fake.msgBoxes.size()); // the question came before it
    if (how == "close") {
        QCOMPARE(form.isVisible(), !goes);
        QCOMPARE(inst.fake.endProgramCalls, 0);
        // The editor goes with the main window, its closing steps run.
        QCOMPARE(bool(editor), !goes);
        // The editor being gone would not show how it went; "No" in this global is what its
        // regular closing leaves behind.
        if (goes)
            QCOMPARE(NewFileFlag, QStringLiteral("No"));
    } else {
        QCOMPARE(inst.fake.endProgramCalls, goes ? 1 : 0);
    }
    // Only the Cancel rows get here, and they all have typed text, so the editor must still be
    // open with that text in it.
    if (!goes) {
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->txtEdit->text().endsWith("not saved yet"));
    }
    if (editor) {
        // The queue is replaced by a single No, so that an editor left open drops its edits and
        // closes while inst is still alive. By the time cleanup() runs, inst is gone.
        inst.fake.msgBoxAnswers = {platform::IDNO};
        editor->close();
    }
}

// Widgets need a QApplication, which this macro creates before it runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBatchCommands)
#include "test_batch_commands.moc"
