// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Centring a window on the screen by its outer size, frame included.

class QWidget;

namespace platform {

// Centres window now. A window that is not yet shown has no frame yet: it is centred again, once,
// as soon as the window manager has framed it.
void centreOnScreen(QWidget *window);

} // namespace platform
