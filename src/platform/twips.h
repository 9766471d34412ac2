// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Twips (1/1440 inch) to pixels at the screen's logical resolution: 15 twips a pixel at 96 dpi.

#include <QRect>

namespace platform {

// Call before the QApplication exists. The program scales by the screen's logical DPI itself: twips
// to pixels, pictures and the bitmap control font by whole factors. Qt's own high-DPI scaling
// would instead enlarge the finished drawing, which it cannot do for bitmap glyphs (they keep
// their size and only their places spread), so it is turned off with the scale factors that
// would drive it still (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS), unless the environment sets
// QT_ENABLE_HIGHDPI_SCALING. Qt then reports a screen of Xft.dpi or QT_FONT_DPI as it is.
void prepareDpiScaling();

// The primary screen's logical dots per inch; 96 without a screen.
int logicalDpi();

// The whole factor pictures and bitmap font strikes grow by at dpi, never past what the twips
// grow by: 1 below 192 dpi, 2 below 288, and so on.
int wholeScale(int dpi);
int wholeScale();

int twipsToPixels(int twips, int dpi);
int twipsToPixels(int twips);

// A rectangle given as left, top, width and height in twips; each converted on its own.
struct TwipsRect {
    int left, top, width, height;
};
QRect toPixels(const TwipsRect &r, int dpi);
QRect toPixels(const TwipsRect &r);

} // namespace platform
