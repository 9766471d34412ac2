// SPDX-License-Identifier: GPL-3.0-or-later
// Error reports, the Windows directory, reboot and restart, against the scripted platform.

#include "fake_platform.h"
#include "platform/files/path_codec.h"
#include "shared/shared_routines.h"

#include <QtTest>

using namespace platform;

// Runs ReportError, GetWindowsDir, RebootPC and RestartWindows against a FakePlatform, which
// supplies the answers and records the calls. Each test constructs the fake and scripts it first,
// then calls the routine, then looks at the returned directory or at the recorded message boxes
// and exit calls. The size of a recorded list is compared before its first entry is used, because
// a failing comparison ends the test before the index could go out of range.
class TestSharedRoutines : public QObject {
    Q_OBJECT

private slots:
    void reportErrorShowsTextAndAdvice_data();
    void reportErrorShowsTextAndAdvice();
    void windowsDir_data();
    void windowsDir();
    void rebootAsksFirst_data();
    void rebootAsksFirst();
    void restartAsksNothing();
};

void TestSharedRoutines::reportErrorShowsTextAndAdvice_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("advice");
    QTest::newRow("path not found") << 76 << "The path is invalid.  Check the path then try again.";
    QTest::newRow("file not found") << 53 << "File not found. Locate the file then try again.";
    // Errors 68 and 70 share one advice, whereas 76 and 53 each have their own.
    QTest::newRow("device unavailable")
        << 68 << "Program will continue without Performing the procedure.";
    QTest::newRow("permission denied")
        << 70 << "Program will continue without Performing the procedure.";
}

void TestSharedRoutines::reportErrorShowsTextAndAdvice()
{
    QFETCH(int, number);
    QFETCH(QString, advice);
    FakePlatform fake;
    const PlatformError error(number);
    ReportError(error);
    QCOMPARE(fake.msgBoxes.size(), 1);
    QCOMPARE(fake.msgBoxes[0].text, errorText(number) + "\r\n" + advice);
    QCOMPARE(fake.msgBoxes[0].buttons, int(MB_OK));
    QVERIFY(fake.msgBoxes[0].title.isEmpty()); // the program's title
    QCOMPARE(error.number(), number);          // left as it was
}

void TestSharedRoutines::windowsDir_data()
{
    QTest::addColumn<std::optional<QByteArray>>("reported");
    // -1 leaves the length to the fake; any other value replaces the length that the query
    // reports, so that it can disagree with the path.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain directory") << std::optional<QByteArray>("/home/ann/.config/kestrova")
                                     << -1 << "/home/ann/.config/kestrova/";
    // The result ends with exactly one slash, so none is added here.
    QTest::newRow("already ends with slash") << std::optional<QByteArray>("/") << -1 << "/";
    // No value stands for a failed query, and the answer is then the root. The settings file's
    // pathIn refuses that directory.
    QTest::newRow("query fails") << std::optional<QByteArray>() << -1 << "/";
    // Any path the system accepts fits: 4095 bytes and the 0 byte.
    QTest::newRow("4095 characters fit") << std::optional<QByteArray>("/" + QByteArray(4094, 'a'))
                                         << -1 << "/" + QString(4094, 'a') + "/";
    // With its 0 byte this path needs 4097 bytes, one more than there is room for. It is dropped
    // whole, since a cut path would name some other directory.
    QTest::newRow("4096 characters do not fit")
        << std::optional<QByteArray>("/" + QByteArray(4095, 'a')) << -1 << "/";
    // A reported length of 5000 cannot be right for a buffer of 4096, so the text as it stands in
    // the buffer is used.
    QTest::newRow("length past the buffer keeps the path")
        << std::optional<QByteArray>("/etc/win") << 5000 << "/etc/win/";
    // A length that fits is believed: the first 4 characters of "/etc/windows" are "/etc", and the
    // slash is then added.
    QTest::newRow("length shorter than the path")
        << std::optional<QByteArray>("/etc/windows") << 4 << "/etc/";
    // Bytes that are not UTF-8 come back as the same bytes (see path_codec.h).
    QTest::newRow("not UTF-8") << std::optional<QByteArray>("/home/caf\xe9") << -1
                               << platform::decodePath("/home/caf\xe9/");
}

void TestSharedRoutines::windowsDir()
{
    QFETCH(std::optional<QByteArray>, reported);
    QFETCH(int, length);
    QFETCH(QString, expected);
    FakePlatform fake;
    fake.windowsDirectory = reported;
    // Cast because the fake holds the length in 16 bits; 5000 and 4 both fit.
    if (length >= 0)
        fake.windowsDirectoryLength = uint16_t(length);
    QCOMPARE(GetWindowsDir(), expected);
}

void TestSharedRoutines::rebootAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("reboots");
    QTest::newRow("OK") << int(IDOK) << true;
    QTest::newRow("Cancel") << int(IDCANCEL) << false;
}

void TestSharedRoutines::rebootAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, reboots);
    FakePlatform fake;
    fake.msgBoxAnswers = {answer};
    RebootPC();
    QCOMPARE(fake.msgBoxes.size(), 1);
    QCOMPARE(fake.msgBoxes[0].text, QStringLiteral("REBOOT PC?"));
    QCOMPARE(fake.msgBoxes[0].buttons, int(MB_OKCANCEL));
    QVERIFY(fake.msgBoxes[0].title.isEmpty());
    // Cancel must leave the system alone, so not even a failed exit call may be recorded.
    QCOMPARE(fake.exitWindowsCalls.size(), reboots ? 1 : 0);
    if (reboots) {
        // The code is what tells a reboot from a restart: 0x43 here, 0x42 in restartAsksNothing.
        QCOMPARE(fake.exitWindowsCalls[0].exitCode, 0x43u);
        QCOMPARE(fake.exitWindowsCalls[0].reserved, 0);
    }
}

void TestSharedRoutines::restartAsksNothing()
{
    FakePlatform fake;
    fake.exitWindowsResult = 0; // refused: the program simply goes on
    RestartWindows();
    QVERIFY(fake.msgBoxes.isEmpty());
    // One call, although it was refused: the routine does not try again, and it shows no message
    // about the refusal either.
    QCOMPARE(fake.exitWindowsCalls.size(), 1);
    QCOMPARE(fake.exitWindowsCalls[0].exitCode, 0x42u);
    QCOMPARE(fake.exitWindowsCalls[0].reserved, 0);
}

QTEST_GUILESS_MAIN(TestSharedRoutines)
#include "test_shared_routines.moc"
