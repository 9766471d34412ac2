// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What starting a file by name runs: a batch file in DOSBox, anything else as the program it is.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace platform {

struct StartCommand {
    QString program;
    QStringList arguments;
};

// The command that starts name, a bare name being taken from currentDir. dosbox is the DOSBox
// executable found on the PATH, empty when none is installed. Throws PlatformError: 53 or 76 for
// a file that is not there, ERR_DOS_WINDOW_MISSING, ERR_NOT_A_DOS_NAME, 70 for a program that may
// not be run.
StartCommand startCommandFor(const QString &name, const QString &currentDir, const QString &dosbox);

// True for a name DOS can hold: 1 to 8 characters of DOS's set, a dot, 1 to 3 more.
bool isDosName(QStringView fileName);

} // namespace platform
