// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// systemd-logind on the system bus: rebooting the machine and ending this graphical session.
// polkit decides whether the user may; a refusal or an unreachable bus is a false result.

namespace platform::logind {

// org.freedesktop.login1.Manager.Reboot(interactive = true).
bool reboot();

// org.freedesktop.login1.Manager.TerminateSession(<this session's id>).
bool terminateSession();

} // namespace platform::logind
