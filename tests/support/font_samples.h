// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control font's file and text drawn with it, read back as dark pixels.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRawFont>
#include <QString>

namespace samples {

inline const QString wineFont = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
inline const QString word = QStringLiteral("Batch Files");

// The strikes of the font file, as FreeType reports them: full cell height, ascent, descent.
// Windows goes by the em height, the cell less the room for accents above the capitals: 2, 3 and 4
// pixels here.
struct Strike {
    int cell, em, ascent, descent;
};
inline const Strike strikes[] = {{13, 11, 11, 2}, {16, 13, 13, 3}, {20, 16, 16, 4}};

inline QImage render(const QString &text, const QFont &font, QSize size = {})
{
    const QFontMetrics fm(font);
    if (size.isEmpty())
        size = QSize(fm.horizontalAdvance(text) + 8, fm.height() + 4);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(2, 2 + fm.ascent(), text);
    return img;
}

inline bool dark(const QImage &img, int x, int y)
{
    return x >= 0 && x < img.width() && qGray(img.pixel(x, y)) < 128;
}

// How many horizontal runs of dark pixels there are of each length.
inline QMap<int, int> runLengths(const QImage &img)
{
    QMap<int, int> runs;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= img.width(); ++x) {
            if (x < img.width() && dark(img, x, y)) {
                ++run;
            } else if (run > 0) {
                ++runs[run];
                run = 0;
            }
        }
    }
    return runs;
}

// Every character of a font that QChar can hold, but for the private use area, which no code page
// maps to and the faces leave out.
inline QString charactersOf(const QRawFont &font)
{
    QString chars;
    for (uint code = 0x20; code <= 0xFFFF; ++code)
        if (!QChar::isSurrogate(code) && QChar::category(code) != QChar::Other_PrivateUse
            && font.supportsCharacter(code))
            chars += QChar(char16_t(code));
    return chars;
}

} // namespace samples
