// SPDX-License-Identifier: GPL-3.0-or-later
// The real backend's services that need no system bus: the Windows directory, the resource figure,
// the topmost layer and the message box.

#include "platform/linux/linux_platform.h"
#include "temp_dir.h"

#include <QtTest>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

using namespace platform;

namespace {
// Answers the next message box by pressing the button with the given text, and keeps what it showed.
struct BoxAnswerer {
    // A text that matches no button, such as "<escape>", makes answer() press Esc instead.
    QString press;
    QString title, text;
    QStringList buttons;
    QString defaultButton;
    // This and format start at values the test rejects, so its checks cannot pass unless answer()
    // has read a real box.
    bool hadIcon = true;
    Qt::TextFormat format = Qt::AutoText;

    // Must be called before MsgBox, which blocks until the box closes. The zero timer fires inside
    // the box's own event loop. The timer holds this object's address, so the object has to live
    // until the box is answered.
    void arm()
    {
        QTimer::singleShot(0, qApp, [this] { answer(); });
    }
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The first shot can come before the box is up, so it looks again every 10 ms until there
        // is one.
        if (!box) {
            QTimer::singleShot(10, qApp, [this] { answer(); });
            return;
        }
        // Everything shown is recorded before a button is pressed, since the press lets MsgBox
        // return and the box go away.
        title = box->windowTitle();
        text = box->text();
        hadIcon = box->icon() != QMessageBox::NoIcon;
        format = box->textFormat();
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text().remove('&');
        QAbstractButton *target = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            buttons << b->text().remove('&');
            // Button texts carry '&' to mark their shortcut letter. text() returns a copy, so
            // removing the mark leaves the button itself alone.
            if (b->text().remove('&') == press)
                target = b;
        }
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    }
};
} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared here, calling a test
// once for each row of the _data slot of the same name. All tests share one backend object and one
// configuration directory.
class TestLinuxPlatform : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsDirectory_data();
    void windowsDirectory();
    void windowsDirectoryThatDoesNotFit();
    void recoveryFolder_data();
    void recoveryFolder();
    void memoryPercent_data();
    void memoryPercent();
    void resourcesMatchProcMeminfo();
    void topmostLayerKeepsPlaceAndState();
    void messageBox_data();
    void messageBox();
    void messageBoxEscape_data();
    void messageBoxEscape();
    void printDialogEscape();
    void unknownExitCodeIsRefused();
    void inputBox_data();
    void inputBox();
    void clipboardText();
    void hourglassPointer();
    // Leaves every event loop of the process: keep it last.
    void endProgramHidesWindowsWithoutClosing();

private:
    // The text given here is the caption expected on message and input boxes that are called with
    // an empty title.
    LinuxPlatform linux_{QStringLiteral("KESTROVA")};
    TempDir config_;
};

void TestLinuxPlatform::initTestCase()
{
    // Without this the application name would be that of the test executable, while the
    // directories expected below all end in "kestrova". XDG_CONFIG_HOME goes to a temporary
    // directory so that the tests leave the user's own configuration alone.
    QCoreApplication::setApplicationName("kestrova");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
}

void TestLinuxPlatform::windowsDirectory_data()
{
    // XDG_CONFIG_HOME, with @ for a temporary directory holding a regular file "file"; whether the
    // configuration directory in it can be had.
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<bool>("usable");
    QTest::newRow("short path") << QByteArray("@") << true;
    // 277 bytes below the temporary directory, yet no single name is longer than the 255 bytes
    // that common Linux file systems accept, so the directories can be made.
    QTest::newRow("300-byte path")
        << "@/" + QByteArray(255, 'd') + "/" + QByteArray(20, 'e') << true;
    // Neither \xe9 nor \xff is valid UTF-8 here. The path must come back byte for byte, which a
    // round trip through decoded text could spoil.
    QTest::newRow("not UTF-8") << QByteArray("@/caf\xe9 \xff") << true;
    // 17 names of 256 bytes with their slash make 4352 bytes, past the system's path limit
    // although each name is short enough by itself.
    QTest::newRow("path over 4096 bytes")
        << "@" + QByteArray("/" + QByteArray(255, 'd')).repeated(17) << false;
    // No directory can be created below a regular file.
    QTest::newRow("a file") << QByteArray("@/file") << false;
}

void TestLinuxPlatform::windowsDirectory()
{
    QFETCH(QByteArray, configHome);
    QFETCH(bool, usable);
    TempDir home;
    QFile file(home.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    configHome.replace("@", QFile::encodeName(home.path()));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", configHome);
    // QCOMPARE and QVERIFY return from the function when they fail, so the variable is put back by
    // a guard. initTestCase has set it, so there is always a value to put back.
    auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved); });

    // The filler shows which bytes were written: on failure the whole buffer must still be 'x'.
    QByteArray buffer(MAX_PATH_LENGTH, 'x');
    const uint16_t n = linux_.GetWindowsDirectory(buffer.data(), uint16_t(buffer.size()));
    const QByteArray dir = configHome + "/kestrova";
    struct stat st;
    if (usable) {
        // The returned length leaves out the closing 0 byte, which therefore sits at index n.
        QCOMPARE(buffer.left(n), dir);
        QCOMPARE(buffer[n], '\0');
        // created when first asked for
        QVERIFY(::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode));
    } else {
        QCOMPARE(n, uint16_t(0));
        QCOMPARE(buffer, QByteArray(MAX_PATH_LENGTH, 'x'));
        // A failed query must not leave a directory behind either.
        QVERIFY(::stat(dir.constData(), &st) != 0);
    }
}

void TestLinuxPlatform::windowsDirectoryThatDoesNotFit()
{
    // initTestCase pointed XDG_CONFIG_HOME at config_, so this is the exact answer. A path of 24
    // bytes would need a buffer of 25, and gets 24: the call must answer 0 and write nothing, not
    // a shortened path.
    const QByteArray dir = QFile::encodeName(config_.path() + "/kestrova");
    QByteArray buffer(dir.size(), 'x'); // one short: no room for the 0 byte
    QCOMPARE(linux_.GetWindowsDirectory(buffer.data(), uint16_t(buffer.size())), uint16_t(0));
    QCOMPARE(buffer, QByteArray(dir.size(), 'x'));
}

void TestLinuxPlatform::recoveryFolder_data()
{
    QTest::addColumn<QByteArray>("stateHome"); // null: unset
    QTest::addColumn<QString>("expected");     // ~ for HOME

    // The slash at the end of the variable must not be doubled in the result.
    QTest::newRow("XDG_STATE_HOME") << QByteArray("/srv/state/") << "/srv/state/kestrova";
    QTest::newRow("unset") << QByteArray() << "~/.local/state/kestrova";
    QTest::newRow("empty") << QByteArray("") << "~/.local/state/kestrova";
    // The base directories take absolute paths only: a relative one would land beside the program.
    QTest::newRow("relative: ignored") << QByteArray("state") << "~/.local/state/kestrova";
}

void TestLinuxPlatform::recoveryFolder()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
    // set is kept separately for the guard.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv("XDG_STATE_HOME", saved);
        else
            qunsetenv("XDG_STATE_HOME");
    });
    // isNull rather than isEmpty: the "empty" row has to set the variable to an empty value, not
    // remove it.
    if (stateHome.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    expected.replace(QLatin1Char('~'), QDir::homePath());
    QCOMPARE(linux_.recoveryFolder(), expected);
}

void TestLinuxPlatform::memoryPercent_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<int>("percent");
    // 10080000 of 16000000 is 63 percent. The MemFree line in between must not be counted.
    QTest::newRow("typical") << QByteArray("MemTotal:       16000000 kB\nMemFree:  100 kB\n"
                                           "MemAvailable:    10080000 kB\n")
                             << 63;
    // 2 of 3 is 66.67 percent, and the fraction is dropped.
    QTest::newRow("rounds down") << QByteArray("MemTotal: 3 kB\nMemAvailable: 2 kB\n") << 66;
    QTest::newRow("all free") << QByteArray("MemTotal: 8 kB\nMemAvailable: 8 kB\n") << 100;
    QTest::newRow("none free") << QByteArray("MemTotal: 8 kB\nMemAvailable: 0 kB\n") << 0;
    // MemFree is no substitute: 4 of 8 would give 50, but the answer is 0.
    QTest::newRow("no MemAvailable") << QByteArray("MemTotal: 8 kB\nMemFree: 4 kB\n") << 0;
    // Names must match whole. Taking the first line that merely begins alike would use 1 as the
    // total or 9 as the available memory, where 5 of 10 gives 50.
    QTest::newRow("similar names are not taken")
        << QByteArray("MemTotalX: 1 kB\nMemTotal: 10 kB\n"
                      "MemAvailableY: 9 kB\nMemAvailable: 5 kB\n")
        << 50;
    // With no total there is nothing to divide by, and the answer is 0.
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestLinuxPlatform::memoryPercent()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(int, percent);
    QCOMPARE(int(availableMemoryPercent(meminfo)), percent);
}

void TestLinuxPlatform::resourcesMatchProcMeminfo()
{
    // The file stays open between readings: each one must still be the whole text as it is now.
    for (int reading = 0; reading < 3; ++reading) {
        QFile f("/proc/meminfo");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const int expected = availableMemoryPercent(f.readAll());
        const int got = linux_.GetFreeSystemResources(0);
        QVERIFY2(got > 0 && got <= 100,
                 qPrintable(QString("reading %1: %2").arg(reading).arg(got)));
        // The two figures are read at slightly different moments while memory use moves on, hence
        // the two points of tolerance.
        QVERIFY2(qAbs(got - expected) <= 2, qPrintable(QString("%1 vs %2").arg(got).arg(expected)));
    }
}

void TestLinuxPlatform::topmostLayerKeepsPlaceAndState()
{
    QWidget w;
    w.setGeometry(50, 60, 200, 100);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect before = w.geometry();
    // The four zeros must not be taken as a place and size: the geometry is compared afterwards.
    // Visibility is checked too, because Qt hides a widget when its window flags are changed
    // through the widget.
    linux_.SetWindowPos(&w, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    QVERIFY(w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    QCOMPARE(w.geometry(), before);
    // Leaving the topmost layer must not bring a minimized window back up, so this step starts
    // from the minimized state.
    w.showMinimized();
    linux_.SetWindowPos(&w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    QVERIFY(!w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.isVisible());
    QVERIFY(w.isMinimized());
}

void TestLinuxPlatform::messageBox_data()
{
    // The values used are 0 for OK, 1 for OK/Cancel, 3 for Yes/No/Cancel and 4 for Yes/No. The
    // answers are 1 for OK, 2 for Cancel, 6 for Yes and 7 for No, whichever set the button belongs
    // to.
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK, no title") << 0 << ""
                                  << "OK" << QStringList{"OK"} << "OK" << 1;
    QTest::newRow("OK/Cancel, OK") << 1 << ""
                                   << "OK" << QStringList{"OK", "Cancel"} << "OK" << 1;
    QTest::newRow("OK/Cancel, Cancel") << 1 << ""
                                       << "Cancel" << QStringList{"OK", "Cancel"} << "OK" << 2;
    QTest::newRow("Yes/No, Yes") << 4 << "Delete /b/X.BAT"
                                 << "Yes" << QStringList{"Yes", "No"} << "Yes" << 6;
    QTest::newRow("Yes/No, No") << 4 << "Delete /b/X.BAT"
                                << "No" << QStringList{"Yes", "No"} << "Yes" << 7;
    const QStringList yesNoCancel{"Yes", "No", "Cancel"};
    QTest::newRow("Yes/No/Cancel, Yes") << 3 << ""
                                        << "Yes" << yesNoCancel << "Yes" << 6;
    QTest::newRow("Yes/No/Cancel, No") << 3 << ""
                                       << "No" << yesNoCancel << "Yes" << 7;
    QTest::newRow("Yes/No/Cancel, Cancel") << 3 << ""
                                           << "Cancel" << yesNoCancel << "Yes" << 2;
}

void TestLinuxPlatform::messageBox()
{
    QFETCH(int, set);
    QFETCH(QString, title);
    QFETCH(QString, press);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, answer);
    BoxAnswerer answerer{press};
    answerer.arm();
    QCOMPARE(linux_.MsgBox("Path not found\r\n<b>x</b> & y", set, title), answer);
    QCOMPARE(answerer.title, title.isEmpty() ? QStringLiteral("KESTROVA") : title);
    // CR LF arrives as a single LF, while the tags and the '&' are shown as typed. The plain text
    // format checked next is what keeps them from being read as markup.
    QCOMPARE(answerer.text, QStringLiteral("Path not found\n<b>x</b> & y"));
    QCOMPARE(answerer.format, Qt::PlainText);
    QVERIFY(!answerer.hadIcon);
    QCOMPARE(answerer.defaultButton, defaultButton);
    // The order of the buttons follows the desktop's conventions, so both lists are sorted and
    // only their contents count.
    buttons.sort();
    answerer.buttons.sort();
    QCOMPARE(answerer.buttons, buttons);
}

void TestLinuxPlatform::messageBoxEscape_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << 0 << 1;
    QTest::newRow("OK/Cancel") << 1 << 2;
    QTest::newRow("Yes/No/Cancel: Cancel, nothing lost") << 3 << 2;
}

void TestLinuxPlatform::messageBoxEscape()
{
    QFETCH(int, set);
    QFETCH(int, answer);
    // No button has this text, so the answerer falls through to the Esc key.
    BoxAnswerer answerer{"<escape>"};
    answerer.arm();
    QCOMPARE(linux_.MsgBox("text", set, QString()), answer);
}

// Esc in the Print dialog is its Cancel: nothing is printed.
void TestLinuxPlatform::printDialogEscape()
{
    bool sent = false;
    QTimer poll;
    // ShowPrinter blocks in the dialog's own loop, so a repeating timer has to find the dialog and
    // press the key from inside it.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || sent)
            return;
        // Set before the key goes out, so that later ticks leave the dialog alone.
        sent = true;
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_Escape);
        if (box->isVisible())
            box->done(QDialog::Accepted); // not closed by Esc: the test fails
    });
    poll.start(10);
    QVERIFY(!linux_.ShowPrinter());
    // Without this the test would also pass if ShowPrinter answered false and no dialog ever
    // appeared.
    QVERIFY(sent);
}

void TestLinuxPlatform::unknownExitCodeIsRefused()
{
    // Codes other than reboot and restart never reach the bus.
    QCOMPARE(linux_.ExitWindows(0x44, 0), uint16_t(0));
}

void TestLinuxPlatform::inputBox_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("typed"); // null: the preset is left as it is
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("answer");
    QTest::newRow("preset taken") << "PIF Path" << QString() << true << "C:\\windows\\pifedit.exe";
    QTest::newRow("typed") << "PIF Path"
                           << "/opt/pif editor/run" << true << "/opt/pif editor/run";
    // An empty text, unlike a null one, means that the preset is deleted and the box accepted. The
    // answer is then empty, just as when the box is cancelled.
    QTest::newRow("emptied") << ""
                             << "" << true << "";
    QTest::newRow("cancelled") << "PIF Path"
                               << "/usr/bin/x" << false << "";
}

void TestLinuxPlatform::inputBox()
{
    QFETCH(QString, title);
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, answer);
    QString shownTitle, shownPrompt, shownPreset;
    Qt::TextFormat format = Qt::AutoText;
    // A std::function, so that the lambda can schedule itself again while the box is not up yet.
    // It refers to this function's locals, which stay alive because InputBox returns only after
    // the box is answered.
    std::function<void()> respond = [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, qApp, respond);
            return;
        }
        shownTitle = box->windowTitle();
        shownPrompt = box->labelText();
        shownPreset = box->textValue();
        if (auto *label = box->findChild<QLabel *>())
            format = label->textFormat();
        auto *edit = box->findChild<QLineEdit *>();
        QVERIFY(edit);
        if (!typed.isNull()) {
            // Selecting the preset makes the first key typed replace it. With nothing to type, the
            // Delete key below removes the selection instead.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Delete);
        }
        QTest::keyClick(edit, accept ? Qt::Key_Return : Qt::Key_Escape);
    };
    QTimer::singleShot(0, qApp, respond);
    const QString got = linux_.InputBox("PIF Editor not found.\r\n<i>Enter</i> the path.", title,
                                        "C:\\windows\\pifedit.exe");
    QCOMPARE(got, answer);
    QCOMPARE(shownTitle, title.isEmpty() ? QStringLiteral("KESTROVA") : title);
    QCOMPARE(shownPrompt, QStringLiteral("PIF Editor not found.\n<i>Enter</i> the path."));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownPreset, QStringLiteral("C:\\windows\\pifedit.exe"));
}

void TestLinuxPlatform::clipboardText()
{
    linux_.ClipboardSetText(QStringLiteral("/home/ann/batch/TEST.BAT"));
    QVERIFY(linux_.ClipboardHasText());
    QCOMPARE(linux_.ClipboardGetText(), QStringLiteral("/home/ann/batch/TEST.BAT"));
    // The same clipboard other programs read.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/home/ann/batch/TEST.BAT"));
    linux_.ClipboardClear();
    QVERIFY(!linux_.ClipboardHasText());
    QCOMPARE(linux_.ClipboardGetText(), QString());
}

void TestLinuxPlatform::hourglassPointer()
{
    QVERIFY(!QApplication::overrideCursor());
    linux_.SetMousePointer(POINTER_HOURGLASS);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    linux_.SetMousePointer(POINTER_HOURGLASS); // a state, not a stack: one reset undoes both
    linux_.SetMousePointer(POINTER_DEFAULT);
    QVERIFY(!QApplication::overrideCursor());
    // A reset with no hourglass showing must change nothing.
    linux_.SetMousePointer(POINTER_DEFAULT);
    QVERIFY(!QApplication::overrideCursor());
}

namespace {
// Hiding a window sends no close event, while close() does. Each one is counted and refused, so a
// window that was closed rather than hidden shows up in the count.
struct CountsCloses : QWidget {
    int closes = 0;
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->ignore();
    }
};
} // namespace

// EndProgram is called from inside a nested event loop. It must end that loop and the main one
// with exit code 0, and leave both windows hidden without asking them to close.
void TestLinuxPlatform::endProgramHidesWindowsWithoutClosing()
{
    CountsCloses main, other;
    main.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    bool nestedLoopLeft = false;
    QTimer::singleShot(0, qApp, [&] {
        // A modal loop is running, as while the About window is open.
        QEventLoop modal;
        // Queued before modal.exec() so that it runs inside the nested loop. The outer timer in
        // turn fires only once the main loop below has started.
        QTimer::singleShot(0, qApp, [&] { linux_.EndProgram(); });
        modal.exec();
        nestedLoopLeft = true;
    });
    QTimer guard;
    guard.setSingleShot(true);
    // If EndProgram fails to end the loops, this stops them after 10 seconds, and the code 99
    // fails the comparison with 0 instead of letting the test hang.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(nestedLoopLeft);
    QVERIFY(!main.isVisible() && !other.isVisible());
    QCOMPARE(main.closes + other.closes, 0);
}

QTEST_MAIN(TestLinuxPlatform)
#include "test_linux_platform.moc"
