// SPDX-License-Identifier: GPL-3.0-or-later
#include "look.h"

#include "classic_style.h"
#include "control_font_loading.h"
#include "platform/twips.h"

#include <QApplication>
#include <QPalette>

namespace platform {

namespace {
// Gives the application a fixed look while its font file is loaded through control_font. The first
// call starts the reading, the second starts registration of the same path and puts style, palette
// and default font on the application, and the last waits until registration is done. Fonts are
// requested by family name, so text laid out before that wait may be matched to another font.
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
    // A setColor without a group sets the role for all groups, so these disabled greys must come
    // last or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, colour::darkGrey);
    return p;
}
} // namespace

QFont controlFont(double points, bool bold)
{
    QFont f(fontFamily);
    // Takes fractions: 8.25 pt at 96 dpi is exactly 11 pixels.
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

void prepareClassicLook()
{
    control_font::startReading(wineFont);
}

void applyClassicLook(QApplication &app)
{
    control_font::startRegistering(wineFont, wholeScale());
    // The application takes ownership of the style.
    app.setStyle(new ClassicStyle);
    app.setPalette(classicPalette());
    app.setFont(controlFont());
}

void awaitClassicLook()
{
    control_font::awaitRegistered();
}

} // namespace platform
