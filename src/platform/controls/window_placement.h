// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Centring a window on the screen by its outer size, frame included.

#include <QMargins>

#include <optional>

class QWidget;

namespace platform {

// Centres window now. A window that is not yet shown is centred with the frame the desktop says it
// will give it; where the desktop cannot say, it is centred again, once, as soon as it is framed.
// A centred window stands for itself: no window manager is told to place it over another window.
void centreOnScreen(QWidget *window);

// Asks the desktop now for the frame it will give window, made but not yet centred or shown, so
// that the answer is in when the window is centred; where the desktop cannot say, nothing is done.
void askForFrameEarly(QWidget *window);

// How the desktop is asked for the frame it will give a window that is not yet shown: ask as soon
// as the window is made, read (nothing when it cannot say) just before it is shown. None is set
// until the program sets one.
using FrameRequest = void (*)(QWidget *window);
using FrameForecast = std::optional<QMargins> (*)(QWidget *window);
void setFrameForecast(FrameRequest ask, FrameForecast read);

} // namespace platform
