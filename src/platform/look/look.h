// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed look: Qt's "Windows" style, the classic colours and the "MS Sans Serif" font, whatever
// the desktop theme says.

#include <QColor>
#include <QFont>

class QApplication;

namespace platform {

namespace colour {
inline const QColor lightGrey{192, 192, 192};
inline const QColor darkGrey{128, 128, 128};
inline const QColor red{255, 0, 0};
inline const QColor yellow{255, 255, 0};
inline const QColor black{0, 0, 0};
inline const QColor white{255, 255, 255};
inline const QColor lightBlue{128, 128, 255};
inline const QColor teal{0, 128, 128};
inline const QColor charcoal{64, 64, 64};
} // namespace colour

// The look in three steps, so that loading the control font keeps off the start-up's critical path
// (see control_font_loading.h): prepareClassicLook before the application object exists, then
// applyClassicLook, then awaitClassicLook before the first window is laid out (the form builder
// does it for every form it builds). applyClassicLook alone does it all at once.
void prepareClassicLook();
void applyClassicLook(QApplication &app);
void awaitClassicLook();

// "MS Sans Serif" at the given size; the default control font is 8.25 pt bold.
QFont controlFont(double points = 8.25, bool bold = true);

} // namespace platform
