// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start-up, one routine for the program and for the benchmark driver that times it.
// The order is what keeps the first window quick (docs/design.md, "Start-up").

#include "platform/linux/linux_platform.h"

#include <QApplication>

#include <optional>

namespace startup {

// Before the application object: the program's names, the command line (when readArguments),
// the windowing system, one heap, Qt's scaling off and the control font on its way. A value when
// the program ends here, with that exit status, having said why.
std::optional<int> prepare(int argc, char **argv, bool readArguments);

// The application object with the real platform installed, the fixed look, accessibility and
// the program's icon.
class Application {
public:
    Application(int &argc, char **argv);
    int exec() { return QApplication::exec(); }

private:
    QApplication app_;
    platform::LinuxPlatform platform_;
};

} // namespace startup
