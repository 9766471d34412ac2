// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Under weston's XWayland the compositor shows a new window where the program placed it, but its
// window manager tells the X server where only once the window's picture changes again after the
// first one. A window that draws itself once and then waits for the user (a dialog, the About
// window) would stay, for the X server and every X client that asks, with its frame in the
// screen's corner.

namespace platform {

// From now on, on XWayland, every window the program shows is drawn again, one pixel at a time,
// until its frame stands where the compositor shows it (a few seconds at most). Nothing on X11
// or Wayland. Once the application object exists.
void settleShownWindowsOnXWayland();

} // namespace platform
