// SPDX-License-Identifier: GPL-3.0-or-later
#include "look.h"

#include "raster_font.h"
#include "platform/twips.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <fontconfig/fontconfig.h>

#include <future>
#include <system_error>
#include <vector>

namespace platform {

namespace {
const QString fontFamily = QStringLiteral("MS Sans Serif");
const QString wineFont = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");

QPalette classicPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, colour::lightGrey);
    p.setColor(QPalette::WindowText, colour::black);
    p.setColor(QPalette::Base, colour::white);
    p.setColor(QPalette::AlternateBase, colour::white);
    p.setColor(QPalette::Text, colour::black);
    p.setColor(QPalette::Button, colour::lightGrey);
    p.setColor(QPalette::ButtonText, colour::black);
    p.setColor(QPalette::Light, colour::white);
    p.setColor(QPalette::Midlight, colour::lightGrey);
    p.setColor(QPalette::Mid, colour::darkGrey);
    p.setColor(QPalette::Dark, colour::darkGrey);
    p.setColor(QPalette::Shadow, colour::black);
    p.setColor(QPalette::Highlight, QColor(0, 0, 128));
    p.setColor(QPalette::HighlightedText, colour::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, colour::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, colour::darkGrey);
    return p;
}

// The control font's strikes and its faces at 96 dpi, the common screen; larger screens add theirs
// once the screen is known.
struct PreparedFont {
    std::vector<RasterStrike> strikes;
    RasterFaces atOneFactor;
};

PreparedFont prepareFont()
{
    // Fontconfig reads the desktop's whole configuration when the first font is looked up, and
    // the first window waited for it; nothing here needs the display.
    FcInit();
    PreparedFont font;
    if (QFile::exists(wineFont)) {
        font.strikes = readStrikes(wineFont);
        font.atOneFactor = facesOf(font.strikes, 1, 1);
    }
    return font;
}

std::future<PreparedFont> &preparation()
{
    static std::future<PreparedFont> started;
    return started;
}
} // namespace

QFont controlFont(double points, bool bold)
{
    QFont f(fontFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

void prepareClassicLook()
{
    try {
        preparation() = std::async(std::launch::async, prepareFont);
    } catch (const std::system_error &) {
        // No thread to be had: applyClassicLook reads the font itself.
    }
}

void applyClassicLook(QApplication &app)
{
    const PreparedFont font = preparation().valid() ? preparation().get() : prepareFont();
    RasterFaces faces = font.atOneFactor;
    const RasterFaces larger = facesOf(font.strikes, 2, wholeScale());
    faces.regular.append(larger.regular);
    faces.bold.append(larger.bold);
    // The font is bitmap-only: its strikes go to Qt as faces of their own, sized and emboldened
    // as Windows did. The file itself stays out of Qt's reach, or Qt would offer its first strike
    // at the wrong size. Should the file ever come with outlines, Qt can take it as it is.
    if (QFile::exists(wineFont) && addRasterFaces(faces) == 0)
        QFontDatabase::addApplicationFont(wineFont);
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
        app.setStyle(style);
    app.setPalette(classicPalette());
    app.setFont(controlFont());
}

} // namespace platform
