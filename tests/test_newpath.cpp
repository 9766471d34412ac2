// SPDX-License-Identifier: GPL-3.0-or-later
// The directory chooser: its controls against the layout table, how it opens at the main window's
// directory, follows drives and directories, hands its choice back, its help line, and drives and
// directories that cannot be read.

#include "directory_fixture.h"
#include "expected_report.h"
#include "platform/errors.h"
#include "platform/look/look.h"
#include "resources/images.h"
#include "shared/shared_routines.h"

#include <QtTest>
#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

using fixture::makeDir;

namespace {

// The colours the look tests expect: teal behind the drive, directory and file lists, yellow for
// label text, charcoal behind the dialog and the help line.
const QColor teal(0, 128, 128), yellow(255, 255, 0), charcoal(64, 64, 64);

// The main window at a batch directory with files and subdirectories, and a second drive.
struct Desk {
    // Members are built in this order and destroyed in reverse. The paths below are made from
    // inst, and the main window, declared last, goes before the directories it lists.
    fixture::Installation inst;
    QString usb = inst.root.filePath("usb");
    QString sub = inst.batchDir + "/sub";
    std::unique_ptr<formBatch> main;

    // The files, the drives and the stored directory are all set up before the main window is
    // built, because it lists the stored directory as it starts.
    Desk()
    {
        // Two batch files in different case and one file that is none: the chooser must list A.BAT
        // and b.bat and leave out notes.txt.
        for (const char *f : {"b.bat", "A.BAT", "notes.txt"})
            touch(inst.batchDir + "/" + f);
        makeDir(sub);
        makeDir(inst.batchDir + "/other");
        touch(sub + "/in-sub.bat");
        makeDir(usb + "/dos");
        touch(usb + "/usb.bat");
        // The position here is the index in the drive list: 0 is "/", 1 is usb. Since usb is a
        // directory under "/", its paths begin with both drives' names, and the tests expect the
        // longer one to win.
        inst.fake.drives = {"/", usb};
        // Stored with a trailing "/", while the lists and the chooser's path label give the same
        // directory without it. Tests comparing the two have to mind the difference.
        inst.storeBatchDir(inst.batchDir + "/");
        main = std::make_unique<formBatch>();
    }
};

// The chooser as the main window opens it, at the directory its list shows, with what OK hands back
// and whether the chooser was still open then.
struct Chooser : formSetup {
    // A list rather than one string, so that a choice handed back twice, or an empty one, shows up
    // in the comparison.
    QStringList chosen;
    bool openWhenChosen = false;

    // The main window is passed as parent, and the start directory is read from its file list, not
    // from the stored setting.
    explicit Chooser(Desk &desk) : formSetup(desk.main->fileBatch->path(), desk.main.get())
    {
        // Sender and receiver live in one thread, so this runs while the signal is being emitted.
        // That makes isVisible() tell whether the dialog was still open at that moment.
        connect(this, &formSetup::directoryChosen, this, [this](const QString &directory) {
            chosen << directory;
            openWhenChosen = isVisible();
        });
    }
};

// Turns the list's own numbering into a model row. Subdirectories count from 0, the current
// directory is -1, the one above it -2. The rows begin with "/" and every directory down to the
// current one: for /a/b the depth is 2, so -1 is row 2 (b) and 0 is row 3, the first subdirectory.
QPoint rowCentre(platform::DirListBox *list, int classicIndex)
{
    const int depth = int(list->path().split('/', Qt::SkipEmptyParts).size());
    return list->visualRect(list->model()->index(depth + 1 + classicIndex, 0)).center();
}

void doubleClick(platform::DirListBox *list, int classicIndex)
{
    // Worked out once, before any click. The double-click can open another directory and so change
    // the rows, but the release must still land where the press did.
    const QPoint at = rowCentre(list, classicIndex);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // A double-click ends with the button still down; let go of it as a hand would.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

// Finds the index of a full path, the reverse of what rowCentre() takes. Paths are compared as
// text, so the caller passes a clean one with no ".." or trailing "/".
int entryOf(platform::DirListBox *list, const QString &path)
{
    // Starts at the row of "/": for /a/b that is -3, followed by -2 for /a and -1 for /a/b, then
    // the subdirectories from 0.
    for (int i = -int(list->path().split('/', Qt::SkipEmptyParts).size()) - 1;
         i < list->listCount(); ++i) {
        if (list->list(i) == path)
            return i;
    }
    // Not -1, as usual for "not found", because negative indexes are real entries here.
    return INT_MIN;
}

// The chooser's three directory controls agree, and the drive list shows their drive.
void verifyInLine(formSetup &d, const QStringList &drives)
{
    // The directory list is the reference; the file list, the path label and the drive list are
    // each held against it. A failing comparison leaves only this helper, but the running test is
    // still marked as failed.
    QCOMPARE(d.fileSetup->path(), d.dirSetup->path());
    QCOMPARE(d.lblSetupPath->text(), d.dirSetup->path());
    QCOMPARE(d.driveSetup->drive(), platform::driveOf(drives, d.dirSetup->path()));
}

} // namespace

// Every test function builds its own installation, main window and chooser, so no state passes
// from one data row to the next except the process's current directory, which cleanup() puts back.
class TestDirectoryChooser : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each data row. Start-up of the main window makes the batch directory current, and
    // one test changes the current directory itself, so the next row would otherwise start
    // somewhere else.
    void cleanup() { QDir::setCurrent(startDir_); }
    void controlsMatchTheLayoutTable_data();
    void controlsMatchTheLayoutTable();
    void looks_data();
    void looks();
    void window();
    void tabOrderAndFocus();
    void keysOnTheDialog_data();
    void keysOnTheDialog();
    void noDropPointerOverTheFiles();
    void opensAtTheMainWindowsDirectory();
    void opensAtTheCurrentDirectoryWhileTheMainWindowListsNone();
    void listsFollowTheDrive();
    void listsFollowTheDirectory_data();
    void listsFollowTheDirectory();
    void okHandsTheChoiceBack();
    void cancelAndCloseWriteNothing_data();
    void cancelAndCloseWriteNothing();
    void helpLine();
    void filesAreForViewingOnly();
    void unreadableDrivesAndDirectories_data();
    void unreadableDrivesAndDirectories();

private:
    QString startDir_;
};

void TestDirectoryChooser::initTestCase()
{
    // Must be taken before the first test, since building a main window already moves the current
    // directory.
    startDir_ = QDir::currentPath();
    platform::applyClassicLook(*qApp);
    // The layout tests divide twips by 15, which is right only at 96 dpi: 1440 twips to the inch
    // over 96 pixels. A failure here stops the whole run instead of giving misleading geometry
    // errors.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
}

void TestDirectoryChooser::controlsMatchTheLayoutTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // Left, top, width and height in twips, relative to the dialog. A null caption means the row
    // makes no claim about the text.
    const struct {
        const char *name;
        int l, t, w, h;
        const char *caption;
    } table[] = {
        {"fileSetup", 2880, 480, 2415, 3345, nullptr},
        {"driveSetup", 120, 120, 2535, 315, nullptr},
        {"cmdCancelS", 1560, 4200, 1095, 495, "Cancel"},
        {"cmdOKSetup", 120, 4200, 1095, 495, "OK"},
        {"dirSetup", 120, 480, 2535, 3405, nullptr},
        {"Label1", 2880, 120, 2415, 255, "Batch Files in Directory"},
        {"lblDir", 2880, 3960, 2415, 975, ""},
        {"lblSetupPath", 120, 5040, 5175, 375, nullptr},
    };
    // The null pointer becomes a null QString, which is what the test looks for before it compares
    // captions.
    for (const auto &row : table)
        QTest::newRow(row.name) << row.name << QRect(row.l, row.t, row.w, row.h)
                                << (row.caption ? QString::fromLatin1(row.caption) : QString());
}

void TestDirectoryChooser::controlsMatchTheLayoutTable()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    Desk desk;
    Chooser d(desk);
    auto *w = d.findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    // geometry() is relative to the parent widget, so the comparison below means something only if
    // the control sits directly on the dialog.
    QCOMPARE(w->parentWidget(), &d);
    // Fifteen twips make a pixel: fileSetup at 2880, 480 sized 2415 by 3345 must be at 192, 32
    // sized 161 by 223. Position and size are divided separately, as QRect's right and bottom
    // edges are one less than the sum.
    QCOMPARE(w->geometry(),
             QRect(twips.left() / 15, twips.top() / 15, twips.width() / 15, twips.height() / 15));
    QVERIFY(w->isEnabled());
    // isVisible() would be false for every control because the dialog is never shown here;
    // isHidden() is true only for a control that is itself hidden.
    QVERIFY(!w->isHidden());
    if (caption.isNull())
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        QCOMPARE(button->text(), caption);
    else
        QCOMPARE(qobject_cast<QLabel *>(w)->text(), caption);
}

void TestDirectoryChooser::looks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("text"); // invalid: the standard colour
    QTest::addColumn<QColor>("back"); // invalid: see-through
    QTest::addColumn<int>("align");   // -1: not a label
    QTest::addColumn<bool>("border");
    // For the lists the background colour is what tells them apart from the buttons: with it valid
    // the test looks at Base and Text, without it at Button and ButtonText.
    QTest::newRow("fileSetup") << "fileSetup" << 8.25 << true << QColor() << teal << -1 << false;
    QTest::newRow("driveSetup") << "driveSetup" << 8.25 << true << QColor() << teal << -1 << false;
    QTest::newRow("dirSetup") << "dirSetup" << 8.25 << true << QColor() << teal << -1 << false;
    QTest::newRow("cmdOKSetup") << "cmdOKSetup" << 8.25 << true << QColor() << QColor() << -1
                                << false;
    QTest::newRow("cmdCancelS") << "cmdCancelS" << 8.25 << true << QColor() << QColor() << -1
                                << false;
    QTest::newRow("Label1") << "Label1" << 8.25 << true << yellow << QColor()
                            << int(Qt::AlignHCenter | Qt::AlignTop) << true;
    QTest::newRow("lblDir") << "lblDir" << 8.25 << false << yellow << charcoal
                            << int(Qt::AlignLeft | Qt::AlignTop) << false;
    QTest::newRow("lblSetupPath") << "lblSetupPath" << 9.75 << true << yellow << QColor()
                                  << int(Qt::AlignLeft | Qt::AlignTop) << true;
}

void TestDirectoryChooser::looks()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QColor, text);
    QFETCH(QColor, back);
    QFETCH(int, align);
    QFETCH(bool, border);
    Desk desk;
    Chooser d(desk);
    auto *w = d.findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(w->font().bold(), bold);
    const QPalette p = w->palette();
    // Which palette roles count depends on the kind of control, so labels, lists and buttons are
    // checked apart.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(p.color(QPalette::WindowText), text);
        QCOMPARE(int(label->alignment()), align);
        QCOMPARE(label->frameShape() == QFrame::Box, border);
        // A see-through label does not fill its background, so its Window colour has no effect and
        // is compared only when one is expected.
        QCOMPARE(label->autoFillBackground(), back.isValid());
        if (back.isValid())
            QCOMPARE(p.color(QPalette::Window), back);
        // The path stands on one line; the other two labels may wrap.
        QCOMPARE(label->wordWrap(), name != "lblSetupPath");
    } else if (back.isValid()) {
        // Lists draw their entries on Base; the text keeps the standard black.
        QCOMPARE(p.color(QPalette::Base), back);
        QCOMPARE(p.color(QPalette::Text), QColor(0, 0, 0));
    } else {
        QCOMPARE(p.color(QPalette::Button), QColor(192, 192, 192));
        QCOMPARE(p.color(QPalette::ButtonText), QColor(0, 0, 0));
    }
}

void TestDirectoryChooser::window()
{
    Desk desk;
    Chooser d(desk);
    QCOMPARE(d.objectName(), QStringLiteral("formSetup"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Select a Directory"));
    QCOMPARE(d.palette().color(QPalette::Window), charcoal);
    QVERIFY(d.autoFillBackground());
    QVERIFY(d.isModal());
    QCOMPARE(d.windowModality(), Qt::ApplicationModal);
    const QIcon icon = d.windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(QImage(images::computer).size(), QSize(32, 32));
    QCOMPARE(QImage(images::computer).colorCount() <= 16, true);
    // A fixed dialog frame: no resizing, a title and a close box, no minimise or maximise.
    const Qt::WindowFlags flags = d.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keeps the window from being resized: 5415 by 5565
    // twips is 361 by 371 pixels.
    QCOMPARE(d.minimumSize(), QSize(5415 / 15, 5565 / 15));
    QCOMPARE(d.maximumSize(), QSize(5415 / 15, 5565 / 15));
    QVERIFY(d.findChildren<QMenuBar *>().isEmpty());
    d.show();
    // The window manager's frame and the final position are known only once the window is on the
    // screen, so the centring checks have to come after this.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.size(), QSize(5415 / 15, 5565 / 15));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = d.frameGeometry();
    // One pixel is allowed for rounding, plus half of what the frame adds, so centring the window
    // with or without its frame both pass. With a frame 8 pixels wider than the dialog the
    // allowance is 1 + 4 = 5.
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= 1 + (frame.width() - d.width()) / 2,
             "not centred across");
    QVERIFY2(qAbs(frame.center().y() - screen.center().y())
                 <= 1 + (frame.height() - d.height()) / 2,
             "not centred down");
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in one of the
    // lists would then press it. Neither button has the focus here, since the directory list gets
    // it first.
    for (QPushButton *b : {d.cmdOKSetup, d.cmdCancelS})
        QVERIFY(!b->isDefault() && !b->autoDefault());
}

void TestDirectoryChooser::tabOrderAndFocus()
{
    Desk desk;
    Chooser d(desk);
    d.show();
    // Waits for the window to be active, not just exposed: without an active window the
    // application has no focus widget to ask for.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.dirSetup);
    const QStringList expected = {"dirSetup", "cmdOKSetup", "cmdCancelS", "driveSetup",
                                  "fileSetup"};
    QStringList visited;
    // The name is noted before each Tab, so five rounds visit all five controls and the fifth Tab
    // has to come back round to the directory list, as checked after the loop.
    for (int i = 0; i < expected.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget(), d.dirSetup);
}

void TestDirectoryChooser::keysOnTheDialog_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome"); // "open", "OK" (the choice handed back) or "Cancel"
    const QStringList controls = {"cmdOKSetup", "cmdCancelS", "driveSetup", "fileSetup",
                                  "dirSetup"};
    // Enter presses a focused button only: the dialog has no default button.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        const char *name = key == Qt::Key_Return ? "Return" : "Enter";
        // The key travels as an int and the outcome as a word, which the test turns into the
        // expected visibility, result code and list of choices.
        QTest::addRow("%s on OK", name) << "cmdOKSetup" << key << "OK";
        QTest::addRow("%s on Cancel", name) << "cmdCancelS" << key << "Cancel";
        for (const QString &other : {"driveSetup", "fileSetup", "dirSetup"})
            QTest::addRow("%s on %s", name, qPrintable(other)) << other << key << "open";
    }
    // Esc closes it as the frame does, whatever has the focus.
    for (const QString &control : controls)
        QTest::addRow("Esc on %s", qPrintable(control))
            << control << int(Qt::Key_Escape) << "Cancel";
}

void TestDirectoryChooser::keysOnTheDialog()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    Desk desk;
    Chooser d(desk);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Pressed once, each button stays the default only while it has the focus.
    d.cmdOKSetup->setFocus();
    // Both buttons get the focus before the control under test does. If one held on to its default
    // state afterwards, the loop below would find it and Enter elsewhere would press it.
    d.cmdCancelS->setFocus();
    auto *w = d.findChild<QWidget *>(focus);
    w->setFocus();
    QCOMPARE(QApplication::focusWidget(), w);
    for (QPushButton *b : {d.cmdOKSetup, d.cmdCancelS})
        QCOMPARE(b->isDefault(), b == w);

    // Qt::Key_Enter is the key on the numeric keypad, which a real keyboard reports with the
    // keypad modifier; Qt::Key_Return comes without it.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(w, Qt::Key(key), modifiers);
    if (outcome == "open") {
        QVERIFY(d.isVisible());
        QCOMPARE(d.chosen, QStringList());
        QCOMPARE(d.dirSetup->path(),
                 desk.inst.batchDir); // Enter on the path itself opens nothing new
    } else if (outcome == "OK") {
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Exactly one entry: the choice is handed back once, not once by the key and again by the
        // closing dialog.
        QCOMPARE(d.chosen, QStringList{desk.inst.batchDir});
    } else {
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.chosen, QStringList());
    }
}

void TestDirectoryChooser::noDropPointerOverTheFiles()
{
    Desk desk;
    Chooser d(desk);
    QCOMPARE(d.fileSetup->cursor().shape(), Qt::ForbiddenCursor);
    // The pointer is really over the viewport, which covers the list's inside, so the shape must
    // hold there as well as on the list itself.
    QCOMPARE(d.fileSetup->viewport()->cursor().shape(), Qt::ForbiddenCursor);
    QCOMPARE(d.dirSetup->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TestDirectoryChooser::opensAtTheMainWindowsDirectory()
{
    Desk desk;
    Chooser d(desk);
    QCOMPARE(d.driveSetup->drive(), QStringLiteral("/"));
    QCOMPARE(d.dirSetup->path(), desk.inst.batchDir);
    // The two are sub and other, the directories Desk makes; entries above the current directory
    // have negative indexes and are not counted.
    QCOMPARE(d.dirSetup->listCount(), 2);
    QCOMPARE(d.fileSetup->path(), desk.inst.batchDir);
    QCOMPARE(entries(d.fileSetup), (QStringList{"A.BAT", "b.bat"}));
    QCOMPARE(d.lblSetupPath->text(), desk.inst.batchDir); // without its trailing "/"
    QCOMPARE(d.lblDir->text(), QString());
    QVERIFY(desk.inst.fake.msgBoxes.isEmpty());

    // On another drive, the drive list starts there.
    desk.inst.storeBatchDir(desk.usb + "/dos/");
    // Makes the main window list the newly stored directory. The chooser takes its start from that
    // list, so storing alone would not move it.
    desk.main->RefreshBatchList();
    Chooser there(desk);
    // The path also lies under "/", so this shows that the more specific drive is picked.
    QCOMPARE(there.driveSetup->drive(), desk.usb);
    QCOMPARE(there.dirSetup->path(), desk.usb + "/dos");
    verifyInLine(there, desk.inst.fake.drives);
}

void TestDirectoryChooser::opensAtTheCurrentDirectoryWhileTheMainWindowListsNone()
{
    // Start-up could not list the stored directory: the main window's list stands nowhere yet.
    fixture::Installation inst;
    // This directory is never made, so the main window's list ends up without a path.
    inst.storeBatchDir(inst.root.filePath("gone/"));
    makeDir(inst.root.filePath("here"));
    touch(inst.root.filePath("here/here.bat"));
    // Set before the windows are built, as this is where the chooser is expected to fall back to.
    QDir::setCurrent(inst.root.filePath("here"));
    formBatch main;
    QCOMPARE(main.fileBatch->path(), QString());
    // Built directly, because Chooser needs a Desk and a Desk's main window always has a directory
    // that can be listed.
    formSetup d(main.fileBatch->path(), &main);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QCOMPARE(d.dirSetup->path(), inst.root.filePath("here"));
    QCOMPARE(entries(d.fileSetup), QStringList{"here.bat"});
    verifyInLine(d, inst.fake.drives);
}

void TestDirectoryChooser::listsFollowTheDrive()
{
    Desk desk;
    Chooser d(desk);
    // Changing the index is enough to make the other controls follow, so the dialog need not be
    // shown.
    d.driveSetup->setCurrentIndex(1);
    QCOMPARE(d.dirSetup->path(), desk.usb); // a drive never made current starts at its root
    QCOMPARE(entries(d.fileSetup), QStringList{"usb.bat"});
    verifyInLine(d, desk.inst.fake.drives);
    // Back on "/", the directory that start-up made current there.
    d.driveSetup->setCurrentIndex(0);
    QCOMPARE(d.dirSetup->path(), desk.inst.batchDir);
    verifyInLine(d, desk.inst.fake.drives);
    QVERIFY(desk.inst.fake.msgBoxes.isEmpty());
}

void TestDirectoryChooser::listsFollowTheDirectory_data()
{
    QTest::addColumn<QString>("target"); // @ for the batch directory
    QTest::newRow("subdirectory") << "@/sub";
    QTest::newRow("directory above") << "@/..";
    QTest::newRow("root") << "/";
    // Relative to the batch directory's parent, which also holds usb. It takes several
    // double-clicks to get there, as the list shows only the way up and one level down.
    QTest::newRow("another drive's directory") << "@/../usb/dos";
}

void TestDirectoryChooser::listsFollowTheDirectory()
{
    QFETCH(QString, target);
    Desk desk;
    Chooser d(desk);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The ".." has to be resolved because entryOf() compares whole paths as text: "@/.." becomes
    // the plain path of the directory above.
    const QString wanted = QDir::cleanPath(target.replace("@", desk.inst.batchDir));
    // Down into another drive goes through the directory above.
    if (wanted.startsWith(desk.usb)) {
        // Up to the installation's root, then down into usb; the common code below opens dos. Each
        // index is looked up only after the previous double-click, since the numbering shifts with
        // the current directory.
        doubleClick(d.dirSetup, entryOf(d.dirSetup, desk.inst.root.path()));
        doubleClick(d.dirSetup, entryOf(d.dirSetup, desk.usb));
    }
    const int entry = entryOf(d.dirSetup, wanted);
    QVERIFY2(entry != INT_MIN, qPrintable(wanted));
    doubleClick(d.dirSetup, entry);
    QCOMPARE(d.dirSetup->path(), wanted);
    QCOMPARE(d.lblSetupPath->text(), wanted);
    QCOMPARE(d.fileSetup->path(), wanted);
    verifyInLine(d, desk.inst.fake.drives);
    QVERIFY(desk.inst.fake.msgBoxes.isEmpty());
}

void TestDirectoryChooser::okHandsTheChoiceBack()
{
    Desk desk;
    {
        Chooser d(desk);
        d.show();
        QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.chosen, QStringList{desk.inst.batchDir}); // the list's form: no "/"
        // The choice is handed out before the dialog hides, so a receiver can still rely on an
        // open chooser.
        QVERIFY(d.openWhenChosen);
    }
    // The inner block has ended and destroyed the first chooser, and its global pointer must have
    // been cleared with it.
    QVERIFY(forms::formSetup == nullptr);
    Chooser d(desk);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    doubleClick(d.dirSetup, entryOf(d.dirSetup, desk.sub));
    QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
    QCOMPARE(d.chosen, QStringList{desk.sub});
    // The connected handler only records the choice. The label, BatchPath and the stored setting
    // therefore still show the old directory, which proves that acting on the choice is left to
    // the receiver.
    QCOMPARE(desk.main->lblPath->text(), desk.inst.batchDir + "/");
    QCOMPARE(BatchPath, desk.inst.batchDir + "/"); // the chooser writes nothing else
    QCOMPARE(desk.inst.storedDirectory(), QFile::encodeName(desk.inst.batchDir + "/"));
}

void TestDirectoryChooser::cancelAndCloseWriteNothing_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::newRow("Cancel") << false;
    QTest::newRow("frame's close box") << true;
}

void TestDirectoryChooser::cancelAndCloseWriteNothing()
{
    QFETCH(bool, byFrame);
    Desk desk;
    // Taken before the chooser exists, so that a write at any point of its life would show in the
    // comparison at the end.
    const QByteArray stored = desk.inst.stored();
    Chooser d(desk);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Moves away from the start directory first. Without that, a chooser that wrongly kept its
    // choice would store the same value and go unnoticed.
    doubleClick(d.dirSetup, entryOf(d.dirSetup, desk.sub));
    QCOMPARE(d.lblSetupPath->text(), desk.sub);
    if (byFrame)
        QVERIFY(d.close());
    else
        QTest::mouseClick(d.cmdCancelS, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    // Closing by the frame must end as Cancel does, since QDialog treats a close as a rejection.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(d.chosen, QStringList());
    QCOMPARE(desk.inst.stored(), stored);
}

void TestDirectoryChooser::helpLine()
{
    Desk desk;
    Chooser d(desk);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const QString cancel = "Press Cancel to close the this window without selecting a directory.";
    const QString ok = "Press the OK button when you have selected the directory you want.";
    const QString dir = "Double-click on a directory to select.";
    const QString file = "Don't select individual files.  They are for viewing only.";
    const QString path =
        "The directory you select will be shown here.  The default is your Windows directory.";
    struct Move {
        QWidget *over;
        QString shown; // what the help line then reads
    };
    // The order matters: a control without a text of its own leaves the last one standing, so the
    // expected text of such a row comes from the row before it.
    const Move moves[] = {
        {d.Label1, QString()}, // no text of its own: nothing yet
        {d.cmdCancelS, cancel},
        {d.cmdOKSetup, ok},
        {d.dirSetup->viewport(), dir},
        {d.dirSetup->verticalScrollBar(), dir},
        {d.fileSetup->viewport(), file},
        {d.driveSetup, file}, // the last text stays
        {d.Label1, file},
        {d.lblDir, file},
        {&d, file}, // the dialog's background
        {d.lblSetupPath, path},
        {d.cmdCancelS, cancel},
    };
    for (const Move &m : moves) {
        QPoint at = m.over->rect().center();
        // At pixel 133, 320. The buttons end at 313 and the path label starts at 336, while the
        // help line begins only at 192 across, so no control is under the pointer.
        if (m.over == &d)
            at = QPoint(2000 / 15, 4800 / 15); // between the buttons and the path label
        QTest::mouseMove(m.over, at);
        QCOMPARE(d.lblDir->text(), m.shown);
    }
    // A screen reader gets each text as what its control is for.
    const std::pair<QWidget *, QString> described[] = {{d.cmdCancelS, cancel},
                                                       {d.cmdOKSetup, ok},
                                                       {d.dirSetup, dir},
                                                       {d.fileSetup, file},
                                                       {d.lblSetupPath, path}};
    // Here the lists themselves are asked, not their viewports as above: a screen reader takes the
    // description from the control.
    for (const auto &[control, text] : described)
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description),
                 text);
}

void TestDirectoryChooser::filesAreForViewingOnly()
{
    Desk desk;
    Chooser d(desk);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The first row is A.BAT. A click, a double-click and Return are then tried on it, and none
    // may close the dialog, change the directory or hand anything back.
    const QPoint first = d.fileSetup->visualRect(d.fileSetup->model()->index(0, 0)).center();
    QTest::mouseClick(d.fileSetup->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(d.fileSetup->viewport(), Qt::LeftButton, {}, first);
    QTest::keyClick(d.fileSetup, Qt::Key_Return);
    QVERIFY(d.isVisible());
    QCOMPARE(d.dirSetup->path(), desk.inst.batchDir);
    QCOMPARE(d.lblSetupPath->text(), desk.inst.batchDir);
    QCOMPARE(d.chosen, QStringList());
    QVERIFY(desk.inst.fake.msgBoxes.isEmpty());
}

void TestDirectoryChooser::unreadableDrivesAndDirectories_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("standsAt"); // @ for the batch directory
    // The last column is where the chooser must stand after the error: still at the batch
    // directory when a move fails, one level up when the start directory itself is gone.
    QTest::newRow("drive that went away") << "drive" << int(platform::ERR_PATH_NOT_FOUND) << "@";
    QTest::newRow("directory removed while shown")
        << "removed" << int(platform::ERR_PATH_NOT_FOUND) << "@";
    QTest::newRow("directory replaced by a file")
        << "file" << int(platform::ERR_PATH_NOT_FOUND) << "@";
    QTest::newRow("directory without read permission")
        << "locked" << int(platform::ERR_PERMISSION_DENIED) << "@";
    QTest::newRow("main window's directory removed")
        << "load" << int(platform::ERR_PATH_NOT_FOUND) << "@/..";
}

void TestDirectoryChooser::unreadableDrivesAndDirectories()
{
    QFETCH(QString, what);
    QFETCH(int, error);
    QFETCH(QString, standsAt);
    Desk desk;
    // Optional because the rows need the chooser at different times: for "load" the directory must
    // vanish before it is built, for the others while it is open. Declared after desk, it is
    // destroyed first, before its parent window.
    std::optional<Chooser> d;
    if (what == "load") {
        // The main window has listed the directory already and still names its path, so the
        // chooser is sent to a place that no longer exists.
        QVERIFY(QDir(desk.inst.batchDir).removeRecursively());
        d.emplace(desk);
    } else {
        d.emplace(desk);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*d));
        if (what == "drive") {
            QVERIFY(QDir(desk.usb).removeRecursively());
            d->driveSetup->setCurrentIndex(1);
        } else {
            if (what == "removed") {
                // The list was read before this, so the entry is still there to be double-clicked.
                QVERIFY(QDir(desk.sub).removeRecursively());
            } else if (what == "file") {
                QVERIFY(QDir(desk.sub).removeRecursively());
                touch(desk.sub);
            } else {
                fixture::setMode(desk.sub, 0711); // others may enter, not read
            }
            // In force until the end of this block, so it covers the double-click but not the
            // checks. Mode 0711 refuses reading to group and others but not to the owner, so the
            // "locked" row depends on it.
            fixture::Unprivileged asUser;
            doubleClick(d->dirSetup, entryOf(d->dirSetup, desk.sub));
        }
    }
    // One report only, although several controls follow one another and each could have run into
    // the same error.
    QCOMPARE(desk.inst.fake.msgBoxes.size(), 1);
    QCOMPARE(desk.inst.fake.msgBoxes[0].text, expectedReport(error));
    QCOMPARE(d->dirSetup->path(), QDir::cleanPath(standsAt.replace("@", desk.inst.batchDir)));
    // After a failed change of drive this also requires the drive list to go back to the drive
    // that is really shown.
    verifyInLine(*d, desk.inst.fake.drives);

    // The chooser goes on working.
    d->show();
    // Index -2 is the directory above the current one, which can be opened in every row.
    doubleClick(d->dirSetup, -2);
    QCOMPARE(d->lblSetupPath->text(), QDir::cleanPath(d->dirSetup->list(-1)));
    verifyInLine(*d, desk.inst.fake.drives);
    QTest::mouseClick(d->cmdOKSetup, Qt::LeftButton);
    QCOMPARE(d->chosen, QStringList{d->dirSetup->path()});
}

// Makes the application object before any test function runs; initTestCase() uses it through qApp,
// and no widget can be built without it.
QTEST_MAIN(TestDirectoryChooser)
#include "test_newpath.moc"
