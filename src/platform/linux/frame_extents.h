// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame an X11 window manager will put around a window, asked before the window is shown.

#include <QMargins>

#include <optional>

class QWidget;

namespace platform {

// The frame (left, top, right, bottom) the window manager says it will give window, asked with
// _NET_REQUEST_FRAME_EXTENTS before the window is mapped. Nothing when the program is not on X11,
// the window manager does not offer the request or does not answer in time.
std::optional<QMargins> forecastFrame(QWidget *window);

} // namespace platform
