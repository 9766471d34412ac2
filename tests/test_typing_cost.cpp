// SPDX-License-Identifier: GPL-3.0-or-later
// A key in the text box costs the same whatever the text's size: the instructions one key takes
// (counted by callgrind, the same on a loaded machine as on an idle one) at 16 MB stay within a
// small margin of those at 1 MB, alone and with a screen reader's questions after the key. Counting
// characters from the start of the text, as QScintilla's accessibility code does, costs 16 times as
// much at 16 MB. The same holds for a text that is one long line, and for its first paint.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The instructions counted while the child gave its one key; 0 when it failed.
qint64 instructions(int mib, const QString &step, bool accessible, bool oneLine)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    QStringList args{QStringLiteral("--tool=callgrind"),
                     QStringLiteral("--instr-atstart=no"),
                     QStringLiteral("--collect-atstart=no"),
                     QStringLiteral("--callgrind-out-file=") + out,
                     QStringLiteral(TYPING_COST_CHILD),
                     QString::number(mib),
                     step};
    if (accessible)
        args << QStringLiteral("accessible");
    if (oneLine)
        args << QStringLiteral("line");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("valgrind"), args);
    if (!child.waitForFinished(240000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        return 0;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 total = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith("totals:"))
            total = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    return total;
}

} // namespace

class TestTypingCost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keyCostsTheSameAtAnySize_data();
    void keyCostsTheSameAtAnySize();
};

void TestTypingCost::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("valgrind")).isEmpty(),
             "valgrind is in packages.txt");
}

void TestTypingCost::keyCostsTheSameAtAnySize_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<int>("small"); // MiB
    QTest::addColumn<int>("large");
    for (const char *step : {"char", "end", "home"}) {
        QTest::addRow("%s", step) << QString::fromLatin1(step) << false << false << 1 << 16;
        QTest::addRow("%s, screen reader", step)
            << QString::fromLatin1(step) << true << false << 1 << 16;
    }
    // One line without an end: Scintilla lays out a whole line at once, every character measured,
    // so a line held whole costs four times as much at 4 MB.
    QTest::newRow("show, one line") << QStringLiteral("show") << false << true << 1 << 4;
    for (const char *step : {"end", "char"}) {
        QTest::addRow("%s, one line", step) << QString::fromLatin1(step) << false << true << 1 << 4;
        QTest::addRow("%s, one line, screen reader", step)
            << QString::fromLatin1(step) << true << true << 1 << 4;
    }
}

void TestTypingCost::keyCostsTheSameAtAnySize()
{
    QFETCH(QString, step);
    QFETCH(bool, accessible);
    QFETCH(bool, oneLine);
    QFETCH(int, small);
    QFETCH(int, large);
    const qint64 atSmall = instructions(small, step, accessible, oneLine);
    const qint64 atLarge = instructions(large, step, accessible, oneLine);
    QVERIFY2(atSmall > 0 && atLarge > 0, "the child ran under callgrind");
    qInfo("%s: %lld instructions at %d MB, %lld at %d MB", qPrintable(step), atSmall, small,
          atLarge, large);
    // Some costs follow the text's size a little (the scroll bar's range, a line count); a count
    // from the start of the text would make it 16 times.
    QVERIFY2(atLarge < atSmall * 3 / 2, qPrintable(QStringLiteral("%1 at %2 MB against %3 at %4 MB")
                                                       .arg(atLarge)
                                                       .arg(large)
                                                       .arg(atSmall)
                                                       .arg(small)));
}

QTEST_GUILESS_MAIN(TestTypingCost)
#include "test_typing_cost.moc"
