// SPDX-License-Identifier: GPL-3.0-or-later
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace platform {

// Switches Qt's scaling off through the environment, then converts lengths by the primary screen's
// logical DPI. The overloads without a dpi ask logicalDpi() at every call and hand it to those
// that calculate.
void prepareDpiScaling()
{
    // Only presence counts: even a value of "0" leaves all three variables as they are.
    if (qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
        return;
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Desktops that set these for Qt's scaling announce the same resolution in Xft.dpi.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

int logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

int wholeScale(int dpi)
{
    // The division drops the fraction, so 144 dpi gives 1; max keeps a dpi below 96 from giving 0.
    return std::max(1, dpi / 96);
}

int wholeScale()
{
    return wholeScale(logicalDpi());
}

int twipsToPixels(int twips, int dpi)
{
    return int(std::lround(double(twips) * dpi / 1440.0));
}

int twipsToPixels(int twips)
{
    return twipsToPixels(twips, logicalDpi());
}

QRect toPixels(const TwipsRect &r, int dpi)
{
    // Sizes are rounded apart from positions: at 96 dpi a left and width of 8 twips give 1 + 1
    // pixels, though 16 twips alone give 1.
    return QRect(twipsToPixels(r.left, dpi), twipsToPixels(r.top, dpi), twipsToPixels(r.width, dpi),
                 twipsToPixels(r.height, dpi));
}

QRect toPixels(const TwipsRect &r)
{
    return toPixels(r, logicalDpi());
}

} // namespace platform
