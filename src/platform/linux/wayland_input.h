// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input context of a Wayland client on a compositor without a seat. Qt before 6.5.3 asks the
// compositor's text-input protocol through the first seat without looking whether there is one
// (QTBUG-114671), so the first text box that takes the focus or draws its caret ends the program.
// With no seat there is no keyboard to type with, and Qt's own client-side context loses nothing.

#include <QString>

#include <optional>

namespace platform {

// Before the application object exists, once the windowing system is chosen (commandLinePlatform:
// -platform, if given). Where Qt will open a Wayland client, the Qt has the fault and the
// compositor has no seat, QT_IM_MODULE is set to Qt's client-side "compose". A user's own
// QT_IM_MODULE is left as it is.
void avoidSeatlessTextInput(const QString &commandLinePlatform);

// Once the application object has connected: the programs it starts choose for themselves.
void forgetTextInputChoice();

// Whether the compositor a Wayland client connects to (WAYLAND_DISPLAY) offers a seat; nullopt
// when none answers, or when WAYLAND_SOCKET hands over a connection, which only Qt may take.
std::optional<bool> waylandCompositorHasSeat();

} // namespace platform
