// SPDX-License-Identifier: GPL-3.0-or-later
// The error table, the errno mapping, and the exception.

#include "platform/errors.h"

#include <QTest>

#include <cerrno>

using namespace platform;

// Checks how error numbers, their texts, errno values and the thrown exception fit together.
// Table-driven tests take their rows from the slot of the same name ending in _data, which QTest
// runs first, and then compare one lookup per row. The remaining tests cover what a table can't
// show: the second argument of the errno lookup, the exception's message, and that both raising
// functions leave by throwing. The tests share no state, so they can run singly or in any order.
class TestErrors : public QObject {
    Q_OBJECT

private slots:
    void errorTextKnown_data();
    void errorTextKnown();
    void errorTextUnknown();
    void errnoMapping_data();
    void errnoMapping();
    void errnoMissingDirectory();
    void platformErrorWhat();
    void raiseThrows();
    void raiseFromErrnoThrows();
};

void TestErrors::errorTextKnown_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    const struct {
        int n;
        const char *t;
    } rows[] = {
        {5, "Illegal function call"},    {7, "Out of memory"},
        {52, "Bad file name or number"}, {53, "File not found"},
        {54, "Bad file mode"},           {55, "File already open"},
        {57, "Device I/O error"},        {58, "File already exists"},
        {59, "Bad record length"},       {61, "Disk full"},
        {62, "Input past end of file"},  {63, "Bad record number"},
        {64, "Bad file name"},           {67, "Too many files"},
        {68, "Device unavailable"},      {70, "Permission denied"},
        {71, "Disk not ready"},          {75, "Path/File access error"},
        {76, "Path not found"},          {482, "Printer error"},
    };
    // The number doubles as the row's name, so a failure reads as errorTextKnown(53) and points
    // straight at the entry.
    for (const auto &r : rows)
        QTest::addRow("%d", r.n) << r.n << QString::fromLatin1(r.t);
}

void TestErrors::errorTextKnown()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(errorText(number), text);
}

void TestErrors::errorTextUnknown()
{
    const QString generic = QStringLiteral("Application-defined or object-defined error");
    // Most of these sit in the gaps of the known table, such as 6 between 5 and 7 or 56 between 55
    // and 57, so a lookup that slips to a neighbouring entry is caught. 0, -1 and 1000 lie outside
    // its range.
    for (int n : {0, 1, 6, 51, 56, 60, 65, 69, 77, 1000, -1})
        QCOMPARE(errorText(n), generic);
}

void TestErrors::errnoMapping_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("number");
    QTest::newRow("ENOENT") << ENOENT << 53;
    QTest::newRow("ENOTDIR") << ENOTDIR << 76;
    QTest::newRow("EACCES") << EACCES << 70;
    QTest::newRow("EPERM") << EPERM << 70;
    QTest::newRow("EROFS") << EROFS << 70;
    QTest::newRow("ENOSPC") << ENOSPC << 61;
    QTest::newRow("EDQUOT") << EDQUOT << 61;
    QTest::newRow("EIO") << EIO << 57;
    QTest::newRow("EMFILE") << EMFILE << 67;
    QTest::newRow("ENFILE") << ENFILE << 67;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 64;
    QTest::newRow("EEXIST") << EEXIST << 58;
    QTest::newRow("EISDIR") << EISDIR << 75;
    QTest::newRow("EBUSY") << EBUSY << 75;
    QTest::newRow("ETXTBSY") << ETXTBSY << 75;
    QTest::newRow("ENODEV") << ENODEV << 68;
    QTest::newRow("ENXIO") << ENXIO << 68;
    QTest::newRow("ENOMEDIUM") << ENOMEDIUM << 71;
    QTest::newRow("EINVAL") << EINVAL << 5;
    QTest::newRow("ENOMEM") << ENOMEM << 7;
    QTest::newRow("EINTR") << EINTR << 75;
    QTest::newRow("EAGAIN") << EAGAIN << 75;
    QTest::newRow("ELOOP") << ELOOP << 75;
    // Zero shares 75 with EINTR, EAGAIN and ELOOP: even an errno that reports no failure must
    // yield a number that has a text.
    QTest::newRow("zero") << 0 << 75;
}

void TestErrors::errnoMapping()
{
    QFETCH(int, err);
    QFETCH(int, number);
    // Leaves out the second argument, so the ENOENT row's 53 also pins down its default.
    QCOMPARE(errorFromErrno(err), number);
}

void TestErrors::errnoMissingDirectory()
{
    QCOMPARE(errorFromErrno(ENOENT, false), 53);
    // The flag turns the same ENOENT from 53, file not found, into 76, path not found.
    QCOMPARE(errorFromErrno(ENOENT, true), 76);
    // Only a missing thing depends on what was looked for.
    QCOMPARE(errorFromErrno(ENOTDIR, false), 76);
    // With the flag set, these must still give the numbers the table expects without it, 70 and
    // 57.
    QCOMPARE(errorFromErrno(EACCES, true), 70);
    QCOMPARE(errorFromErrno(EIO, true), 57);
}

void TestErrors::platformErrorWhat()
{
    const PlatformError e(53);
    QCOMPARE(e.number(), 53);
    QCOMPARE(e.text(), QStringLiteral("File not found"));
    // Wrapping both sides in QByteArray compares the characters; two const char pointers would be
    // a weaker thing to compare.
    QCOMPARE(QByteArray(e.what()), QByteArray("error 53: File not found"));

    // A number without an entry keeps its own value in the message and borrows just the generic
    // text.
    const PlatformError unknown(1234);
    QCOMPARE(QByteArray(unknown.what()),
             QByteArray("error 1234: Application-defined or object-defined error"));

    // Copies keep their own text.
    PlatformError copy = e;
    QCOMPARE(QByteArray(copy.what()), QByteArray("error 53: File not found"));
    // Handlers that know no more than std::exception must see the same message, which relies on
    // what() being overridden.
    const std::exception &base = copy;
    QCOMPARE(QByteArray(base.what()), QByteArray("error 53: File not found"));
}

void TestErrors::raiseThrows()
{
    try {
        // Qualified because the C library has a raise(int) of its own, which sends a signal
        // instead of throwing.
        platform::raise(ERR_BAD_RECORD_LENGTH);
        // Reached when nothing was thrown; without it a raise that returns would let the test
        // pass.
        QFAIL("raise returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 59);
        QCOMPARE(QByteArray(e.what()), QByteArray("error 59: Bad record length"));
    }
}

void TestErrors::raiseFromErrnoThrows()
{
    try {
        raiseFromErrno(ENOSPC);
        QFAIL("raiseFromErrno returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 61);
    }
    try {
        // The flag has to travel through to the mapping: ENOENT gives 76 here and 53 in the call
        // below that omits it.
        raiseFromErrno(ENOENT, true);
        QFAIL("raiseFromErrno returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 76);
    }
    try {
        raiseFromErrno(ENOENT);
        QFAIL("raiseFromErrno returned");
    } catch (const PlatformError &e) {
        QCOMPARE(e.number(), 53);
    }
}

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
