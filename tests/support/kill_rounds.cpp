// SPDX-License-Identifier: GPL-3.0-or-later
#include "kill_rounds.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

namespace {

// A file that is missing or can't be opened reads as empty, so a round whose file doesn't exist
// yet still matches an empty current.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One round; QVERIFY and friends return from it on failure.
void killOnce(KillRounds &tally, int round, int wholeMs, const QString &path, QByteArray &current,
              const std::function<void(QProcess &, int)> &start, const QByteArray &next)
{
    QProcess p;
    start(p, round);
    if (QTest::currentTestFailed())
        return;
    // bounded() leaves out its upper limit, hence the + 1: a wholeMs of 100 gives a delay of 0 to
    // 125 ms.
    QTest::qSleep(QRandomGenerator::global()->bounded(wholeMs + wholeMs / 4 + 1));
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished(60000));
    // A child that finished before the signal counts as no kill, but must then have exited with 0.
    if (p.exitStatus() == QProcess::CrashExit)
        ++tally.killed;
    else
        QCOMPARE(p.exitCode(), 0);
    const QByteArray now = contentOf(path);
    // The new content is compared first, so when next equals current the round counts as replaced.
    if (now == next) {
        ++tally.replaced;
        current = next;
        return;
    }
    QVERIFY2(
        now == current,
        qPrintable(
            QStringLiteral("round %1: %2 bytes, neither old nor new").arg(round).arg(now.size())));
    ++tally.old;
}

} // namespace

KillRounds killDuringWrites(int rounds, int wholeMs, const QString &path, QByteArray current,
                            const std::function<void(QProcess &, int)> &start,
                            const std::function<QByteArray(int)> &next,
                            const std::function<void()> &afterRound)
{
    KillRounds tally;
    // A failed QVERIFY returns from killOnce only, so the loop has to ask for the failure itself.
    for (int round = 0; round < rounds && !QTest::currentTestFailed(); ++round) {
        killOnce(tally, round, wholeMs, path, current, start, next(round));
        if (afterRound)
            afterRound();
    }
    return tally;
}
