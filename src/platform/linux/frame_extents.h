// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame an X11 window manager will put around a window, asked before the window is shown.

#include <QMargins>

#include <optional>

class QWidget;

namespace platform {

// Asks the window manager, with _NET_REQUEST_FRAME_EXTENTS, for the frame it will give window, which
// is not yet mapped; the answer comes while the program goes on. Nothing off X11, or where the
// window manager does not offer the request.
void askForFrame(QWidget *window);

// The frame (left, top, right, bottom) the window manager answered for window, waiting a little
// for the answer. Nothing when the program is not on X11, or no answer comes in time.
std::optional<QMargins> forecastFrame(QWidget *window);

} // namespace platform
