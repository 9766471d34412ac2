// SPDX-License-Identifier: GPL-3.0-or-later
// Reboot and restart from the main window, the resource meter, and the minimised window's caption
// and stays-on-top layer, against the scripted platform.

#include "editor/formedit.h"
#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "pixels.h"
#include "reset_globals.h"
#include "installation.h"
#include "temp_files.h"

#include <QtTest>

using namespace platform;

namespace {

// A main window over an empty Windows directory, with no settings file.
struct MainWindow : BasicInstallation<> {
    std::unique_ptr<formBatch> form;

    MainWindow()
    {
        form = std::make_unique<formBatch>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        fake.windowPosCalls.clear();
    }
};

} // namespace

class TestSystemCommands : public QObject {
    Q_OBJECT

private slots:
    void rebootAsksThenReboots_data();
    void rebootAsksThenReboots();
    void restartAsksNothing();
    void unsavedTextAskedAboutFirst_data();
    void unsavedTextAskedAboutFirst();
    void meterShowsPercentEverySecond();
    void captionFollowsStateAtTicks();
    void steadyFigureTouchesNothing_data();
    void steadyFigureTouchesNothing();
    void tickPaintsTheMeterAlone();
    void layerFollowsStateAtOnce_data();
    void layerFollowsStateAtOnce();
};

void TestSystemCommands::rebootAsksThenReboots_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<uint16_t>("systemAnswer");
    QTest::addColumn<bool>("reboots");
    QTest::newRow("OK, the system reboots") << int(IDOK) << uint16_t(1) << true;
    // "reboots" tells whether the system is asked, not whether it obeys. A refusal therefore still
    // counts as one call.
    QTest::newRow("OK, the system refuses") << int(IDOK) << uint16_t(0) << true;
    QTest::newRow("Cancel") << int(IDCANCEL) << uint16_t(1) << false;
}

void TestSystemCommands::rebootAsksThenReboots()
{
    QFETCH(int, answer);
    QFETCH(uint16_t, systemAnswer);
    QFETCH(bool, reboots);
    MainWindow w;
    // Both answers must be in place before the click, because click() runs the handler before it
    // returns.
    w.fake.msgBoxAnswers = {answer};
    w.fake.exitWindowsResult = systemAnswer;
    w.form->cmdReboot->click();
    QCOMPARE(w.fake.msgBoxes.size(), 1); // the question, and no word about a refusal
    QCOMPARE(w.fake.msgBoxes[0].text, QStringLiteral("REBOOT PC?"));
    QCOMPARE(w.fake.msgBoxes[0].buttons, int(MB_OKCANCEL));
    QCOMPARE(w.fake.exitWindowsCalls.size(), reboots ? 1 : 0);
    if (reboots)
        QCOMPARE(w.fake.exitWindowsCalls[0].exitCode, EW_REBOOTSYSTEM);
    // The scripted platform returns from the call even when it agrees, and the window must still
    // be there in each row.
    QVERIFY(w.form->isVisible());
}

void TestSystemCommands::restartAsksNothing()
{
    MainWindow w;
    w.fake.exitWindowsResult = 0; // refused: the program goes on
    w.form->cmdRestart->click();
    // Unlike the reboot button, this one goes straight to the system without a question.
    QVERIFY(w.fake.msgBoxes.isEmpty());
    QCOMPARE(w.fake.exitWindowsCalls.size(), 1);
    QCOMPARE(w.fake.exitWindowsCalls[0].exitCode, EW_RESTARTWINDOWS);
    QCOMPARE(w.fake.exitWindowsCalls[0].reserved, 0);
    QVERIFY(w.form->isVisible());
}

void TestSystemCommands::unsavedTextAskedAboutFirst_data()
{
    // The command, the answers given in turn, whether the system is asked, whether the text is
    // saved, and whether the system takes the request (0: it refuses).
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<uint16_t>("systemAnswer");
    QTest::newRow("Restart, Cancel")
        << "restart" << QList<int>{IDCANCEL} << false << false << uint16_t(1);
    QTest::newRow("Restart, No") << "restart" << QList<int>{IDNO} << true << false << uint16_t(1);
    QTest::newRow("Restart, Yes") << "restart" << QList<int>{IDYES} << true << true << uint16_t(1);
    QTest::newRow("Restart, No, refused")
        << "restart" << QList<int>{IDNO} << true << false << uint16_t(0);
    QTest::newRow("Reboot, Cancel at REBOOT PC?")
        << "reboot" << QList<int>{IDCANCEL} << false << false << uint16_t(1);
    QTest::newRow("Reboot, OK, Cancel")
        << "reboot" << QList<int>{IDOK, IDCANCEL} << false << false << uint16_t(1);
    QTest::newRow("Reboot, OK, No")
        << "reboot" << QList<int>{IDOK, IDNO} << true << false << uint16_t(1);
    QTest::newRow("Reboot, OK, Yes")
        << "reboot" << QList<int>{IDOK, IDYES} << true << true << uint16_t(1);
    QTest::newRow("Reboot, OK, Yes, refused")
        << "reboot" << QList<int>{IDOK, IDYES} << true << true << uint16_t(0);
}

// An editor with unsaved text asks "Save changes to NAME?" before the session is ended; Reboot
// asks its own question first, so a cancelled reboot asks nothing about the text. Cancel asks the
// system nothing; a refused request leaves the editor asking again at its next close.
void TestSystemCommands::unsavedTextAskedAboutFirst()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    QFETCH(uint16_t, systemAnswer);
    MainWindow w;
    const QString file = w.root.filePath("RUN.BAT");
    writeFile(file, "echo old\r\n");
    QPointer<formEditor> editor = formEditor::ShowForm({.file = file, .description = "run"}, false);
    QVERIFY(editor);
    QTest::keyClick(editor->txtEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor->txtEdit, "echo typed");
    w.fake.msgBoxAnswers = answers;
    w.fake.exitWindowsResult = systemAnswer;

    (command == "reboot" ? w.form->cmdReboot : w.form->cmdRestart)->click();

    QStringList questions;
    for (const auto &box : std::as_const(w.fake.msgBoxes))
        questions << box.text;
    const QString saveChanges = "Save changes to " + file + "?";
    QStringList expected;
    if (command == "reboot")
        expected << "REBOOT PC?";
    if (command == "restart" || answers.first() == IDOK)
        expected << saveChanges;
    QCOMPARE(questions, expected);
    QCOMPARE(w.fake.exitWindowsCalls.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(w.fake.exitWindowsCalls[0].exitCode,
                 command == "reboot" ? EW_REBOOTSYSTEM : EW_RESTARTWINDOWS);
    if (saved)
        QVERIFY(readFile(file).startsWith("echo old\r\necho typed"));
    else
        QCOMPARE(readFile(file), QByteArray("echo old\r\n"));
    QVERIFY(editor);
    QCOMPARE(editor->hasUnsavedChanges(), !saved);

    // The session goes on (Cancel, or the system refused): closing the editor with its text unsaved
    // asks again.
    if (!saved && (!asked || systemAnswer == 0)) {
        w.fake.msgBoxes.clear();
        w.fake.msgBoxAnswers = {IDCANCEL};
        editor->close();
        QCOMPARE(w.fake.msgBoxes.size(), 1);
        QCOMPARE(w.fake.msgBoxes[0].text, saveChanges);
        QVERIFY(editor && editor->isVisible());
    }
    w.fake.msgBoxAnswers = {IDNO};
    delete editor;
}

void TestSystemCommands::meterShowsPercentEverySecond()
{
    MainWindow w;
    QCOMPARE(w.form->Timer1->interval(), 1000);
    QVERIFY(w.form->Timer1->isActive());
    // The caption before the first tick, without a percent sign. The "7%" waited for below can
    // therefore come only from a tick.
    QCOMPARE(w.form->lblResource->caption(), QStringLiteral("65"));
    w.fake.freeResources = 7;
    // The first tick comes a second after start, from the timer itself.
    QTRY_COMPARE_WITH_TIMEOUT(w.form->lblResource->caption(), QStringLiteral("7%"), 3000);
    QVERIFY(!w.fake.resourceQueries.isEmpty());
    for (uint16_t kind : std::as_const(w.fake.resourceQueries))
        QCOMPARE(kind, uint16_t(0)); // the system resources
    // A second change shows that the timer goes on after its first tick, and that three digits are
    // shown in full.
    w.fake.freeResources = 100;
    QTRY_COMPARE_WITH_TIMEOUT(w.form->lblResource->caption(), QStringLiteral("100%"), 3000);
    // The ticks so far have left the title alone, since the window is not minimised.
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Kestrova"));
}

void TestSystemCommands::captionFollowsStateAtTicks()
{
    MainWindow w;
    w.form->Timer1->stop(); // the ticks are given by hand here
    w.fake.freeResources = 63;

    w.form->showMinimized();
    QTRY_VERIFY(w.form->isMinimized());
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Kestrova")); // until the next tick
    w.form->Timer1_Timer();
    // While the window is minimised a tick puts the figure into the title as well as into the
    // label.
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Resources: 63%"));
    QCOMPARE(w.form->lblResource->caption(), QStringLiteral("63%"));
    w.fake.freeResources = 5;
    w.form->Timer1_Timer();
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Resources: 5%"));

    w.form->showNormal();
    QTRY_VERIFY(!w.form->isMinimized());
    // Restoring the window does not touch the title. The old figure stays until the next tick
    // brings the name back.
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Resources: 5%"));
    w.form->Timer1_Timer();
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Kestrova"));

    // A maximised window counts as an open one here: its title is the name, not the figure.
    w.form->showMaximized();
    QTRY_VERIFY(w.form->isMaximized());
    w.form->Timer1_Timer();
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Kestrova"));
}

void TestSystemCommands::steadyFigureTouchesNothing_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::newRow("normal") << false;
    QTest::newRow("minimised") << true;
}

// A tick whose figure is the one shown changes nothing on screen; the figure is still read afresh.
void TestSystemCommands::steadyFigureTouchesNothing()
{
    QFETCH(bool, minimised);
    MainWindow w;
    w.form->Timer1->stop(); // the ticks are given by hand here
    if (minimised) {
        w.form->showMinimized();
        QTRY_VERIFY(w.form->isMinimized());
    }
    pixels::PaintCounter counter;
    w.form->lblResource->installEventFilter(&counter);
    QSignalSpy captions(w.form->lblResource, &Panel3D::captionChanged);
    QSignalSpy titles(w.form.get(), &QWidget::windowTitleChanged);

    w.fake.freeResources = 63;
    w.form->Timer1_Timer();
    QCOMPARE(captions.count(), 1);
    QCOMPARE(titles.count(), minimised ? 1 : 0); // "Kestrova" is the title already
    if (!minimised)
        QTRY_VERIFY(counter.paints > 0);

    captions.clear();
    titles.clear();
    w.fake.resourceQueries.clear();
    QCoreApplication::processEvents();
    counter.paints = 0;
    w.form->Timer1_Timer();
    QCoreApplication::processEvents();
    QCOMPARE(captions.count(), 0);
    QCOMPARE(titles.count(), 0);
    QCOMPARE(counter.paints, 0);
    QCOMPARE(w.fake.resourceQueries.size(), 1); // read afresh, once for the title and the meter
    QCOMPARE(w.form->lblResource->caption(), QStringLiteral("63%"));
    QCOMPARE(w.form->windowTitle(),
             minimised ? QStringLiteral("Resources: 63%") : QStringLiteral("Kestrova"));
}

namespace {

// What a tick makes the window and every control in it do: paints (with their areas), and the
// repaints and layouts asked of them, by control.
struct TickWatch : QObject {
    QMap<QObject *, QList<QRegion>> paints;
    QMap<QObject *, int> queued;

    explicit TickWatch(QWidget *window)
    {
        window->installEventFilter(this);
        for (QWidget *child : window->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            paints[o].append(static_cast<QPaintEvent *>(e)->region());
        else if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::LayoutRequest)
            ++queued[o];
        return false;
    }
    QStringList painted() const
    {
        QStringList names;
        for (QObject *o : paints.keys())
            names.append(o->objectName().isEmpty()
                             ? QString::fromLatin1(o->metaObject()->className())
                             : o->objectName());
        return names;
    }
};

} // namespace

// A tick whose figure is the last one paints nothing and queues nothing anywhere in the window; a
// new figure paints the meter alone, inside its bevels, before the tick returns, and lays nothing
// out again.
void TestSystemCommands::tickPaintsTheMeterAlone()
{
    MainWindow w;
    w.form->Timer1->stop(); // the ticks are given by hand here
    Panel3D *meter = w.form->lblResource;
    w.fake.freeResources = 63;
    w.form->Timer1_Timer();
    QTest::qWait(50); // what the start left to paint
    TickWatch watch(w.form.get());

    w.form->Timer1_Timer();
    QTest::qWait(20);
    QCOMPARE(watch.painted(), QStringList());
    QVERIFY(watch.queued.isEmpty());

    w.fake.freeResources = 64;
    w.form->Timer1_Timer();
    QCOMPARE(watch.paints.value(meter).size(), 1); // painted before the tick returned
    watch.queued.clear();                          // the repaint asked for at once, not posted
    QTest::qWait(20);
    QCOMPARE(watch.painted(), QStringList{QStringLiteral("lblResource")});
    QCOMPARE(watch.paints.value(meter).size(), 1);
    const QRect inside =
        insideBevels(meter->rect(), meter->bevelOuter(), meter->bevelInner(), meter->bevelWidth());
    QVERIFY(!inside.isEmpty());
    QCOMPARE(watch.paints.value(meter).first(), QRegion(inside));
    QVERIFY(watch.queued.isEmpty());
    QCOMPARE(meter->caption(), QStringLiteral("64%"));
}

void TestSystemCommands::layerFollowsStateAtOnce_data()
{
    QTest::addColumn<Qt::WindowState>("state");
    QTest::addColumn<int>("layer");
    // Minimised, the window stays above the others. Maximised, it is an ordinary window, the same
    // as in the normal state checked at the end.
    QTest::newRow("minimised") << Qt::WindowMinimized << int(HWND_TOPMOST);
    QTest::newRow("maximised") << Qt::WindowMaximized << int(HWND_NOTOPMOST);
}

void TestSystemCommands::layerFollowsStateAtOnce()
{
    QFETCH(Qt::WindowState, state);
    QFETCH(int, layer);
    MainWindow w;
    w.form->setWindowState(state);
    // The change of state may arrive as an event a little later, so the call is waited for. The
    // test itself gives no tick.
    QTRY_VERIFY(!w.fake.windowPosCalls.isEmpty());
    // One change of state may bring several calls, and the last one decides where the window ends
    // up.
    const FakePlatform::WindowPosCall call = w.fake.windowPosCalls.last();
    QCOMPARE(call.window, w.form.get());
    QCOMPARE(call.insertAfter, layer);
    QCOMPARE(QRect(call.x, call.y, call.cx, call.cy), QRect(0, 0, 0, 0));
    // Compared as a whole, so that any other flag would fail. SWP_NOACTIVATE keeps the change of
    // layer from taking the focus from another window.
    QCOMPARE(call.flags, uint16_t(SWP_SHOWWINDOW | SWP_NOACTIVATE));

    // Back to normal leaves the layer at once, before any tick.
    w.fake.windowPosCalls.clear();
    w.form->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!w.fake.windowPosCalls.isEmpty());
    QCOMPARE(w.fake.windowPosCalls.last().insertAfter, int(HWND_NOTOPMOST));
}

QTEST_MAIN(TestSystemCommands)
#include "test_system_commands.moc"
