// SPDX-License-Identifier: GPL-3.0-or-later
// The batch editor: its controls and menu, opening in edit, view and new mode with the file's every
// byte, refusing what it cannot read, closing, the About command, and the proportional layout.

#include "about/formload.h"
#include "editor/formedit.h"
#include "editor_picture.h"
#include "fake_platform.h"
#include "golden_image.h"
#include "main_window/kestrova.h"
#include "platform/errors.h"
#include "platform/files/background.h"
#include "platform/files/codepage.h"
#include "platform/files/path_codec.h"
#include "platform/look/look.h"
#include "resources/images.h"
#include "reset_globals.h"
#include "temp_dir.h"
#include "temp_files.h"
#include "settings_record.h"
#include "editor_installation.h"

#include <QtTest>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// processEvents leaves deleteLater requests pending when no event loop is running, as in a test
// function. They are therefore sent explicitly, and then the events that follow from them are
// processed.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The editor compares the main window's caption with this exact text and shows a single space in
// its place; see descriptionFromTheMainWindow_data.
const char *const noDescription = "No description available";

// The editor installation, with the description the main window shows given by the test rather
// than read from the file.
struct Installation : EditorInstallation {
    // Highlights name in fileBatch and shows description, as the main window does on a click.
    void highlight(const QString &name, const QString &description = noDescription)
    {
        // The file may have been written a moment ago, so the list is read again before the
        // search. A name that is not found leaves the selection alone, and the comparison after
        // the loop reports it.
        main->fileBatch->refresh();
        for (int i = 0; i < main->fileBatch->listCount(); ++i) {
            if (main->fileBatch->list(i) == name)
                main->fileBatch->setListIndex(i);
        }
        QCOMPARE(main->fileBatch->fileName(), name);
        // Set after the selection, so that this text stands whatever the selection itself did to
        // the label.
        main->lblDescription->setCaption(description);
    }

    // Edit mode on a file holding bytes, through the main window's Edit.
    formEditor *edit(const QString &name, const QByteArray &bytes,
                     const QString &description = noDescription)
    {
        writeFile(path(name), bytes);
        highlight(name, description);
        return open();
    }

    // The main window's Edit on the highlighted file: the editor it opened or brought forward.
    formEditor *open()
    {
        main->cmdEdit->click();
        // click() has finished its work on return, so the global is up to date: null if the editor
        // was refused, as unreadableFileOpensNoEditor expects.
        return forms::formEditor;
    }

    // The main window's Make, which returns once the modal editor has closed.
    void make() { main->cmdMakeBatch->click(); }
};

// About size bytes of batch lines, each ended by the next of ends in turn, then tail.
QByteArray batchLines(qsizetype size, const QList<QByteArray> &ends, const QByteArray &tail = {})
{
    QByteArray text;
    text.reserve(size + 128);
    text += "REM A large one\r\n";
    for (int n = 0; text.size() < size; ++n)
        text += "copy %1 a:\\backup\\" + QByteArray::number(n) + ends[n % ends.size()];
    return text + tail;
}

// Runs the event loop until e has its text (or is gone).
bool untilLoaded(const QPointer<formEditor> &e)
{
    QDeadlineTimer deadline(60000);
    while (e && e->isLoading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !e || !e->isLoading();
}

// The selection of editors that exist, whether shown or not.
int editorWindows()
{
    // Asks Qt and not forms::formEditor, so an editor that lingers after the global was cleared is
    // still counted.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(),
                             [](QWidget *w) { return qobject_cast<formEditor *>(w); }));
}

// The closing tests disable these five by hand to imitate view mode, then expect them enabled
// again. closingTwiceEqualsOnce spells out the count of five.
QList<QPushButton *> viewModeButtons(formEditor *e)
{
    return {e->cmdSave, e->cmdCut, e->cmdCopy, e->cmdPaste, e->cmdPrint};
}

// Runs check inside the next modal loop, then leaves it through close.
void whileModal(std::function<void()> check, std::function<void()> close)
{
    // Call this before the call that blocks: the timer fires in the first event loop to run, which
    // is the modal one. The two functions are copied into the lambda because whileModal returns
    // before it runs, while locals they refer to must live until then. A failed QVERIFY leaves
    // check alone, so close still runs and ends the loop.
    QTimer::singleShot(0, [check, close] {
        check();
        close();
    });
}

} // namespace

class TestFormEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void controls_data();
    void controls();
    void window();
    void looksAsPictured();
    void descriptionStopsAt256Characters();
    void fileMenu();
    void fileDialogSettings();
    void tabOrderAndFocus();

    void opensTheHighlightedFile_data();
    void opensTheHighlightedFile();
    void everyByteReachesTheEditorAndComesBack_data();
    void everyByteReachesTheEditorAndComesBack();
    void nameThatIsNotUtf8Opens();
    void descriptionFromTheMainWindow_data();
    void descriptionFromTheMainWindow();
    void newModeReadsNothingAndIsModal();
    void opensWhatItIsGiven();
    void unreadableFileOpensNoEditor_data();
    void unreadableFileOpensNoEditor();
    void furtherRequestsBringTheOpenEditorForward();
    void largeFileComesWholeAfterItsSlices_data();
    void largeFileComesWholeAfterItsSlices();
    void windowTurnsWhileALargeFileLoads();
    void nothingReachesAHalfLoadedText_data();
    void nothingReachesAHalfLoadedText();
    void largeFileThatCannotBeReadOpensNoEditor();
    void largeTextIsSavedOffTheWindowsThread_data();
    void largeTextIsSavedOffTheWindowsThread();

    void closing_data();
    void closing();
    void closingTwiceEqualsOnce();
    void closingAsksWhenEditsWouldBeLost_data();
    void closingAsksWhenEditsWouldBeLost();
    void aboutCommand_data();
    void aboutCommand();
    void aboutFromTheModalEditorIsModal();

    void proportionalLayout_data();
    void proportionalLayout();

private:
    // The working directory at the start, which cleanup restores so that a test which changed it
    // does not affect the next.
    QString startDir_;
};

void TestFormEditor::initTestCase()
{
    startDir_ = QDir::currentPath();
    platform::applyClassicLook(*qApp);
    // The sizes in window and proportionalLayout_data are pixels at 96 dpi; at another resolution
    // the run ends here.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
}

void TestFormEditor::cleanup()
{
    // Popup menus are top-level widgets too, and go with their window.
    QList<QPointer<QWidget>> windows;
    // Runs after the test function has returned, so its Installation is already gone, and it also
    // catches windows left open by a test that failed halfway. Deleting one window may take
    // another with it; the QPointer for that one turns null, and deleting null does nothing.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<formEditor *>(w) || qobject_cast<formLoad *>(w))
            windows << w;
    }
    qDeleteAll(windows);
    settle();
    QDir::setCurrent(startDir_);
}

void TestFormEditor::controls_data()
{
    using platform::Panel3D;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    // One row a control, each run with an Installation of its own. The kind is the exact class
    // name with its namespace, so a subclass would not match. Controls without a text in new mode
    // hold a single space, not an empty string.
    const struct {
        const char *name, *kind, *caption;
        double points;
        bool bold;
    } table[] = {
        {"pnlHelp", "platform::Panel3D", " ", 8.25, false},
        {"cmdAbout", "QPushButton", "About", 8.25, true},
        {"cmdPrint", "QPushButton", "Print", 8.25, true},
        {"cmdExit", "QPushButton", "Close", 8.25, true},
        {"cmdPaste", "QPushButton", "Paste", 8.25, true},
        {"cmdCopy", "QPushButton", "Copy", 8.25, true},
        {"cmdCut", "QPushButton", "Cut", 8.25, true},
        {"cmdSave", "QPushButton", "Save", 8.25, true},
        {"txtDescription", "QLineEdit", " ", 8.25, true},
        {"txtEdit", "platform::TextBox", " ", 8.25, false},
        {"lblDesc", "QLabel", "Description", 9.75, true},
    };
    // Qt Test turns a const char * into a QString here, which is what the three text columns are
    // declared to hold.
    for (const auto &row : table)
        QTest::newRow(row.name) << row.name << row.kind << row.caption << row.points << row.bold;
}

// Each control of the window opened in new mode: kind, text at start, font, visible and enabled.
void TestFormEditor::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(double, points);
    QFETCH(bool, bold);
    Installation inst;
    // The modal editor is checked and closed from inside its loop.
    QTimer::singleShot(0, [&] {
        formEditor *e = forms::formEditor;
        QWidget *w = e->findChild<QWidget *>(name);
        QVERIFY(w);
        // The control must be a direct child of the editor, not of a panel inside it.
        QCOMPARE(w->parentWidget(), e);
        QCOMPARE(QString(w->metaObject()->className()), kind);
        QVERIFY(w->isVisible() && w->isEnabled());
        // The kinds share no common getter for their text. A kind the chain below does not know
        // would leave this empty and fail, as no caption in the table is empty.
        QString text;
        if (auto *panel = qobject_cast<platform::Panel3D *>(w))
            text = panel->caption();
        else if (auto *button = qobject_cast<QPushButton *>(w))
            text = button->text();
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            text = line->text();
        else if (auto *box = qobject_cast<platform::TextBox *>(w))
            text = box->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        QCOMPARE(text, caption);
        QCOMPARE(w->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(w->font().pointSizeF(), points);
        QCOMPARE(w->font().bold(), bold);
        e->close();
    });
    // Blocks until the lambda above has closed the editor, which is why the timer is set first.
    inst.make();
    // A failed check in the lambda returns from the lambda alone; this brings the failure into the
    // test function itself.
    QVERIFY(!QTest::currentTestFailed());
}

void TestFormEditor::window()
{
    Installation inst;
    formEditor *e = inst.edit("a.bat", "echo\r\n");
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QCOMPARE(e->objectName(), QStringLiteral("formEditor"));
    QCOMPARE(e->windowTitle(), QStringLiteral("Batch Editor"));
    QCOMPARE(e->size(), QSize(7815 / 15, 5940 / 15));
    QCOMPARE(e->windowState(), Qt::WindowNoState);
    QVERIFY(e->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(e->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(e->minimumSize().isNull()); // sizable, no minimum
    QCOMPARE(e->windowIcon().pixmap(32).toImage(), QPixmap(images::notepad).toImage());
    QVERIFY(e->findChildren<QMenuBar *>().isEmpty());

    // Centred by its outer size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(qAbs(e->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(e->frameGeometry().center().y() - screen.center().y()) <= 1);

    // Long lines scroll sideways, with both scroll bars always there.
    QCOMPARE(e->txtEdit->wrapMode(), platform::TextBox::WrapNone);
    QCOMPARE(e->txtEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(e->txtEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // pnlHelp's look, and "Description" in yellow on the black background.
    platform::Panel3D *help = e->pnlHelp;
    QCOMPARE(help->palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(help->bevelOuter(), platform::Panel3D::Bevel::Raised);
    QCOMPARE(help->bevelInner(), platform::Panel3D::Bevel::Raised);
    QCOMPARE(help->bevelWidth(), 2);
    QCOMPARE(help->shading(), platform::Panel3D::Shading::Plain);
    QCOMPARE(help->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(e->lblDesc->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    const QImage shot = e->grab().toImage();
    const QRect label = e->lblDesc->geometry();
    QSet<QRgb> inLabel;
    for (int x = label.left(); x <= label.right(); ++x)
        for (int y = label.top(); y <= label.bottom(); ++y)
            inLabel.insert(shot.pixel(x, y) & 0xFFFFFF);
    QVERIFY(inLabel.contains(0xFFFF00));
    QVERIFY(inLabel.contains(0x000000));
    // The gaps between the buttons show black; the scroll bars keep their grey.
    const int gapX = (e->cmdPrint->geometry().right() + e->cmdCut->geometry().left()) / 2;
    QCOMPARE(shot.pixelColor(gapX, 5), QColor(0, 0, 0));
    QCOMPARE(e->txtEdit->verticalScrollBar()->palette().color(QPalette::Window),
             QColor(192, 192, 192));
}

void TestFormEditor::looksAsPictured()
{
    // docs/editor-window.png: the client area at 96 dpi, its text in txtEdit's own look.
    Installation inst;
    formEditor *e = inst.edit("NETWORK.BAT", picturedBatchFile(), "Starts the network");
    QVERIFY(e);
    showForPicture(e);
    const QString differences =
        differencesFromGolden(e->grab().toImage(), docsPicture("editor-window.png"));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestFormEditor::descriptionStopsAt256Characters()
{
    Installation inst;
    formEditor *e = inst.edit("a.bat", "echo\r\n");
    // The box starts with a single space, because no description was given. Left in place, it
    // would use up one of the 256 places and leave room for 255 letters.
    e->txtDescription->clear();
    // The last 44 of the 300 keys must have no effect.
    QTest::keyClicks(e->txtDescription, QString(300, 'd'));
    QCOMPARE(e->txtDescription->text(), QString(256, 'd'));
}

void TestFormEditor::fileMenu()
{
    Installation inst;
    formEditor *e = inst.edit("a.bat", "echo\r\n");
    QVERIFY(e->mnuFile);
    QCOMPARE(e->mnuFile->objectName(), QStringLiteral("mnuFile"));
    QCOMPARE(e->mnuFile->title(), QStringLiteral("File"));
    const QStringList expected = {
        "mnuSave|Save the File", "mnuPrint|Print the File", "x|",  "mnuCut|Cut Text",
        "mnuCopy|Copy Text",     "mnuPaste|Paste Text",     "xx|", "mnuAbout|About Kestrova"};
    QStringList shown;
    for (QAction *a : e->mnuFile->actions()) {
        shown << a->objectName() + "|" + (a->isSeparator() ? QString() : a->text());
        QVERIFY(a->isEnabled() && !a->isCheckable() && !a->menu() && a->shortcut().isEmpty());
    }
    QCOMPARE(shown, expected);
    for (QAction *a : {e->mnuSave, e->mnuPrint, e->mnuCut, e->mnuCopy, e->mnuPaste, e->mnuAbout})
        QVERIFY(e->mnuFile->actions().contains(a));
    // Hidden from any menu bar: the window shows no menu at all.
    QVERIFY(!e->mnuFile->isVisible());
    QCOMPARE(e->txtEdit->geometry().top(), e->cmdSave->geometry().bottom() + 1);
}

void TestFormEditor::fileDialogSettings()
{
    Installation inst;
    formEditor *e = inst.edit("a.bat", "echo\r\n");
    QCOMPARE(e->DialogEditor.title, QStringLiteral("Batch Editor"));
    QCOMPARE(e->DialogEditor.filter, QStringLiteral("Batch (*.bat)|*.bat"));
    QCOMPARE(e->DialogEditor.defaultExt, QStringLiteral(".bat"));
    QVERIFY(!e->DialogEditor.cancelError);
    // Still empty although a file is open: the editor keeps that path in EditFile.
    QCOMPARE(e->DialogEditor.fileName, QString());
}

void TestFormEditor::tabOrderAndFocus()
{
    Installation inst;
    formEditor *e = inst.edit("a.bat", "echo\r\n");
    QVERIFY(QTest::qWaitForWindowActive(e));
    QCOMPARE(QApplication::focusWidget(), e->txtEdit);
    const QStringList expected = {"txtEdit",  "txtDescription", "cmdSave",  "cmdCut",  "cmdCopy",
                                  "cmdPaste", "cmdExit",        "cmdPrint", "cmdAbout"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget(), e->txtEdit);
    QCOMPARE(e->txtEdit->text(), QStringLiteral("echo\r\n")); // Tab typed nothing
}

void TestFormEditor::opensTheHighlightedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("body");
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("lines ending in CR LF")
        << QByteArray("@echo off\r\ndir\r\n") << "@echo off\r\ndir\r\n";
    // Line ends as the file has them, and a last line without one.
    QTest::newRow("last line without a line end")
        << QByteArray("@echo off\r\ndir") << "@echo off\r\ndir";
    QTest::newRow("LF and lone CR lines") << QByteArray("a\nb\rc\r\n\nd") << "a\nb\rc\r\n\nd";
    QTest::newRow("LF lines") << QByteArray("@echo off\ndir\n") << "@echo off\ndir\n";
    QTest::newRow("a final Ctrl+Z") << QByteArray("dir\r\n\x1a") << "dir\r\n\x1a";
    QTest::newRow("REM line stays in the body")
        << QByteArray("REM Backs up\r\nxcopy a b\r\n") << "REM Backs up\r\nxcopy a b\r\n";
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << "\r\n\r\n";
}

void TestFormEditor::opensTheHighlightedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, body);
    Installation inst;
    // Cleared by hand, so the editor opens from a known flag and not from what an earlier step
    // left there.
    NewFileFlag = "";
    formEditor *e = inst.edit("RUN.BAT", bytes);
    QVERIFY(e);
    QCOMPARE(forms::formEditor, e);
    QVERIFY(e->isVisible() && !e->isModal());
    // Checked both ways: against the program's own BatchPath, read from the record in
    // kestrova.inf, and against the path the test wrote to.
    QCOMPARE(e->EditFile, BatchPath + "RUN.BAT");
    QCOMPARE(e->EditFile, inst.path("RUN.BAT"));
    QCOMPARE(e->txtEdit->text(), body);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestFormEditor::everyByteReachesTheEditorAndComesBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
    }
    QTest::newRow("every byte but the line ends, NUL included") << all + "\r\n";
    QTest::newRow("no-break spaces and tabs") << QByteArray("echo\xA0\xA0x\ty\xA0\r\n");
    QTest::newRow("NUL bytes between lines") << QByteArray("a\0\0b\r\n\0\r\nc\r\n", 12);
    QTest::newRow("binary") << QByteArray::fromHex("4d5a9000030000000400ffff0000b800") + "\r\n";
    QTest::newRow("a line of 300,000 bytes") << QByteArray(300000, 'x') + "\r\nend\r\n";
    QByteArray bytes0To255;
    for (int b = 0; b < 256; ++b)
        bytes0To255.append(char(b));
    QTest::newRow("every byte 0x00-0xFF, line ends among them") << bytes0To255;
    QTest::newRow("ESC sequences and a UTF-8 byte-order mark")
        << QByteArray("\xef\xbb\xbf@echo off\necho \x1b[1;33mbright\x1b[0m\n");
}

// What the editor shows is what a save writes back: one character a byte, line ends included.
void TestFormEditor::everyByteReachesTheEditorAndComesBack()
{
    QFETCH(QByteArray, bytes);
    Installation inst;
    formEditor *e = inst.edit("BIN.BAT", bytes);
    QVERIFY(e);
    QCOMPARE(e->txtEdit->text(), platform::decode8bit(bytes));
    // Works as an exact comparison because each row ends in CR LF, so opening adds no line end of
    // its own.
    QVERIFY(platform::encode8bit(e->txtEdit->text()) == bytes);
}

void TestFormEditor::nameThatIsNotUtf8Opens()
{
    Installation inst;
    const QByteArray name("caf\xe9.bat"); // Latin-1, as older tools wrote it
    // Opened with the system call because QFile takes a QString and encodes it itself, while the
    // test needs the single byte E9 in the name exactly as given.
    const int fd = ::open(QFile::encodeName(inst.batchDir) + "/" + name, O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    // Eleven bytes: "echo ", "caf", the byte E9, CR and LF.
    QVERIFY(::write(fd, "echo caf\xe9\r\n", 11) == 11);
    ::close(fd);
    // The list holds decoded names, so the search needs the decoded form of the same bytes.
    inst.highlight(platform::decodePath(name));
    formEditor *e = inst.open();
    QVERIFY(e);
    QCOMPARE(e->txtEdit->text(), QString::fromLatin1("echo caf\xe9\r\n"));
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestFormEditor::descriptionFromTheMainWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("description");
    QTest::newRow("a description") << "Backs up the disk"
                                   << "Backs up the disk";
    QTest::newRow("none available") << noDescription << " ";
    QTest::newRow("emptied by the main window") << ""
                                                << "";
    QTest::newRow("not quite none") << "No description available "
                                    << "No description available ";
    QTest::newRow("every kind of character")
        << QString::fromUtf8("\tCaf\u00e9\u00a0\u20ac\u0081 !")
        << QString::fromUtf8("\tCaf\u00e9\u00a0\u20ac\u0081 !");
}

void TestFormEditor::descriptionFromTheMainWindow()
{
    QFETCH(QString, caption);
    QFETCH(QString, description);
    Installation inst;
    formEditor *e = inst.edit("A.BAT", "REM whatever\r\n", caption);
    QVERIFY(e);
    QCOMPARE(e->txtDescription->text(), description);
    // The editor reads the caption but must leave the main window's label alone, even where it
    // shows a space instead.
    QCOMPARE(inst.main->lblDescription->caption(), caption);
}

void TestFormEditor::newModeReadsNothingAndIsModal()
{
    Installation inst;
    writeFile(inst.path("OLD.BAT"), "REM Old one\r\necho old\r\n");
    // Highlights a file with a description on purpose: if new mode read either, the checks on body
    // and description below would show it.
    inst.highlight("OLD.BAT", "Old one");
    QString body, description, help, editFile, flagOnClose;
    bool modal = false;
    whileModal(
        [&] {
            formEditor *e = forms::formEditor;
            modal = QApplication::activeModalWidget() == e && e->isVisible();
            body = e->txtEdit->text();
            description = e->txtDescription->text();
            help = e->pnlHelp->caption();
            editFile = e->EditFile;
        },
        [&] {
            // The click returns after the closing steps, still inside the modal loop. The flag is
            // noted at that point because it has another value once make() is back.
            QTest::mouseClick(forms::formEditor->cmdExit, Qt::LeftButton);
            flagOnClose = NewFileFlag;
        });
    inst.make();
    QVERIFY(modal);
    QCOMPARE(body, " ");
    QCOMPARE(description, " ");
    QCOMPARE(help, " ");
    QCOMPARE(editFile, QString());
    // Back from the modal loop only once the editor has gone.
    QCOMPARE(forms::formEditor, nullptr);
    QCOMPARE(editorWindows(), 0);
    // Closing set it to "No"; Make empties it afterwards.
    QCOMPARE(flagOnClose, QStringLiteral("No"));
    QCOMPARE(NewFileFlag, QString());
    QCOMPARE(inst.main->windowState(), Qt::WindowNoState);
}

// The editor reads the file and the description it is given, whatever the main window highlights,
// and says that it has closed rather than setting another window's state itself.
void TestFormEditor::opensWhatItIsGiven()
{
    Installation inst;
    writeFile(inst.path("LISTED.BAT"), "echo listed\r\n");
    inst.highlight("LISTED.BAT", "Listed");
    const QString given = inst.root.filePath("elsewhere.bat");
    writeFile(given, "REM Given\r\necho given");
    inst.main->setWindowState(Qt::WindowMinimized);

    QPointer<formEditor> e = formEditor::ShowForm({.file = given, .description = "Given"}, false);
    QVERIFY(e);
    QCOMPARE(e->EditFile, given);
    QCOMPARE(e->txtEdit->text(), QStringLiteral("REM Given\r\necho given"));
    QCOMPARE(e->txtDescription->text(), QStringLiteral("Given"));
    QSignalSpy closed(e.data(), &formEditor::closed);
    QTest::mouseClick(e->cmdExit, Qt::LeftButton);
    QCOMPARE(closed.count(),
             1); // once, though Close and the window's going both run the closing steps
    QCOMPARE(NewFileFlag, QStringLiteral("No"));
    // No opener listened: the main window is left as it was.
    QCOMPARE(inst.main->windowState(), Qt::WindowMinimized);
}

void TestFormEditor::unreadableFileOpensNoEditor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("deleted since it was listed") << "delete" << 53;
    QTest::newRow("a directory now") << "directory" << 75;
    // Told by its size, in words (0), not as memory running out.
    QTest::newRow("too large for the editor") << "large" << 0;
}

void TestFormEditor::unreadableFileOpensNoEditor()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    Installation inst;
    const QString file = inst.path("GONE.BAT");
    writeFile(file, "echo\r\n");
    inst.highlight("GONE.BAT", "Gone");
    if (how == "delete") {
        QVERIFY(QFile::remove(file));
    } else if (how == "directory") {
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
    } else {
        QFile f(file); // sparse: nothing is read before it is refused
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(65 * 1024 * 1024));
    }

    QCOMPARE(inst.open(), nullptr);
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
    const QString told = error ? platform::errorText(error) + "\r\n"
                               : file + " is 68 MB; the editor holds files up to 64 MiB.";
    QVERIFY2(inst.fake.msgBoxes[0].text.startsWith(told), qPrintable(inst.fake.msgBoxes[0].text));
    settle();
    QCOMPARE(forms::formEditor, nullptr);
    QCOMPARE(editorWindows(), 0);
    QCOMPARE(inst.main->windowState(), Qt::WindowNoState);
    if (error) {
        QCOMPARE(NewFileFlag, QStringLiteral("No"));
    } else {
        // Refused by the main window before any editor was made: nothing to close. The editor
        // itself, asked directly, tells the same and runs its closing steps.
        QCOMPARE(NewFileFlag, QString());
        QCOMPARE(formEditor::ShowForm({.file = file, .description = "Gone"}, false), nullptr);
        QCOMPARE(inst.fake.msgBoxes.size(), 2);
        QCOMPARE(inst.fake.msgBoxes[1].text, told);
        QCOMPARE(NewFileFlag, QStringLiteral("No"));
    }
    // The next request, on a readable file, opens as usual.
    QVERIFY(inst.edit("OK.BAT", "echo ok\r\n"));
}

void TestFormEditor::furtherRequestsBringTheOpenEditorForward()
{
    Installation inst;
    writeFile(inst.path("SECOND.BAT"), "echo second\r\n");
    formEditor *e = inst.edit("FIRST.BAT", "echo first\r\n", "First");
    // Text that exists nowhere on disk, so reading the file again would be noticed.
    e->txtEdit->setText("typed\r\n");
    e->showMinimized();
    // A different file is now highlighted; the open editor must keep its own file and description
    // all the same.
    inst.highlight("SECOND.BAT", "Second");

    // View or Edit: the same editor, unminimised, with what was typed and its own file.
    QCOMPARE(inst.open(), e);
    QVERIFY(!(e->windowState() & Qt::WindowMinimized));
    QCOMPARE(e->txtEdit->text(), QStringLiteral("typed\r\n"));
    QCOMPARE(e->txtDescription->text(), QStringLiteral("First"));
    QCOMPARE(e->EditFile, inst.path("FIRST.BAT"));

    // Make: brought forward too, and left as it is: not modal, and the request does not wait.
    inst.make();
    // Nothing was queued to close a modal loop, so reaching this line already shows that Make did
    // not wait.
    QCOMPARE(forms::formEditor, e);
    QVERIFY(e->isVisible() && !e->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(e->EditFile, inst.path("FIRST.BAT"));
    QCOMPARE(editorWindows(), 1);
}

void TestFormEditor::largeFileComesWholeAfterItsSlices_data()
{
    QTest::addColumn<QByteArray>("bytes");
    constexpr qsizetype size = 13 * 1024 * 1024; // four slices and a part
    QTest::newRow("CR LF") << batchLines(size, {"\r\n"});
    QTest::newRow("LF") << batchLines(size, {"\n"});
    QTest::newRow("mixed, a lone CR too") << batchLines(size, {"\r\n", "\n", "\r", "\n\r"});
    QTest::newRow("8-bit characters, no last line end")
        << batchLines(size, {" \xe9\x80\x81\r\n", "\x9f\xff\r\n"}, "echo \xe9t\xe9");
    // One line longer than a slice, cut between characters of two and three UTF-8 bytes.
    QTest::newRow("a line of 9 MB") << "REM x\r\n" + QByteArray(9 * 1000 * 1000, '\xe9')
                                           + QByteArray(1000 * 1000, '\x80') + "\r\nok\r\n";
}

// A large file goes into the box in slices: every byte arrives, the window shows only once it
// is all in, and undo starts at the whole text.
void TestFormEditor::largeFileComesWholeAfterItsSlices()
{
    QFETCH(QByteArray, bytes);
    Installation inst;
    QPointer<formEditor> e = inst.edit("BIG.BAT", bytes, "A large one");
    QVERIFY(e);
    QVERIFY(e->isLoading());
    QVERIFY(!e->isVisible());
    QVERIFY(untilLoaded(e));
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QCOMPARE(e->txtDescription->text(), QStringLiteral("A large one"));
    const auto held = e->txtEdit->text8bit();
    QVERIFY(held);
    QVERIFY2(held->bytes() == bytes, "the text differs from the file");
    QVERIFY(!e->hasUnsavedChanges());
    QVERIFY(!e->txtEdit->isUndoAvailable());
    e->txtEdit->undo();
    QVERIFY(e->txtEdit->text8bit()->bytes() == bytes);
    QVERIFY(inst.fake.msgBoxes.isEmpty());

    // Typed into once loaded; undone back to the file; an unchanged Save writes the same bytes.
    QTest::keyClicks(e->txtEdit, QStringLiteral("ab"));
    QVERIFY(e->hasUnsavedChanges());
    while (e->txtEdit->isUndoAvailable())
        e->txtEdit->undo();
    QVERIFY(e->txtEdit->text8bit()->bytes() == bytes);
    QVERIFY(!e->hasUnsavedChanges());
    QTest::mouseClick(e->cmdSave, Qt::LeftButton);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QVERIFY2(readFile(inst.path("BIG.BAT")) == bytes, "Save changed the file");
}

// While 63 MiB load the event loop keeps turning: once between every two slices at least, and
// while the file is read. Counted in turns, which a slow machine does not change; the longest
// wait between turns is shown and held to a bound only a load in one piece would pass.
void TestFormEditor::windowTurnsWhileALargeFileLoads()
{
    const QByteArray bytes = batchLines(63 * 1024 * 1024, {"\r\n"});
    Installation inst;
    writeFile(inst.path("BIG.BAT"), bytes);
    inst.highlight("BIG.BAT");
    QPointer<formEditor> e;
    // Turns while the file is read, and while part of the text is in.
    int readingTurns = 0, slicingTurns = 0;
    qint64 longest = 0;
    QElapsedTimer sinceLast;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceLast.restart());
        if (e && e->isLoading())
            ++(e->txtEdit->isLoading() ? slicingTurns : readingTurns);
    });
    sinceLast.start();
    turn.start();
    e = inst.open();
    QVERIFY(e);
    QVERIFY(untilLoaded(e));
    turn.stop();
    QVERIFY(e);
    QVERIFY(e->txtEdit->text8bit()->bytes() == bytes);
    qInfo("%d turns of the event loop while reading, %d while the slices went in, the longest "
          "wait %lld ms",
          readingTurns, slicingTurns, longest);
    const int slices = int(bytes.size() / (4 * 1024 * 1024));
    QVERIFY(readingTurns > 0);
    QVERIFY2(slicingTurns >= slices, qPrintable(QString::number(slicingTurns)));
    QVERIFY2(longest < 3000, qPrintable(QString::number(longest)));
}

void TestFormEditor::nothingReachesAHalfLoadedText_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("typing") << "type";
    QTest::newRow("Save") << "save";
    QTest::newRow("Print") << "print";
    QTest::newRow("the editor closed") << "close";
    QTest::newRow("the program ending") << "end";
    QTest::newRow("Edit again") << "edit";
}

// Until its text is all in, the editor takes no typing, writes nothing, and may go at any time:
// nothing is lost, and what comes for a gone editor finds nothing.
void TestFormEditor::nothingReachesAHalfLoadedText()
{
    QFETCH(QString, what);
    const QByteArray bytes = batchLines(24 * 1024 * 1024, {"\r\n"});
    Installation inst;
    QPointer<formEditor> e = inst.edit("BIG.BAT", bytes, "A large one");
    QVERIFY(e && e->isLoading());
    const auto act = [&] {
        if (what == "type") {
            QTest::keyClicks(e->txtEdit, QStringLiteral("xy"));
            QTest::keyClicks(e->txtDescription, QStringLiteral("z"));
        } else if (what == "save") {
            e->cmdSave->click();
        } else if (what == "print") {
            e->cmdPrint->click();
        } else if (what == "close") {
            QVERIFY(e->close());
        } else if (what == "end") {
            QVERIFY(e->confirmClose());
            QVERIFY(!e->hasUnsavedChanges());
            QVERIFY(e->sessionEnding(true));
        } else if (what == "edit") {
            QCOMPARE(inst.open(), e.data());
            QVERIFY(!e->isVisible());
        }
    };
    // Before the file is read, and while its slices go in.
    act();
    while (e && e->isLoading() && e->txtEdit->length() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (e && e->isLoading()) {
        QVERIFY(e->txtEdit->length() < bytes.size());
        act();
    }
    QVERIFY(untilLoaded(e));
    // The job's answer for a closed editor comes to nothing.
    QTest::qWait(200);
    settle();
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QVERIFY(inst.fake.printed.isEmpty());
    QVERIFY2(readFile(inst.path("BIG.BAT")) == bytes, "the file changed");
    if (what == "close") {
        QVERIFY(!e);
        QCOMPARE(forms::formEditor, nullptr);
        QCOMPARE(inst.main->windowState(), Qt::WindowNoState);
        return;
    }
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QVERIFY(e->txtEdit->text8bit()->bytes() == bytes);
    QCOMPARE(e->txtDescription->text(), QStringLiteral("A large one"));
    QVERIFY(!e->hasUnsavedChanges());
}

// A large file read off the window's thread that cannot be read after all is told as a small one
// is, and no editor opens: the closing steps run.
void TestFormEditor::largeFileThatCannotBeReadOpensNoEditor()
{
    Installation inst;
    const QString file = inst.path("BIG.BAT");
    writeFile(file, batchLines(8 * 1024 * 1024, {"\r\n"}));
    inst.highlight("BIG.BAT");
    // Every thread of the pool held, so that the file goes before the editor's job reads it.
    std::atomic<bool> release = false;
    std::vector<platform::background::Job> holders;
    for (int i = 0; i < qMax(2, QThread::idealThreadCount()) + 2; ++i) {
        holders.push_back(platform::background::run([&release](const std::atomic<bool> &) {
            while (!release)
                QThread::msleep(1);
        }));
    }
    QPointer<formEditor> e = inst.open();
    QVERIFY(e && e->isLoading());
    QVERIFY(QFile::remove(file));
    release = true;
    QVERIFY(untilLoaded(e));
    settle();
    QVERIFY(!e);
    QCOMPARE(forms::formEditor, nullptr);
    QCOMPARE(editorWindows(), 0);
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
    QVERIFY2(
        inst.fake.msgBoxes[0].text.startsWith(platform::errorText(platform::ERR_FILE_NOT_FOUND)),
        qPrintable(inst.fake.msgBoxes[0].text));
    QCOMPARE(inst.main->windowState(), Qt::WindowNoState);
    QCOMPARE(NewFileFlag, QStringLiteral("No"));
    for (platform::background::Job &holder : holders)
        holder.wait();
}

void TestFormEditor::largeTextIsSavedOffTheWindowsThread_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << "";
    QTest::newRow("typing") << "type";
    QTest::newRow("Save again") << "save";
    QTest::newRow("the editor closed") << "close";
    QTest::newRow("the session ending") << "end";
    QTest::newRow("a folder put in the file's place") << "folder";
    QTest::newRow("a character batch files cannot hold") << "unfit";
}

// Save of a large text writes it in a job: saved() comes once the bytes are on the disk, the
// boxes take nothing meanwhile, and a close or the session's end waits for it, asking nothing.
void TestFormEditor::largeTextIsSavedOffTheWindowsThread()
{
    QFETCH(QString, meanwhile);
    const QByteArray bytes = batchLines(13 * 1024 * 1024, {"\r\n"});
    Installation inst;
    QPointer<formEditor> e = inst.edit("BIG.BAT", bytes, "A large one");
    QVERIFY(untilLoaded(e) && e);
    QTest::keyClicks(e->txtEdit, QStringLiteral("@"));
    // Pasted: no key types it.
    if (meanwhile == "unfit")
        e->txtEdit->insertPlainText(QStringLiteral("\u4e2d"));
    if (meanwhile == "folder") {
        QVERIFY(QFile::remove(inst.path("BIG.BAT")));
        QVERIFY(QDir().mkdir(inst.path("BIG.BAT")));
    }
    QSignalSpy saved(e.data(), &formEditor::saved);
    e->cmdSave->click();
    QCOMPARE(saved.count(), 0);
    QVERIFY(e->txtEdit->isReadOnly());
    if (meanwhile == "type") {
        QTest::keyClicks(e->txtEdit, QStringLiteral("xy"));
        QTest::keyClicks(e->txtDescription, QStringLiteral("z"));
    } else if (meanwhile == "save") {
        e->cmdSave->click();
    } else if (meanwhile == "close") {
        QVERIFY(e->close());
        QCOMPARE(saved.count(), 1);
    } else if (meanwhile == "end") {
        QVERIFY(e->sessionEnding(true));
        QCOMPARE(saved.count(), 1);
    }
    if (meanwhile == "folder") {
        // Told when the job comes back; the text stays unsaved, to be saved elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(!e->txtEdit->isReadOnly(), 30000);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(inst.fake.msgBoxes.size(), 1);
        QVERIFY2(inst.fake.msgBoxes[0].text.startsWith(
                     platform::errorText(platform::ERR_PATH_FILE_ACCESS)),
                 qPrintable(inst.fake.msgBoxes[0].text));
        QVERIFY(e->hasUnsavedChanges());
        QVERIFY(!e->txtDescription->isReadOnly());
        QVERIFY(e->txtEdit->text8bit()->bytes() == "@" + bytes);
        return;
    }
    if (meanwhile == "unfit") {
        // Found in the job: told as a small text's is, nothing written, the text kept.
        QTRY_VERIFY_WITH_TIMEOUT(!e->txtEdit->isReadOnly(), 30000);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(inst.fake.msgBoxes.size(), 1);
        QVERIFY2(inst.fake.msgBoxes[0].text.startsWith(QStringLiteral("Line 1 holds ")),
                 qPrintable(inst.fake.msgBoxes[0].text));
        QVERIFY(inst.fake.msgBoxes[0].text.endsWith(QStringLiteral("Nothing was saved.")));
        QVERIFY(readFile(inst.path("BIG.BAT")) == bytes);
        QVERIFY(e->hasUnsavedChanges());
        QVERIFY(!e->txtDescription->isReadOnly());
        QVERIFY(e->txtEdit->text().startsWith(QStringLiteral("@\u4e2d")));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 30000);
    settle();
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QVERIFY2(readFile(inst.path("BIG.BAT")) == "@" + bytes, "the file is not the saved text");
    QCOMPARE(QDir(inst.batchDir).entryList(QDir::Hidden | QDir::Files).size(), 1);
    if (meanwhile == "close") {
        QVERIFY(!e);
        return;
    }
    QVERIFY(e);
    QVERIFY(!e->txtEdit->isReadOnly());
    QVERIFY(!e->txtDescription->isReadOnly());
    QVERIFY(!e->hasUnsavedChanges());
    QVERIFY(e->txtEdit->text8bit()->bytes() == "@" + bytes);
}

void TestFormEditor::closing_data()
{
    QTest::addColumn<bool>("byCloseButton");
    QTest::addColumn<bool>("viewMode");
    // The main window's state just before the close, held as an int and converted back in the
    // test. Whichever it is, closing must leave the window in its normal state.
    QTest::addColumn<int>("mainState");
    QTest::newRow("Close, edit mode") << true << false << int(Qt::WindowMinimized);
    QTest::newRow("Close, view mode") << true << true << int(Qt::WindowMinimized);
    QTest::newRow("title bar, view mode") << false << true << int(Qt::WindowMinimized);
    QTest::newRow("main window restored meanwhile") << true << false << int(Qt::WindowNoState);
    QTest::newRow("main window maximised meanwhile") << false << false << int(Qt::WindowMaximized);
}

void TestFormEditor::closing()
{
    QFETCH(bool, byCloseButton);
    QFETCH(bool, viewMode);
    QFETCH(int, mainState);
    Installation inst;
    QPointer<formEditor> e = inst.edit("A.BAT", "echo\r\n");
    QVERIFY(QTest::qWaitForWindowExposed(e));
    if (viewMode) {
        // The buttons are disabled by hand, so finding them enabled afterwards is the work of the
        // closing steps.
        for (QPushButton *b : viewModeButtons(e))
            b->setEnabled(false);
    }
    inst.main->setWindowState(Qt::WindowStates(mainState));
    // Emptied just before the close, so the "No" checked below can come from nothing earlier.
    NewFileFlag = "";

    if (byCloseButton)
        QTest::mouseClick(e->cmdExit, Qt::LeftButton);
    else
        e->close();
    QVERIFY(e); // destroyed once the close is done with
    for (QPushButton *b : viewModeButtons(e))
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!e->isVisible());
    QCOMPARE(NewFileFlag, QStringLiteral("No"));
    QCOMPARE(inst.main->windowState(), Qt::WindowNoState);
    // Carries out the deferred deletion. Until here the editor was hidden but alive, which is why
    // its buttons could still be read; from here on the pointer must be null.
    settle();
    QVERIFY(!e);
    QCOMPARE(forms::formEditor, nullptr);
    // Opened again: fresh, with every button enabled.
    formEditor *again = inst.edit("A.BAT", "echo\r\n");
    QVERIFY(again);
    for (QPushButton *b : viewModeButtons(again))
        QVERIFY(b->isEnabled());
}

// Close runs the closing steps, and closing the window runs them again: the same as once.
void TestFormEditor::closingTwiceEqualsOnce()
{
    struct Outcome {
        QString flag;
        Qt::WindowStates mainState;
        QList<bool> enabled;
    };
    // The lambda returns an Outcome, so the Qt Test macros, which return without a value, cannot
    // be used in it. It gathers the values, and the comparisons follow below.
    auto closeBy = [](bool button) {
        Installation inst;
        QPointer<formEditor> e = inst.edit("A.BAT", "echo\r\n");
        for (QPushButton *b : viewModeButtons(e))
            b->setEnabled(false);
        if (button)
            QTest::mouseClick(e->cmdExit, Qt::LeftButton);
        else
            e->close();
        // Read before settle(), which destroys the editor and with it the buttons the next loop
        // asks.
        Outcome o{NewFileFlag, inst.main->windowState(), {}};
        for (QPushButton *b : viewModeButtons(e))
            o.enabled << b->isEnabled();
        // Removes the first editor, so the second run opens one of its own and is not handed the
        // old one.
        settle();
        return o;
    };
    const Outcome twice = closeBy(true), once = closeBy(false);
    QCOMPARE(twice.flag, once.flag);
    QCOMPARE(twice.mainState, once.mainState);
    QCOMPARE(twice.enabled, once.enabled);
    // Equality alone would also hold if both ways left the buttons disabled, so the result itself
    // is checked as well.
    QCOMPARE(once.enabled, QList<bool>(5, true));
}

void TestFormEditor::closingAsksWhenEditsWouldBeLost_data()
{
    QTest::addColumn<bool>("newMode");
    QTest::addColumn<QString>("change"); // body, description, undone, saved (Ctrl+S), or none
    QTest::addColumn<bool>("byWindow");  // the frame's close (and Alt+F4), else the Close button
    QTest::addColumn<QList<int>>("answers");   // to the question, in turn
    QTest::addColumn<QString>("dialogAnswer"); // new mode's Save As: the name chosen, "" cancels
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("saved"); // the file afterwards
    const QList<int> yes{platform::IDYES}, no{platform::IDNO}, cancel{platform::IDCANCEL};
    const QByteArray old("REM a\r\necho a\r\n");
    const QByteArray typed("xREM a\r\necho a\r\n");

    QTest::newRow("unchanged: closes at once")
        << false << "none" << false << QList<int>() << QString() << false << false << true << old;
    QTest::newRow("typed, then undone: closes at once")
        << false << "undone" << true << QList<int>() << QString() << false << false << true << old;
    QTest::newRow("saved with Ctrl+S: closes at once")
        << false << "saved" << false << QList<int>() << QString() << false << false << true
        << typed;
    QTest::newRow("body, Close, Yes: saved and closed")
        << false << "body" << false << yes << QString() << false << true << true << typed;
    QTest::newRow("body, the frame's close, No: closed, nothing saved")
        << false << "body" << true << no << QString() << false << true << true << old;
    QTest::newRow("description, Close, Cancel: stays open")
        << false << "description" << false << cancel << QString() << false << true << false << old;
    QTest::newRow("description, the frame's close, Cancel: stays open")
        << false << "description" << true << cancel << QString() << false << true << false << old;
    QTest::newRow("Yes, the Save fails: stays open")
        << false << "body" << false << yes << QString() << true << true << false
        << QByteArray("<directory>");
    QTest::newRow("new mode, nothing typed: closes at once")
        << true << "none" << false << QList<int>() << QString() << false << false << true
        << QByteArray("<missing>");
    QTest::newRow("new mode, Yes, a name chosen: saved and closed")
        << true << "body" << false << yes << "NEW.BAT" << false << true << true
        << QByteArray("REM  \r\nx \r\n");
    QTest::newRow("new mode, Yes, the dialog cancelled: stays open")
        << true << "body" << true << yes << "" << false << true << false << QByteArray("<missing>");
}

void TestFormEditor::closingAsksWhenEditsWouldBeLost()
{
    QFETCH(bool, newMode);
    QFETCH(QString, change);
    QFETCH(bool, byWindow);
    QFETCH(QList<int>, answers);
    QFETCH(QString, dialogAnswer);
    QFETCH(bool, saveFails);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(QByteArray, saved);
    Installation inst;
    const QString file = inst.path(newMode ? "NEW.BAT" : "A.BAT");
    inst.fake.msgBoxAnswers = answers;
    if (!dialogAnswer.isNull())
        inst.fake.saveAsAnswers << (dialogAnswer.isEmpty() ? dialogAnswer
                                                           : inst.path(dialogAnswer));
    bool stillOpen = false;
    Qt::WindowStates mainState;
    QString flag;
    auto tryToClose = [&](formEditor *e) {
        QVERIFY(QTest::qWaitForWindowActive(e));
        if (change != "none" && change != "description")
            QTest::keyClicks(e->txtEdit, "x");
        if (change == "description")
            QTest::keyClicks(e->txtDescription, "x");
        else if (change == "undone")
            QTest::keyClick(e->txtEdit, Qt::Key_Z, Qt::ControlModifier);
        else if (change == "saved")
            QTest::keyClick(e->txtEdit, Qt::Key_S, Qt::ControlModifier);
        if (saveFails)
            QVERIFY(QFile::remove(file) && QDir().mkdir(file));
        const QPointer<formEditor> editor = e;
        if (byWindow)
            e->windowHandle()->close(); // what the frame's close button and Alt+F4 send
        else
            QTest::mouseClick(e->cmdExit, Qt::LeftButton);
        stillOpen = editor && editor->isVisible();
        mainState = inst.main->windowState();
        flag = NewFileFlag;
        if (stillOpen)
            QCOMPARE(editor->txtEdit->text().left(1),
                     change == "description" ? QStringLiteral("R") : QStringLiteral("x"));
    };
    if (newMode) {
        whileModal([&] { tryToClose(forms::formEditor); },
                   [&] {
                       // Leaves the modal loop: the question answered No this time.
                       if (forms::formEditor && !forms::formEditor->isHidden()) {
                           inst.fake.msgBoxAnswers = {platform::IDNO};
                           forms::formEditor->close();
                       }
                   });
        inst.make();
    } else {
        NewFileFlag = "";
        formEditor *e = inst.edit("A.BAT", "REM a\r\necho a\r\n", "a");
        QVERIFY(e);
        tryToClose(e);
    }
    if (QTest::currentTestFailed())
        return;

    QStringList questions;
    for (const auto &box : inst.fake.msgBoxes) {
        if (box.text.startsWith("Save changes")) {
            QCOMPARE(box.buttons, int(platform::MB_YESNOCANCEL));
            questions << box.text;
        }
    }
    const QString name = newMode ? QStringLiteral("the new batch file") : file;
    QCOMPARE(questions.mid(0, asked ? 1 : 0),
             asked ? QStringList{"Save changes to " + name + "?"} : QStringList());
    QCOMPARE(questions.size() >= 1, asked);
    QCOMPARE(!stillOpen, closed);
    // Kept open, the editor has run none of its closing steps.
    QCOMPARE(flag, closed ? QStringLiteral("No") : QString(newMode ? "Yes" : ""));
    QCOMPARE(mainState, closed ? Qt::WindowNoState : Qt::WindowMinimized);
    if (saved == "<directory>")
        QVERIFY(QFileInfo(file).isDir());
    else if (saved == "<missing>")
        QVERIFY(!QFileInfo::exists(file));
    else
        QCOMPARE(readFile(file), saved);
}

void TestFormEditor::aboutCommand_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("About button") << false;
    QTest::newRow("popup menu entry") << true;
}

void TestFormEditor::aboutCommand()
{
    QFETCH(bool, fromMenu);
    Installation inst;
    formEditor *e = inst.edit("A.BAT", "echo\r\n");
    if (fromMenu)
        e->mnuAbout->trigger();
    else
        QTest::mouseClick(e->cmdAbout, Qt::LeftButton);
    // Checked after either way in, since the button and the menu entry have to lead to the same
    // window.
    QVERIFY(forms::formLoad);
    QVERIFY(forms::formLoad->isVisible() && !forms::formLoad->isModal());
    // The editor stays open and usable.
    QVERIFY(e->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Typing shows that the open About window does not block input to the editor.
    QTest::keyClicks(e->txtEdit, "x");
    QVERIFY(e->txtEdit->text().contains('x'));
}

// In new mode the editor is modal; an About window under it would take no input, so it is modal too.
void TestFormEditor::aboutFromTheModalEditorIsModal()
{
    Installation inst;
    bool aboutModal = false, editorStillOpen = false;
    // Two timers, one for each modal loop. The outer fires in the editor's loop and queues the
    // inner before it clicks About. That click blocks in the loop of the About window, where the
    // inner timer fires and closes it.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            // The second operand is needed because with no About window both sides of the
            // comparison could be null, and null equals null.
            aboutModal = QApplication::activeModalWidget() == forms::formLoad && forms::formLoad;
            QTest::mouseClick(forms::formLoad->cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(forms::formEditor->cmdAbout, Qt::LeftButton); // returns once About closed
        // Noted before the close below: dismissing About must not have taken the editor with it.
        editorStillOpen = forms::formEditor && forms::formEditor->isVisible();
        forms::formEditor->close();
    });
    inst.make();
    QVERIFY(aboutModal);
    QVERIFY(editorStillOpen);
}

void TestFormEditor::proportionalLayout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as designed") << QSize(521, 396);
    QTest::newRow("twice as wide") << QSize(1042, 396);
    QTest::newRow("twice as wide and high") << QSize(1042, 792);
    QTest::newRow("small") << QSize(200, 150);
    // At 17 x 9 a button is 0.11 * 17 = 1.87, so 2 pixels wide, and 0.06 * 9 = 0.54, so 1 pixel
    // high.
    QTest::newRow("tiny") << QSize(17, 9);
}

void TestFormEditor::proportionalLayout()
{
    QFETCH(QSize, size);
    Installation inst;
    formEditor *e = inst.edit("A.BAT", "echo\r\n");
    QVERIFY(QTest::qWaitForWindowExposed(e));
    e->resize(size);
    QCOMPARE(e->size(), size);
    const double W = size.width(), H = size.height();
    const struct {
        QWidget *control;
        double left, top, width, height;
    } table[] = {
        {e->txtEdit, 0, 0.06, 1.0, 0.75},
        {e->cmdAbout, 0.78, 0, 0.11, 0.06},
        {e->cmdCopy, 0.45, 0, 0.11, 0.06},
        {e->cmdCut, 0.34, 0, 0.11, 0.06},
        {e->cmdExit, 0.89, 0, 0.11, 0.06},
        {e->cmdPaste, 0.55, 0, 0.11, 0.06},
        {e->cmdPrint, 0.11, 0, 0.11, 0.06},
        {e->cmdSave, 0, 0, 0.11, 0.06},
        {e->lblDesc, 0.38, 0.81, 0.26, 0.04},
        {e->pnlHelp, 0, 0.94, 1.0, 0.06},
        {e->txtDescription, 0.03, 0.85, 0.94, 0.06},
    };
    // Each value is the fraction of W or H, to the nearest pixel.
    auto near = [](int actual, double exact) { return qAbs(actual - exact) <= 0.5 + 1e-9; };
    for (const auto &row : table) {
        const QRect g = row.control->geometry();
        const QString what = QStringLiteral("%1 at %2x%3: %4,%5 %6x%7")
                                 .arg(row.control->objectName())
                                 .arg(W)
                                 .arg(H)
                                 .arg(g.x())
                                 .arg(g.y())
                                 .arg(g.width())
                                 .arg(g.height());
        QVERIFY2(near(g.x(), row.left * W) && near(g.width(), row.width * W), qPrintable(what));
        QVERIFY2(near(g.y(), row.top * H) && near(g.height(), row.height * H), qPrintable(what));
    }
}

QTEST_MAIN(TestFormEditor)
#include "test_formedit.moc"
