// SPDX-License-Identifier: GPL-3.0-or-later
// The PIF editor command: its two attempts and one prompt on the scripted platform, then the real
// program start with the answers a user may type.

#include "expected_report.h"
#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "platform/errors.h"
#include "platform/linux/linux_platform.h"
#include "reset_globals.h"
#include "temp_files.h"
#include "settings_record.h"
#include "installation.h"

#include <QtTest>

using namespace platform;

namespace {

// Drives the main window's PIF command and checks which programs were started, what was prompted
// and reported, and what ended up on the clipboard. An Installation lays out the directories and
// settings, then builds the form over a fake platform that records calls and plays back scripted
// errors and answers. The launch tests stay within that script, while realStart switches the same
// fake over to LinuxPlatform and watches the disk for traces of what ran. The expected flow is a
// start in the Windows directory, a prompt if that file is not found, and one start of the answer.
const QString prompt = QStringLiteral("PIF Editor not found.  Enter the path to the PIF Editor.");
const QString preset = QStringLiteral("C:\\windows\\pifedit.exe");
// Placed on the clipboard beforehand, so a test can tell a clipboard left alone from one that was
// written.
const QString untouched = QStringLiteral("what was there before");

// The scripted platform, whose program start can be the real one.
struct Platform : FakePlatform {
    // Empty unless a test fills it. While it is empty, starts go to the scripted fake with its
    // queued errors.
    std::optional<LinuxPlatform> real;
    qint64 StartProgram(const QString &name, int windowMode) override
    {
        if (!real)
            return FakePlatform::StartProgram(name, windowMode);
        // The fake's own StartProgram is bypassed on this path, so the call has to be recorded
        // here for started() to see it.
        programsStarted.append({name, windowMode, pointerCodes});
        return real->StartProgram(name, windowMode);
    }
};

// A Windows directory and a batch directory holding A.BAT and B.BAT, and the main window over them.
struct Installation : BasicInstallation<Platform> {
    // Held by pointer so that it can be built at the end of the constructor, after the files it
    // works on are in place.
    std::unique_ptr<formBatch> form;

    explicit Installation(bool storesBatchDir = true)
    {
        fake.clipboard = untouched;
        if (storesBatchDir)
            storeBatchDir();
        else
            writeFile(ini, "");
        // Both directories get the same two names, so index 0 is A.BAT and index 1 is B.BAT
        // whichever of them the list shows.
        for (const QString &dir : {batchDir, winDir}) {
            writeFile(dir + "/A.BAT", "@echo off\r\n");
            writeFile(dir + "/B.BAT", "@echo off\r\n");
        }
        form = std::make_unique<formBatch>();
        // Keeps the form's timer from firing in the middle of a test, above all while realStart
        // waits in the event loop.
        form->Timer1->stop();
    }

    QStringList started() const
    {
        // A start in any mode but WINDOW_NORMAL_FOCUS gets a suffix, so comparing the names checks
        // the window mode as well.
        QStringList names;
        for (const auto &call : fake.programsStarted)
            names << call.name
                         + (call.windowMode == WINDOW_NORMAL_FOCUS ? "" : " <in another mode>");
        return names;
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &box : fake.msgBoxes)
            texts << box.text;
        return texts;
    }
};

} // namespace

class TestPifEditor : public QObject {
    Q_OBJECT

private slots:
    void launch_data();
    void launch();
    void menuEntryDoesTheSame();
    void everyLaunchTriesTheWindowsDirectoryFirst();
    void noStoredDirectoryNamesTheListedFolder();
    void realStart_data();
    void realStart();
};

void TestPifEditor::launch_data()
{
    QTest::addColumn<int>("highlight");
    // The fake uses up one entry for each start: {ERR_FILE_NOT_FOUND, 0} makes the first fail and
    // the second succeed.
    QTest::addColumn<QList<int>>("startErrors"); // one a start, 0: it starts
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("started"); // "<win>" stands for the Windows directory
    QTest::addColumn<bool>("prompted");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("clipboardSet");

    const QString inWin = QStringLiteral("<win>pifedit.exe");
    QTest::newRow("editor in the Windows directory")
        << 1 << QList<int>{0} << QStringList{} << QStringList{inWin} << false << QStringList{}
        << true;
    // Without a highlighted file nothing is started and no path is asked for; the user just gets
    // the message.
    QTest::newRow("no entry highlighted")
        << -1 << QList<int>{} << QStringList{} << QStringList{} << false
        << QStringList{"Select a batch file first."} << false;
    QTest::newRow("missing, then found where the user says")
        << 0 << QList<int>{ERR_FILE_NOT_FOUND, 0} << QStringList{"/opt/pif/editor"}
        << QStringList{inWin, "/opt/pif/editor"} << true << QStringList{} << true;
    QTest::newRow("missing, and the answer too")
        << 0 << QList<int>{ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND} << QStringList{"/opt/nothing"}
        << QStringList{inWin, "/opt/nothing"} << true
        << QStringList{expectedReport(ERR_FILE_NOT_FOUND)} << false;
    // A cancelled prompt yields an empty string, which is still passed to a second start. Its
    // failure is what gets reported, so the user sees one message.
    QTest::newRow("missing, prompt cancelled")
        << 0 << QList<int>{ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND} << QStringList{""}
        << QStringList{inWin, ""} << true << QStringList{expectedReport(ERR_FILE_NOT_FOUND)}
        << false;
    QTest::newRow("missing, answer in a missing folder")
        << 0 << QList<int>{ERR_FILE_NOT_FOUND, ERR_PATH_NOT_FOUND} << QStringList{"/no/such/editor"}
        << QStringList{inWin, "/no/such/editor"} << true
        << QStringList{expectedReport(ERR_PATH_NOT_FOUND)} << false;
    QTest::newRow("missing, answer may not be run")
        << 0 << QList<int>{ERR_FILE_NOT_FOUND, ERR_PERMISSION_DENIED} << QStringList{"/etc/passwd"}
        << QStringList{inWin, "/etc/passwd"} << true
        << QStringList{expectedReport(ERR_PERMISSION_DENIED)} << false;
    // Only a missing file leads to the prompt. Here the first start fails for another reason, and
    // the command ends without a prompt, a message or a change to the clipboard.
    QTest::newRow("present but cannot start: quiet, no prompt")
        << 0 << QList<int>{ERR_PERMISSION_DENIED} << QStringList{} << QStringList{inWin} << false
        << QStringList{} << false;
}

void TestPifEditor::launch()
{
    QFETCH(int, highlight);
    QFETCH(QList<int>, startErrors);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, started);
    QFETCH(bool, prompted);
    QFETCH(QStringList, messages);
    QFETCH(bool, clipboardSet);
    Installation inst;
    inst.fake.startProgramErrors = startErrors;
    inst.fake.inputBoxAnswers = answers;
    inst.form->fileBatch->setListIndex(highlight);

    inst.form->cmdPIF->click();

    // The table is filled before the Installation exists, so the directory can be put in only
    // here. WinDir already ends in a separator, hence no slash in the placeholder text.
    started.replaceInStrings("<win>", WinDir);
    QCOMPARE(inst.started(), started);
    QCOMPARE(inst.fake.inputBoxes.size(), prompted ? 1 : 0);
    // Guards the index below: without a prompt the list of input boxes is empty.
    if (prompted) {
        QCOMPARE(inst.fake.inputBoxes[0].prompt, prompt);
        QCOMPARE(inst.fake.inputBoxes[0].title, QStringLiteral("PIF Path"));
        QCOMPARE(inst.fake.inputBoxes[0].defaultAnswer, preset);
    }
    QCOMPARE(inst.messages(), messages);
    for (const auto &box : inst.fake.msgBoxes) {
        QCOMPARE(box.buttons, int(MB_OK));
        QVERIFY(box.title.isEmpty()); // the program's title
    }
    // For highlight -1 this gives A.BAT, but the value is not used then because that row expects
    // the clipboard to be untouched.
    const QString path = inst.batchDir + "/" + (highlight == 1 ? "B.BAT" : "A.BAT");
    QCOMPARE(inst.fake.clipboard, std::optional<QString>(clipboardSet ? path : untouched));
}

void TestPifEditor::menuEntryDoesTheSame()
{
    Installation inst;
    inst.form->fileBatch->setListIndex(0);
    inst.form->mnuPIF->trigger();
    QCOMPARE(inst.started(), QStringList{WinDir + "pifedit.exe"});
    QCOMPARE(inst.fake.clipboard, std::optional<QString>(inst.batchDir + "/A.BAT"));
}

void TestPifEditor::everyLaunchTriesTheWindowsDirectoryFirst()
{
    Installation inst;
    inst.form->fileBatch->setListIndex(1);
    // Two clicks use up two entries each: the Windows directory misses, the answer starts. The
    // first answer is not remembered, so the second click begins with the Windows directory again
    // and prompts again.
    inst.fake.startProgramErrors = {ERR_FILE_NOT_FOUND, 0, ERR_FILE_NOT_FOUND, 0};
    inst.fake.inputBoxAnswers = {"/opt/first", "/opt/second"};
    inst.form->cmdPIF->click();
    inst.form->cmdPIF->click();
    QCOMPARE(inst.started(), (QStringList{WinDir + "pifedit.exe", "/opt/first",
                                          WinDir + "pifedit.exe", "/opt/second"}));
    QCOMPARE(inst.fake.inputBoxes.size(), 2);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
}

void TestPifEditor::noStoredDirectoryNamesTheListedFolder()
{
    // With no directory stored, the list shows the Windows directory: the path is the file there.
    Installation inst(false);
    // Confirms the starting condition; with a stored directory the clipboard check below would
    // test a different path.
    QVERIFY(BatchPath.isEmpty());
    inst.form->fileBatch->setListIndex(1);
    QCOMPARE(inst.form->fileBatch->fileName(), QStringLiteral("B.BAT"));
    inst.form->cmdPIF->click();
    QCOMPARE(inst.fake.clipboard, std::optional<QString>(WinDir + "B.BAT"));
}

void TestPifEditor::realStart_data()
{
    QTest::addColumn<bool>("inWindowsDir"); // a pifedit.exe lies in the Windows directory
    QTest::addColumn<QString>("answer");    // "<root>" stands for the temporary tree
    QTest::addColumn<int>("error");         // 0: the answer starts
    QTest::newRow("pifedit.exe in the Windows directory") << true << QString() << 0;
    QTest::newRow("path to an editor") << false << "<root>/tools/editor" << 0;
    QTest::newRow("path with spaces is one name") << false << "<root>/my tools/pif editor" << 0;
    // A bare name is resolved against the current directory, which is the batch directory, where
    // the test puts an executable of that name.
    QTest::newRow("name beside the batch files") << false << "editor" << 0;
    QTest::newRow("empty answer") << false << "" << int(ERR_FILE_NOT_FOUND);
    // The backslashes are ordinary characters in a Linux file name. The preset is therefore one
    // bare name that does not exist, which gives file not found and not path not found.
    QTest::newRow("the Windows preset") << false << preset << int(ERR_FILE_NOT_FOUND);
    QTest::newRow("a folder") << false << "<root>/tools" << int(ERR_PATH_FILE_ACCESS);
    QTest::newRow("not executable")
        << false << "<root>/tools/notes.txt" << int(ERR_PERMISSION_DENIED);
    // The file is executable but has no #! line. A shell would fall back to running it as a script
    // and create the pwned file, so the test expects an error and no such file.
    QTest::newRow("no interpreter line")
        << false << "<root>/tools/bare" << int(ERR_PATH_FILE_ACCESS);
    // Taken as one name, each of these is a file in a folder that does not exist.
    QTest::newRow("program with arguments")
        << false << "/usr/bin/touch <root>/pwned" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("command list") << false << "<root>/tools/editor; touch <root>/pwned"
                                  << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("command substitution")
        << false << "$(touch <root>/pwned)" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("backquotes") << false << "`touch <root>/pwned`" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("pipe") << false << "<root>/tools/editor | touch <root>/pwned"
                          << int(ERR_PATH_NOT_FOUND);
    // With no slash in it, the whole text is one name in the current directory, so the file is
    // what is missing and not its folder.
    QTest::newRow("metacharacters in a bare name")
        << false << "editor && touch pwned" << int(ERR_FILE_NOT_FOUND);
    QTest::newRow("missing folder") << false << "<root>/nowhere/editor" << int(ERR_PATH_NOT_FOUND);
}

void TestPifEditor::realStart()
{
    QFETCH(bool, inWindowsDir);
    QFETCH(QString, answer);
    QFETCH(int, error);
    Installation inst;
    // From here on, starts are real processes, while the prompts, messages and clipboard remain
    // scripted.
    inst.fake.real.emplace(QStringLiteral("KESTROVA"));
    const QString root = inst.root.path();
    const QString marker = root + "/started";
    // An editor that writes down how it was started: its arguments and its working directory.
    const QByteArray editor =
        "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(marker) + ".tmp'\npwd >> '"
        + QFile::encodeName(marker) + ".tmp'\nmv '" + QFile::encodeName(marker) + ".tmp' '"
        + QFile::encodeName(marker) + "'\n";
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QDir().mkpath(root + "/tools");
    QDir().mkpath(root + "/my tools");
    writeFile(root + "/tools/editor", editor, exec);
    writeFile(root + "/my tools/pif editor", editor, exec);
    writeFile(inst.batchDir + "/editor", editor, exec);
    // The same script as the editors but without the execute bit, so permission is the one thing
    // that makes it fail.
    writeFile(root + "/tools/notes.txt", editor, QFile::ReadOwner | QFile::WriteOwner);
    writeFile(root + "/tools/bare", "touch '" + QFile::encodeName(root) + "/pwned'\n", exec);
    if (inWindowsDir)
        writeFile(inst.winDir + "/pifedit.exe", editor, exec);
    inst.fake.inputBoxAnswers = {answer.replace("<root>", root)};
    inst.form->fileBatch->setListIndex(0);

    inst.form->cmdPIF->click();

    // In the Windows directory row the editor is found at once, so the queued answer is never
    // asked for.
    QCOMPARE(inst.fake.inputBoxes.size(), inWindowsDir ? 0 : 1);
    if (error == 0) {
        QVERIFY(inst.messages().isEmpty());
        // The program runs on its own after the click returns, so its marker has to be waited for.
        // The script writes to a .tmp file and renames it last, so once the marker exists its text
        // is complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
        // The script prints its argument count and a bar, then its working directory on the same
        // line. No arguments gives 0| followed by the path.
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // No arguments; started in the current directory, the batch directory.
        QCOMPARE(QString::fromLocal8Bit(started.readAll()).trimmed(), "0|" + inst.batchDir);
        QCOMPARE(inst.fake.clipboard, std::optional<QString>(inst.batchDir + "/A.BAT"));
    } else {
        QCOMPARE(inst.messages(), QStringList{expectedReport(error)});
        QCOMPARE(inst.fake.clipboard, std::optional<QString>(untouched));
        // Nothing ran, neither the editor nor anything a shell would have made of the answer.
        QTest::qWait(300);
        // These checks come after a short wait because a process started by mistake would need
        // time to leave a trace.
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!QFile::exists(root + "/pwned"));
        // One answer touches a relative name, which would land in the batch directory, the current
        // directory at that time.
        QVERIFY(!QFile::exists(inst.batchDir + "/pwned"));
    }
}

// Provides main with the application object the form needs; the moc output for the test class is
// included right after it.
QTEST_MAIN(TestPifEditor)
#include "test_pif_editor.moc"
