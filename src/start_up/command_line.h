// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line, read by the desktop's conventions before the application object exists, so
// that --help and --version answer without a display.

#include <QString>
#include <QStringList>

#include <optional>

struct CommandLineAnswer {
    // Set when the program ends here: 0 after --help or --version, 2 for a command line it refuses.
    std::optional<int> exitStatus;
    QString out;
    QString err;
    // The value of Qt's -platform option, when given: the user's choice of windowing system.
    QString platform;
};

// arguments: the whole command line, the program's name first. Qt's own options (-platform,
// -display, -style, ...) are let through for the application object to take.
CommandLineAnswer readCommandLine(const QStringList &arguments);
