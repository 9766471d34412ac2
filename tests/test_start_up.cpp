// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up before any window: the command line as the real program answers it without a
// display, and the choice of windowing system on X11, Wayland and XWayland sessions.

#include "platform/linux/windowing_system.h"
#include "environment_variables.h"

#include <QtTest>

namespace {

// Checks the start-up in two ways. runProgram starts the real binary without a display and gathers
// its exit code and output in a Run, which commandLine compares with its rows. The other tests
// call chooseWindowingSystem and forgetWindowingSystemChoice inside the test process; these work
// through environment variables, so a SessionVariables object must be set up before the call and
// live until the test ends. The usual order is to choose, look at the variables, forget, and see
// that the user's own values are back.
struct Run {
    // Stays -1 when the program does not finish or crashes. No row expects -1, so either case
    // fails the test.
    int exitCode = -1;
    QString out;
    QString err;
};

// The program with no display at all, as from a text console or a package's test.
Run runProgram(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed from the child's copy of the environment only. QT_QPA_PLATFORM has to go too: a
    // value such as "offscreen" would let the program start without any display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KESTROVA_BINARY), arguments);
    Run run;
    // Also false when the binary could not be started. Should the program open a window and wait,
    // it is killed after 20 seconds and the default Run is returned.
    if (!program.waitForFinished(20000)) {
        program.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it is
        // still running.
        program.waitForFinished();
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into
    // -1.
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// Sets or unsets the variables the choice reads, and puts them back afterwards.
struct SessionVariables : EnvironmentVariables {
    // A null QByteArray unsets the variable, whereas QByteArray("") sets it to an empty value. The
    // rows below rely on that difference.
    SessionVariables(const QByteArray &qpa, const QByteArray &display, const QByteArray &wayland)
    {
        set("QT_QPA_PLATFORM", qpa);
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
    }
};

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void windowingSystem_data();
    void windowingSystem();
    void waylandWithoutItsPluginIsSaidSo();
    void theChoiceIsNotPassedOn();
    void sharedImagesOffUntilConnected_data();
    void sharedImagesOffUntilConnected();
};

void TestStartUp::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    // Only the first line of the help; commandLine compares just the beginning of the output, so
    // the option list may change freely.
    const QString usage = QStringLiteral("Usage: kestrova [options]\n");
    const QString noDisplay = QStringLiteral("kestrova: no display");
    const QString tryHelp = QStringLiteral("\nTry 'kestrova --help' for more information.\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("kestrova 1.0\n")
                               << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QStringLiteral("kestrova 1.0\n") << QString();
    // "offscreen" and "fusion" must be taken as the values of the options before them, or they
    // would be refused as unexpected arguments.
    QTest::newRow("help beside Qt's options")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "--help"} << 0 << usage
        << QString();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QString()
        << QStringLiteral("kestrova: Unknown option 'bogus'.") + tryHelp;
    // The message names the option without its dashes, however many were typed.
    QTest::newRow("unknown single-dash option")
        << QStringList{"-x"} << 2 << QString()
        << QStringLiteral("kestrova: Unknown option 'x'.") + tryHelp;
    QTest::newRow("a file named") << QStringList{"RUN.BAT"} << 2 << QString()
                                  << QStringLiteral("kestrova: unexpected argument 'RUN.BAT'.")
                                         + tryHelp;
    QTest::newRow("Qt's option without its value")
        << QStringList{"-display"} << 2 << QString()
        << QStringLiteral("kestrova: Missing value after '-display'.") + tryHelp;
    // Qt's own options pass the command line; with no display the program then says so.
    QTest::newRow("no options") << QStringList{} << 1 << QString() << noDisplay;
    // Values are given both as a separate argument and after "=", and -reverse has none. Exit code
    // 1 shows that the line was accepted and only the display was lacking; a refused line gives 2.
    QTest::newRow("Qt's options") << QStringList{"-display",         ":99",
                                                 "-style=fusion",    "-reverse",
                                                 "-qwindowgeometry", "100x100"}
                                  << 1 << QString() << noDisplay;
}

// What it prints starts as given (stdout) or is exactly that (stderr, for a refusal).
void TestStartUp::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = runProgram(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // An empty expectation needs an exact comparison, since every string starts with the empty
    // one.
    if (out.isEmpty())
        QCOMPARE(run.out, QString());
    else
        QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
    // Refusals are compared whole, hint included. For exit code 1 only the beginning is fixed, and
    // the explanation after it is left open.
    if (exitCode == 2 || err.isEmpty())
        QCOMPARE(run.err, err);
    else
        QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
}

void TestStartUp::windowingSystem_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("opens");
    // What QT_QPA_PLATFORM holds after the choice and before it is forgotten.
    QTest::addColumn<QByteArray>("chosen");

    const QByteArray unset;
    QTest::newRow("X11") << unset << QByteArray(":0") << unset << QString() << true
                         << QByteArray("xcb");
    // With both displays on offer X11 is taken; Wayland is chosen only when DISPLAY is missing, as
    // in the next row.
    QTest::newRow("Wayland with XWayland") << unset << QByteArray(":0") << QByteArray("wayland-0")
                                           << QString() << true << QByteArray("xcb");
    QTest::newRow("Wayland alone")
        << unset << unset << QByteArray("wayland-0") << QString() << true << QByteArray("wayland");
    QTest::newRow("the user's QT_QPA_PLATFORM")
        << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland-0") << QString() << true
        << QByteArray("wayland");
    // A platform named by the user is accepted without looking for a display, because "offscreen"
    // needs none.
    QTest::newRow("the user's QT_QPA_PLATFORM, no display")
        << QByteArray("offscreen") << unset << unset << QString() << true
        << QByteArray("offscreen");
    // The command line already decides, so the choice succeeds and leaves the variable unset.
    QTest::newRow("the user's -platform") << unset << QByteArray(":0") << QByteArray("wayland-0")
                                          << QStringLiteral("wayland") << true << unset;
    QTest::newRow("nothing") << unset << unset << unset << QString() << false << unset;
    // Variables that are set but empty count as missing, so nothing opens.
    QTest::newRow("empty values") << QByteArray("") << QByteArray("") << QByteArray("") << QString()
                                  << false << QByteArray("");
}

void TestStartUp::windowingSystem()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QString, commandLine);
    QFETCH(bool, opens);
    QFETCH(QByteArray, chosen);

    // Must be a named object: a temporary would put the variables back before the choice is made.
    const SessionVariables session(qpa, display, wayland);
    QString why;
    QCOMPARE(platform::chooseWindowingSystem(commandLine, &why), opens);
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), chosen);
    // The explanation is there exactly when the choice fails.
    QCOMPARE(why.startsWith(QLatin1String("kestrova: no display")), !opens);
    platform::forgetWindowingSystemChoice();
    // QByteArray compares null and empty as equal, so this checks the value but not whether the
    // variable is set. The tests below ask qEnvironmentVariableIsSet for that.
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), qpa);
}

void TestStartUp::waylandWithoutItsPluginIsSaidSo()
{
    const SessionVariables session(QByteArray(), QByteArray(), QByteArray("wayland-0"));
    // An empty directory, passed as the place to look for plugins, makes the outcome independent
    // of what is installed on the machine.
    QTemporaryDir noPlugins;
    QString why;
    QVERIFY(!platform::chooseWindowingSystem(QString(), &why, noPlugins.path()));
    QVERIFY2(why.contains(QLatin1String("qt6-wayland")), qPrintable(why));
    // A failed choice leaves nothing behind, even without a call to forgetWindowingSystemChoice.
    QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

// A program started later (the PIF editor may be a Qt program) makes its own choice.
void TestStartUp::theChoiceIsNotPassedOn()
{
    const SessionVariables session(QByteArray(), QByteArray(":0"), QByteArray("wayland-0"));
    QVERIFY(platform::chooseWindowingSystem(QString(), nullptr));
    // Confirms that the variable really was set; otherwise the last check would pass even if
    // forgetting did nothing.
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
    platform::forgetWindowingSystemChoice();
    QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

// Qt sends the windows' pictures through the connection (no round trip before each repaint of
// the meter); a user's own setting stands, and nothing is passed on to the programs started later.
void TestStartUp::sharedImagesOffUntilConnected_data()
{
    QTest::addColumn<QByteArray>("users");
    QTest::addColumn<QByteArray>("whileConnecting");
    QTest::newRow("not set") << QByteArray() << QByteArray("1");
    // The user's "0" is the opposite of what the program would set, so overwriting it would show.
    QTest::newRow("the user's own") << QByteArray("0") << QByteArray("0");
}

void TestStartUp::sharedImagesOffUntilConnected()
{
    QFETCH(QByteArray, users);
    QFETCH(QByteArray, whileConnecting);
    // DISPLAY alone leads to the xcb platform, the one that reads QT_XCB_NO_MITSHM.
    const SessionVariables session(QByteArray(), QByteArray(":0"), QByteArray());
    // SessionVariables covers three other variables, so this one needs a holder of its own to be
    // put back.
    EnvironmentVariables shm;
    shm.set("QT_XCB_NO_MITSHM", users);
    QVERIFY(platform::chooseWindowingSystem(QString(), nullptr));
    QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), whileConnecting);
    platform::forgetWindowingSystemChoice();
    // Tells an unset variable from an empty one, which the comparison of values below cannot do.
    QCOMPARE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"), !users.isNull());
    QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), users.isNull() ? QByteArray() : users);
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "test_start_up.moc"
