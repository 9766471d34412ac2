// SPDX-License-Identifier: GPL-3.0-or-later
// What Save writes from a body and a description: the description into the body's description line,
// or a new REM line on top, and nothing else changed.

#include "batch_text/saved_text.h"
#include "batch_text/description_line.h"

#include <QTest>

#include <optional>

using saved_text::withDescription;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestSavedText : public QObject {
    Q_OBJECT

private slots:
    void withDescription_data();
    void withDescription();
    void lineEndAcrossPieces();
};

void TestSavedText::withDescription_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QByteArray>>("description");
    QTest::addColumn<QByteArray>("saved");
    const std::optional<QByteArray> none;
    const std::optional<QByteArray> d = QByteArray("New one");

    QTest::newRow("no description: the body as it is") << QByteArray("REM Old\r\necho\r\n") << none
                                                       << QByteArray("REM Old\r\necho\r\n");
    QTest::newRow("no description, no last line end") << QByteArray("echo") << none << QByteArray("echo\r\n");
    QTest::newRow("no description, empty body") << QByteArray() << none << QByteArray();
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << none << QByteArray("\r\n\r\n");

    QTest::newRow("first line replaced") << QByteArray("REM Old\r\necho\r\n") << d
                                         << QByteArray("REM New one\r\necho\r\n");
    QTest::newRow("in its place below commands") << QByteArray("@echo off\r\ncls\r\nRem Old\r\ndir\r\n") << d
                                                 << QByteArray("@echo off\r\ncls\r\nRem New one\r\ndir\r\n");
    QTest::newRow("only the first of two") << QByteArray("rem one\r\nREM two\r\n") << d
                                           << QByteArray("rem New one\r\nREM two\r\n");
    QTest::newRow("a tab as fourth character stays") << QByteArray("REM\tOld\r\n") << d
                                                     << QByteArray("REM\tNew one\r\n");
    QTest::newRow("REMARK keeps REMA") << QByteArray("REMARK x\r\n") << d << QByteArray("REMANew one\r\n");
    QTest::newRow("REM alone gains a blank") << QByteArray("echo\r\nREM\r\n") << d
                                             << QByteArray("echo\r\nREM New one\r\n");
    QTest::newRow("REM and a blank") << QByteArray("REM \r\n") << d << QByteArray("REM New one\r\n");
    QTest::newRow("the last line, without a line end") << QByteArray("echo\r\nREM Old") << d
                                                       << QByteArray("echo\r\nREM New one\r\n");
    QTest::newRow("not description lines: a new one on top")
        << QByteArray("rEm a\r\n REM b\r\n@REM c\r\nRE\r\n") << d
        << QByteArray("REM New one\r\nrEm a\r\n REM b\r\n@REM c\r\nRE\r\n");
    QTest::newRow("empty body") << QByteArray() << d << QByteArray("REM New one\r\n");
    QTest::newRow("body without last line end") << QByteArray("echo") << d << QByteArray("REM New one\r\necho\r\n");
    QTest::newRow("a single space, as the box starts") << QByteArray("echo\r\n") << std::optional<QByteArray>(" ")
                                                       << QByteArray("REM  \r\necho\r\n");
    QTest::newRow("every byte of a description") << QByteArray("REM x\r\n")
                                                 << std::optional<QByteArray>(QByteArray("\x01\xA0\xFF\x80\0z", 6))
                                                 << QByteArray("REM \x01\xA0\xFF\x80\0z\r\n", 12);
}

// The last line end is looked for in the bytes as written, whichever piece each comes from.
void TestSavedText::lineEndAcrossPieces()
{
    QCOMPARE(saved_text::withDescription("REM\r", QByteArrayView("\n")), QByteArray("REM\r\n"));
    QCOMPARE(saved_text::withDescription("echo\r\nREM Old", QByteArrayView("x\r")), QByteArray("echo\r\nREM x\r\r\n"));
    QCOMPARE(saved_text::withDescription("\n", QByteArrayView("d\r")), QByteArray("REM d\r\r\n\n\r\n"));
}

void TestSavedText::withDescription()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QByteArray>, description);
    QFETCH(QByteArray, saved);
    const QByteArray written = saved_text::withDescription(body, description ? std::optional<QByteArrayView>(*description) : std::nullopt);
    QCOMPARE(written, saved);
    // The main window reads back what was written.
    if (description) {
        std::optional<QByteArray> read;
        for (const QByteArray &line : written.split('\n')) {
            if ((read = description_line::descriptionIn(line.endsWith('\r') ? line.chopped(1) : line)))
                break;
        }
        QCOMPARE(read, description);
    }
}

QTEST_GUILESS_MAIN(TestSavedText)
#include "test_saved_text.moc"
