// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's recovery copy, through the editor as a user drives it: kept within two seconds of
// a change and at once when the session ends, gone once nothing is left to recover, offered at the
// next opening of the file and put back as unsaved text.

#include "editor/recovery_copy.h"
#include "editor_installation.h"
#include "platform/controls/text_box_long_lines.h"
#include "platform/files/path_codec.h"
#include "platform/files/recovery_store.h"

#include <QElapsedTimer>
#include <QProcess>

#include <csignal>
#include <sys/stat.h>
#include <utime.h>

using platform::recovery::Copy;
using platform::recovery::Store;

namespace {

const QByteArray original = "REM Notes\r\necho one\r\n";

enum class Change {
    Body,
    Description,
    Both
};
enum class Ending {
    Save,
    CloseSaying,
    CloseNo,
    CloseCancel,
    UndoneToTheFile
};

struct Installed : EditorInstallation {
    Installed() { fake.recoveryPath = root.filePath("state/kestrova"); }
    Store store() const { return Store(fake.recoveryPath); }
};

void typeAtEnd(formEditor *e, const QString &text)
{
    e->txtEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(e->txtEdit, text);
}

void typeDescription(formEditor *e, const QString &text)
{
    e->txtDescription->selectAll();
    QTest::keyClicks(e->txtDescription, text);
}

void change(formEditor *e, Change what)
{
    if (what != Change::Description)
        typeAtEnd(e, "echo two");
    if (what != Change::Body)
        typeDescription(e, "Two notes");
}

// Sets the file's time of last change to secondsFromNow.
void setModified(const QString &path, qint64 secondsFromNow)
{
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() + secondsFromNow);
    const utimbuf times{when, when};
    QVERIFY(::utime(QFile::encodeName(path).constData(), &times) == 0);
}

QString question(const QString &name, const QDateTime &written)
{
    return QStringLiteral("%1 has unsaved text from a session that ended on %2. Recover it?")
        .arg(name, written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Ending)

class TestRecoveryCopy : public QObject {
    Q_OBJECT

private slots:
    void keptWithinTwoSecondsOfAChange_data();
    void keptWithinTwoSecondsOfAChange();
    void keptWhileTypingGoesOn();
    void goneWhenNothingIsLeftToRecover_data();
    void goneWhenNothingIsLeftToRecover();
    void offeredAtTheNextOpening_data();
    void offeredAtTheNextOpening();
    void longLineKeptAndPutBackWhole();
    void notOfferedWhenTheFileWasSavedSince();
    void newFileOfferedAtTheNextMake();
    void endOfTheSessionKeepsItAtOnce();
    void logoutAsksOrKeeps_data();
    void logoutAsksOrKeeps();
    void signalsKeepItBeforeTheEnd_data();
    void signalsKeepItBeforeTheEnd();
    void noPlaceForCopiesChangesNothingElse();
    void secondSignalEndsAtOnce();
};

void TestRecoveryCopy::keptWithinTwoSecondsOfAChange_data()
{
    QTest::addColumn<Change>("what");
    QTest::addColumn<bool>("viewMode");

    QTest::newRow("body") << Change::Body << false;
    QTest::newRow("description") << Change::Description << false;
    QTest::newRow("both, in view mode") << Change::Both << true;
}

void TestRecoveryCopy::keptWithinTwoSecondsOfAChange()
{
    QFETCH(Change, what);
    QFETCH(bool, viewMode);
    Installed inst;
    formEditor *e = inst.edit("NOTES.BAT", original, viewMode);
    QVERIFY(e);
    const QString file = inst.path("NOTES.BAT");
    QVERIFY(!inst.store().read(file));
    QVERIFY(inst.fake.shutdownHolds.isEmpty());

    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    change(e, what);
    QElapsedTimer sinceChange;
    sinceChange.start();
    QCOMPARE(inst.fake.shutdownHolds, QList<bool>{true});
    QTRY_VERIFY_WITH_TIMEOUT(inst.store().read(file), 2000);
    QVERIFY2(sinceChange.elapsed() <= 2000, qPrintable(QString::number(sinceChange.elapsed())));

    const Copy copy = *inst.store().read(file);
    QCOMPARE(copy.file, file);
    QCOMPARE(copy.body, e->txtEdit->text().toUtf8());
    QCOMPARE(copy.body, what == Change::Description ? original : original + "echo two");
    QCOMPARE(copy.description, e->txtDescription->text());
    QVERIFY(copy.written >= before && copy.written <= QDateTime::currentDateTimeUtc());
    // The file itself is untouched, and nothing lands in the batch directory.
    QCOMPARE(readFile(file), original);
    QCOMPARE(QDir(inst.batchDir).entryList(QDir::Files | QDir::Hidden), QStringList{"NOTES.BAT"});
}

void TestRecoveryCopy::keptWhileTypingGoesOn()
{
    Installed inst;
    formEditor *e = inst.edit("NOTES.BAT", original);
    // A key every 150 ms for three seconds: a copy may not wait for the typing to stop.
    QElapsedTimer typing;
    typing.start();
    qint64 firstCopyAt = -1;
    while (typing.elapsed() < 3000) {
        typeAtEnd(e, "x");
        QTest::qWait(150);
        if (firstCopyAt < 0 && inst.store().read(inst.path("NOTES.BAT")))
            firstCopyAt = typing.elapsed();
    }
    QVERIFY2(firstCopyAt >= 0 && firstCopyAt <= 2000, qPrintable(QString::number(firstCopyAt)));
    // And the last keys reach it within two seconds of the last one.
    QTRY_COMPARE_WITH_TIMEOUT(inst.store().read(inst.path("NOTES.BAT"))->body,
                              e->txtEdit->text().toUtf8(), 2000);
}

void TestRecoveryCopy::goneWhenNothingIsLeftToRecover_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("gone");

    QTest::newRow("Save") << Ending::Save << true;
    QTest::newRow("Close, saving") << Ending::CloseSaying << true;
    QTest::newRow("Close, not saving") << Ending::CloseNo << true;
    QTest::newRow("Close cancelled: kept") << Ending::CloseCancel << false;
    QTest::newRow("undone back to the file") << Ending::UndoneToTheFile << true;
}

void TestRecoveryCopy::goneWhenNothingIsLeftToRecover()
{
    QFETCH(Ending, ending);
    QFETCH(bool, gone);
    Installed inst;
    formEditor *e = inst.edit("NOTES.BAT", original);
    const QString file = inst.path("NOTES.BAT");
    typeAtEnd(e, "echo two");
    QTRY_VERIFY_WITH_TIMEOUT(inst.store().read(file), 2000);

    switch (ending) {
    case Ending::Save:
        e->cmdSave->click();
        break;
    case Ending::CloseSaying:
        inst.fake.msgBoxAnswers = {platform::IDYES};
        e->cmdExit->click();
        break;
    case Ending::CloseNo:
        inst.fake.msgBoxAnswers = {platform::IDNO};
        e->cmdExit->click();
        break;
    case Ending::CloseCancel:
        inst.fake.msgBoxAnswers = {platform::IDCANCEL};
        e->cmdExit->click();
        break;
    case Ending::UndoneToTheFile:
        for (int i = 0; i < 8 && e->txtEdit->isModified(); ++i)
            e->txtEdit->SendScintilla(QsciScintillaBase::SCI_UNDO);
        QVERIFY(!e->hasUnsavedChanges());
        break;
    }
    QCOMPARE(!inst.store().read(file), gone);
    QCOMPARE(inst.fake.shutdownHolds.last(), !gone);
    // Nothing written later brings it back.
    QTest::qWait(RecoveryCopy::delayMs + 300);
    QCOMPARE(!inst.store().read(file), gone);
}

void TestRecoveryCopy::offeredAtTheNextOpening_data()
{
    QTest::addColumn<bool>("viewMode");
    QTest::addColumn<int>("answer");

    QTest::newRow("Edit, recovered") << false << int(platform::IDYES);
    QTest::newRow("View, recovered") << true << int(platform::IDYES);
    QTest::newRow("Edit, declined") << false << int(platform::IDNO);
}

void TestRecoveryCopy::offeredAtTheNextOpening()
{
    QFETCH(bool, viewMode);
    QFETCH(int, answer);
    Installed inst;
    const QString file = inst.path("NOTES.BAT");
    writeFile(file, original);
    setModified(file, -60);
    // Characters the code page has no byte for are kept too: the copy holds what the box held.
    const QByteArray recovered = "REM Notes\r\necho one\nrem \xe2\x98\x83 two\r\n";
    const Copy copy{file, QDateTime::currentDateTimeUtc().addSecs(-30), recovered, "Two notes"};
    inst.store().write(copy);

    inst.fake.msgBoxAnswers = {answer};
    formEditor *e = inst.open("NOTES.BAT", viewMode);
    QVERIFY(e);
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
    QCOMPARE(inst.fake.msgBoxes[0].text, question(platform::displayPath(file), copy.written));
    QCOMPARE(inst.fake.msgBoxes[0].buttons, int(platform::MB_YESNO));

    if (answer == platform::IDNO) {
        QCOMPARE(e->txtEdit->text().toUtf8(), original);
        QVERIFY(!e->hasUnsavedChanges());
        QVERIFY(!inst.store().read(file));
        return;
    }
    QCOMPARE(RecoveryCopy::bodyBytes(*e->txtEdit), recovered);
    QCOMPARE(e->txtDescription->text(), QStringLiteral("Two notes"));
    QVERIFY(e->hasUnsavedChanges());
    QCOMPARE(readFile(file), original);
    // Undo shows the file as it is on disk.
    e->txtEdit->SendScintilla(QsciScintillaBase::SCI_UNDO);
    QCOMPARE(RecoveryCopy::bodyBytes(*e->txtEdit), original);
    e->txtEdit->SendScintilla(QsciScintillaBase::SCI_REDO);
    QCOMPARE(RecoveryCopy::bodyBytes(*e->txtEdit), recovered);

    // Unsaved: Close asks, and Cancel keeps the editor, its text and the copy.
    inst.fake.msgBoxAnswers = {platform::IDCANCEL};
    e->cmdExit->click();
    QCOMPARE(inst.fake.msgBoxes.last().text,
             QStringLiteral("Save changes to %1?").arg(platform::displayPath(file)));
    QVERIFY(forms::formEditor == e);
    QVERIFY(inst.store().read(file));
}

// A line the box shows in pieces: the copy holds it whole, and it comes back whole (in pieces
// again), one step to undo from the file.
void TestRecoveryCopy::longLineKeptAndPutBackWhole()
{
    const QByteArray line = "REM Notes\r\necho " + QByteArray(20000, 'x') + "\r\n";
    {
        Installed inst;
        formEditor *e = inst.edit("NOTES.BAT", line);
        QVERIFY(e);
        typeAtEnd(e, "echo two");
        const QString file = inst.path("NOTES.BAT");
        QTRY_VERIFY_WITH_TIMEOUT(inst.store().read(file), 2000);
        QCOMPARE(inst.store().read(file)->body, line + "echo two");
    }
    Installed inst;
    const QString file = inst.path("NOTES.BAT");
    writeFile(file, line);
    setModified(file, -60);
    const QByteArray recovered =
        "REM Notes\r\necho " + QByteArray(15000, 'x') + "yy" + QByteArray(15000, 'x') + "\r\n";
    inst.store().write({file, QDateTime::currentDateTimeUtc().addSecs(-30), recovered, "Notes"});
    inst.fake.msgBoxAnswers = {platform::IDYES};
    formEditor *e = inst.open("NOTES.BAT", false);
    QVERIFY(e);
    QCOMPARE(e->txtEdit->text().toUtf8(), recovered);
    const auto send = [e](unsigned int message, unsigned long w = 0) {
        return e->txtEdit->SendScintilla(message, w);
    };
    for (long l = 0; l < send(QsciScintillaBase::SCI_GETLINECOUNT); ++l)
        QVERIFY(send(QsciScintillaBase::SCI_LINELENGTH, static_cast<unsigned long>(l))
                <= platform::longLinePiece + 3);
    send(QsciScintillaBase::SCI_UNDO);
    QCOMPARE(e->txtEdit->text().toUtf8(), line);
}

void TestRecoveryCopy::notOfferedWhenTheFileWasSavedSince()
{
    Installed inst;
    const QString file = inst.path("NOTES.BAT");
    writeFile(file, original);
    inst.store().write({file, QDateTime::currentDateTimeUtc().addSecs(-60), "echo old\r\n", " "});
    setModified(file, -10);

    formEditor *e = inst.open("NOTES.BAT");
    QVERIFY(e);
    QCOMPARE(inst.fake.msgBoxes.size(), 0);
    QCOMPARE(e->txtEdit->text().toUtf8(), original);
    QVERIFY(!e->hasUnsavedChanges());
    QVERIFY(!inst.store().read(file));
}

void TestRecoveryCopy::newFileOfferedAtTheNextMake()
{
    Installed inst;
    QTimer::singleShot(0, [&] {
        formEditor *e = forms::formEditor;
        QTest::keyClicks(e->txtEdit, "echo new");
        QTRY_VERIFY_WITH_TIMEOUT(inst.store().read(QString()), 2000);
        // Ended without a close, as a crash ends it.
        delete e;
    });
    inst.main->cmdMakeBatch->click();
    const std::optional<Copy> kept = inst.store().read(QString());
    QVERIFY(kept);
    QVERIFY(kept->body.contains("echo new"));

    inst.fake.msgBoxAnswers = {platform::IDYES};
    inst.fake.saveAsAnswers = {inst.path("NEW.BAT")};
    inst.inNewMode([&](formEditor *e) {
        QCOMPARE(inst.fake.msgBoxes.size(), 1);
        QCOMPARE(inst.fake.msgBoxes[0].text, question("The new batch file", kept->written));
        QCOMPARE(e->txtEdit->text().toUtf8(), kept->body);
        QVERIFY(e->hasUnsavedChanges());
        // Saved under a name: neither the new file's copy nor one under the name is left.
        e->cmdSave->click();
        QCOMPARE(readFile(inst.path("NEW.BAT")), "REM  \r\n" + kept->body + "\r\n");
        QVERIFY(!inst.store().read(QString()));
        QVERIFY(!inst.store().read(inst.path("NEW.BAT")));
    });
}

void TestRecoveryCopy::endOfTheSessionKeepsItAtOnce()
{
    Installed inst;
    formEditor *e = inst.edit("NOTES.BAT", original);
    QVERIFY(inst.fake.sessionEndHandler);
    // Nothing unsaved: nothing to keep.
    inst.fake.sessionEndHandler();
    QVERIFY(!inst.store().read(inst.path("NOTES.BAT")));

    typeAtEnd(e, "echo two");
    inst.fake.sessionEndHandler();
    const std::optional<Copy> copy = inst.store().read(inst.path("NOTES.BAT"));
    QVERIFY(copy);
    QCOMPARE(copy->body, original + "echo two");

    // Once the editor has gone, the handler the platform holds keeps nothing and harms nothing.
    inst.discard(e);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!forms::formEditor);
    QCOMPARE(inst.fake.shutdownHolds.last(), false);
    inst.fake.sessionEndHandler();
    QVERIFY(!inst.store().read(inst.path("NOTES.BAT")));
}

void TestRecoveryCopy::logoutAsksOrKeeps_data()
{
    QTest::addColumn<bool>("mayAsk");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("sessionGoesOn"); // the logout may go on
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("copyKept");

    QTest::newRow("no interaction: kept as a copy") << false << 0 << true << false << true;
    QTest::newRow("asked, Yes: saved") << true << int(platform::IDYES) << true << true << false;
    QTest::newRow("asked, No: given up") << true << int(platform::IDNO) << true << false << false;
    QTest::newRow("asked, Cancel: the logout stops")
        << true << int(platform::IDCANCEL) << false << false << true;
}

void TestRecoveryCopy::logoutAsksOrKeeps()
{
    QFETCH(bool, mayAsk);
    QFETCH(int, answer);
    QFETCH(bool, sessionGoesOn);
    QFETCH(bool, saved);
    QFETCH(bool, copyKept);
    Installed inst;
    formEditor *e = inst.edit("NOTES.BAT", original);
    typeAtEnd(e, "echo two");
    // Just typed: only the question's answer decides whether a copy is there.
    if (answer)
        inst.fake.msgBoxAnswers = {answer};
    QCOMPARE(e->sessionEnding(mayAsk), sessionGoesOn);
    QStringList asked;
    for (const auto &box : inst.fake.msgBoxes)
        asked << box.text;
    QCOMPARE(asked, mayAsk ? QStringList{"Save changes to "
                                         + platform::displayPath(inst.path("NOTES.BAT")) + "?"}
                           : QStringList());
    QCOMPARE(readFile(inst.path("NOTES.BAT")), saved ? original + "echo two\r\n" : original);
    // Without a question the copy is there at once, not at the next write.
    if (!mayAsk)
        QCOMPARE(inst.store().read(inst.path("NOTES.BAT"))->body, original + "echo two");
    if (copyKept)
        QTRY_VERIFY_WITH_TIMEOUT(inst.store().read(inst.path("NOTES.BAT")), 2000);
    else
        QVERIFY(!inst.store().read(inst.path("NOTES.BAT")));
    // The signal that ends the logged-out program keeps no text the user has given up, nor holds
    // the shutdown for it; typed on, the text is kept again.
    inst.fake.sessionEndHandler();
    QCOMPARE(bool(inst.store().read(inst.path("NOTES.BAT"))), copyKept);
    QCOMPARE(inst.fake.shutdownHolds.last(), copyKept);
    if (answer == platform::IDNO) {
        typeAtEnd(e, "x");
        QCOMPARE(inst.fake.shutdownHolds.last(), true);
        inst.fake.sessionEndHandler();
        QVERIFY(inst.store().read(inst.path("NOTES.BAT")));
    }
}

void TestRecoveryCopy::signalsKeepItBeforeTheEnd_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("typed");

    for (const auto &[number, name] :
         {std::pair{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}}) {
        QTest::addRow("%s with unsaved text", name) << number << QStringLiteral("echo two");
        QTest::addRow("%s with nothing unsaved", name) << number << QString();
    }
}

void TestRecoveryCopy::signalsKeepItBeforeTheEnd()
{
    QFETCH(int, signalNumber);
    QFETCH(QString, typed);
    QTemporaryDir dir;
    const QString file = dir.filePath("NOTES.BAT");
    writeFile(file, original);
    const Store store(dir.filePath("state/kestrova"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", dir.filePath("state"));
    // The text typed would ask logind to hold a shutdown: on no bus at all, never the machine's.
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.filePath("no-system-bus"));
    child.setProcessEnvironment(environment);
    child.start(RECOVERY_SIGNAL_CHILD, {file, typed});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(100);
    QCOMPARE(child.readLine(), QByteArray("ready\n"));

    QElapsedTimer sinceTyped;
    sinceTyped.start();
    QVERIFY(child.processId() > 1);
    QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
    QVERIFY(child.waitForFinished(10000));
    // Ended by that very signal, as without the handling; and before a timed write could have come.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signalNumber);
    QVERIFY2(sinceTyped.elapsed() < RecoveryCopy::delayMs,
             qPrintable(QStringLiteral("ended %1 ms after typing: the copy may be the timer's")
                            .arg(sinceTyped.elapsed())));

    const std::optional<Copy> copy = store.read(file);
    if (typed.isEmpty()) {
        QVERIFY(!copy);
        return;
    }
    QVERIFY(copy);
    QCOMPARE(copy->body, original + typed.toUtf8());
    QCOMPARE(readFile(file), original);
}

void TestRecoveryCopy::noPlaceForCopiesChangesNothingElse()
{
    Installed inst;
    // A file where the folder would be made: no copy can be written, as on a full or broken disk.
    writeFile(inst.root.filePath("state"), "not a folder");
    formEditor *e = inst.edit("NOTES.BAT", original);
    typeAtEnd(e, "echo two");
    inst.fake.sessionEndHandler();
    QTest::qWait(RecoveryCopy::delayMs + 300);
    // Nothing to tell about a copy that could not be made; the editor works on, and Save saves.
    QCOMPARE(inst.fake.msgBoxes.size(), 0);
    e->cmdSave->click();
    QCOMPARE(readFile(inst.path("NOTES.BAT")), original + "echo two\r\n");
    QCOMPARE(inst.fake.shutdownHolds, (QList<bool>{true, false}));
}

// The window's thread held up: the first signal waits for it, the second does not.
void TestRecoveryCopy::secondSignalEndsAtOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("NOTES.BAT");
    writeFile(file, original);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", dir.filePath("state"));
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.filePath("no-system-bus"));
    child.setProcessEnvironment(environment);
    child.start(RECOVERY_SIGNAL_CHILD, {file, "echo two", "busy"});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(100);
    QCOMPARE(child.readLine(), QByteArray("ready\n"));
    QVERIFY(child.processId() > 1);

    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY(!child.waitForFinished(500));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), SIGTERM);
    QVERIFY2(sinceSecond.elapsed() < 5000, qPrintable(QString::number(sinceSecond.elapsed())));
}

QTEST_MAIN(TestRecoveryCopy)
#include "test_recovery_copy.moc"
