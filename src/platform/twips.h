#pragma once
// Twips (1/1440 inch) to pixels at the screen's logical resolution: 15 twips a pixel at 96 dpi.

#include <QRect>

namespace platform {

// The primary screen's logical dots per inch; 96 without a screen.
int logicalDpi();

int twipsToPixels(int twips, int dpi);
int twipsToPixels(int twips);

// A rectangle given as left, top, width and height in twips; each converted on its own.
struct TwipsRect {
    int left, top, width, height;
};
QRect toPixels(const TwipsRect &r, int dpi);
QRect toPixels(const TwipsRect &r);

} // namespace platform
