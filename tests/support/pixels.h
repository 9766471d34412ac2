// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading drawn controls back pixel by pixel: grabs, the classic colours, bounding boxes, fonts
// that draw exact colours, and a count of paint events.

#include "platform/look/look.h"

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

namespace pixels {

inline const QRgb white = qRgb(255, 255, 255);
inline const QRgb darkGrey = qRgb(128, 128, 128);
inline const QRgb lightGrey = qRgb(192, 192, 192);
inline const QRgb black = qRgb(0, 0, 0);
inline const QRgb red = qRgb(255, 0, 0);

inline QImage grabImage(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QString colourName(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The bounding box of the pixels within `area` for which `match` holds; null if there are none.
template <typename Match> QRect boundsOf(const QImage &img, const QRect &area, Match match)
{
    QRect box;
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline QRect boundsOf(const QImage &img, const QRect &area, QRgb colour)
{
    return boundsOf(img, area, [colour](QRgb p) { return p == colour; });
}

// The bounding box of the pixels that differ between two images of one size.
inline QRect changedBetween(const QImage &a, const QImage &b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// Text pixels, antialiased or not: clearly darker than the light grey face.
inline bool isDark(QRgb p)
{
    return qGray(p) < 100;
}

// Fonts that draw exact colours (no antialiasing), so that text, highlight and shadow pixels can be
// told apart. The classic control font ("MS Sans Serif", a bitmap font) comes in a few sizes only.
inline QFont crispFont()
{
    QFont f = platform::controlFont();
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

inline QFont scalableFont(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

inline QPixmap redSquare(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::red);
    return pm;
}

// Empty when `big` is `small` with each pixel made a square of factor x factor pixels of its very
// colour and alpha; otherwise where the first one differs.
inline QString enlargementMismatch(const QImage &small, const QImage &big, int factor)
{
    const QImage a = small.convertToFormat(QImage::Format_ARGB32);
    const QImage b = big.convertToFormat(QImage::Format_ARGB32);
    if (b.size() != a.size() * factor)
        return QStringLiteral("%1x%2 is not %3 times %4x%5")
            .arg(b.width())
            .arg(b.height())
            .arg(factor)
            .arg(a.width())
            .arg(a.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != a.pixel(x / factor, y / factor))
                return QStringLiteral("pixel (%1,%2) is #%3, not #%4 of (%5,%6)")
                    .arg(x)
                    .arg(y)
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(a.pixel(x / factor, y / factor), 8, 16, QLatin1Char('0'))
                    .arg(x / factor)
                    .arg(y / factor);
    return {};
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace pixels
