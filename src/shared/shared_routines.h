// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Routines that the windows share: error reports, the Windows directory, reboot and restart.

#include "platform/errors.h"

#include <QString>

#include <functional>

// Shows the error text of the failure being handled and the advice for its number.
void ReportError(const platform::PlatformError &currentError);

// The Windows directory, always ending with "/"; "/" when the query fails.
QString GetWindowsDir();

// Whether what the session holds may go: asked once the user has chosen to end the session, before
// the system is asked. False keeps the program running as it was.
using SessionMayEnd = std::function<bool()>;

// Asks "REBOOT PC?" and, unless cancelled and once mayEnd agrees, asks the system to reboot. True
// when the system took the request.
bool RebootPC(const SessionMayEnd &mayEnd = {});

// Asks the system to end this session at once, without confirmation, once mayEnd agrees. True
// when the system took the request.
bool RestartWindows(const SessionMayEnd &mayEnd = {});
