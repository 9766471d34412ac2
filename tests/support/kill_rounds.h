// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Killing a writer halfway, again and again: the file must always hold either what it held before
// or all of what was being written.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>

struct KillRounds {
    int killed = 0;   // rounds in which the writer died by the signal
    int old = 0;      // rounds after which the file still held its earlier content
    int replaced = 0; // rounds after which it held the new content
};

// Runs rounds of: start(process, round) starts a child that writes next(round) to path; the child
// is SIGKILLed at a random moment within about wholeMs (now and then past the end, so that some
// rounds finish); then path must hold next(round) or what it held before the round, which starts as
// current. afterRound runs at the end of each round. Fails the current test at the first round
// that breaks the rule; check QTest::currentTestFailed() afterwards.
KillRounds killDuringWrites(int rounds, int wholeMs, const QString &path, QByteArray current,
                            const std::function<void(QProcess &, int)> &start,
                            const std::function<QByteArray(int)> &next,
                            const std::function<void()> &afterRound = {});
