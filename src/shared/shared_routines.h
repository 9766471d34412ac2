// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Routines that the windows share: error reports, the Windows directory, reboot and restart.

#include "platform/errors.h"

#include <QString>

// Shows the error text of the failure being handled and the advice for its number.
void ReportError(const platform::PlatformError &currentError);

// The Windows directory, always ending with "/"; "/" when the query fails.
QString GetWindowsDir();

// Asks "REBOOT PC?" and, unless cancelled, asks the system to reboot.
void RebootPC();

// Asks the system to end this session at once, without confirmation.
void RestartWindows();
