#pragma once
// Bold for a bitmap-only font. Windows made raster text bold by overstriking: every glyph drawn
// twice, one pixel apart, its cell one pixel wider. Qt can embolden outlines only, so the bold face
// is built here from the regular face's strikes and handed to Qt as a font of its own.

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// One PCF font per bitmap strike of fontFile: same family, foundry, pixel size, ascent, descent
// and characters (encoded as Unicode code points), weight Bold, each glyph overstruck. Empty when
// the file cannot be read, has outlines (Qt emboldens those itself) or has no strikes or no
// Unicode map.
QList<QByteArray> overstruckBoldFaces(const QString &fontFile);

// Registers those faces with Qt; returns how many it took.
int addOverstruckBoldFont(const QString &fontFile);

} // namespace platform
