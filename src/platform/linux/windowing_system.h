// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which of Qt's windowing platforms the program opens its windows on, chosen before the
// application object exists.

#include <QString>

namespace platform {

// The user's own choice (QT_QPA_PLATFORM, or -platform on the command line, given here as
// commandLinePlatform) always wins. Otherwise X11 wherever there is one, XWayland included: a
// Wayland client can neither centre its windows nor keep one above the others. With Wayland alone,
// a Wayland client. False, with the reason in one line, when there is nothing to open windows on.
// pluginDirectory: where Qt's platform plug-ins are; empty for Qt's own. On X11, Qt is told to send
// the windows' pictures through the connection, not shared memory, unless the user says otherwise.
bool chooseWindowingSystem(const QString &commandLinePlatform, QString *why,
                           const QString &pluginDirectory = QString());

// Whether the desktop restores a window that the program minimised when the program asks it to.
// A Wayland compositor does not: only the user brings a minimised window back. Once the
// application object exists.
bool restoresMinimisedWindows();

// Whether the program's X server is a Wayland compositor's XWayland. Once the application object
// exists; false off X11.
bool onXWayland();

// Once the application object has connected: the programs it starts choose for themselves.
void forgetWindowingSystemChoice();

} // namespace platform
