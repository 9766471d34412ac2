// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bitmap-only font, sized and emboldened as Windows did it for raster fonts. Qt takes only the
// first strike of a bitmap-only TrueType file and sizes it by its full cell height, whereas Windows
// picks a strike by its em height (cell height minus internal leading), so 8.25 pt and 9.75 pt get
// different strikes. Windows made raster text bold by overstriking: every glyph drawn twice, one
// pixel apart, its cell one pixel wider; Qt can embolden outlines only. So each strike is handed
// to Qt as a font of its own, once as it is and once overstruck.

#include "platform/look/strike_faces.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace platform {

// One PCF font per bitmap strike of a font file, in strike order. Each has the file's family and
// foundry, the strike's ascent, descent and characters outside the private use area (encoded as
// Unicode code points), and as its pixel size the strike's em height. Regular faces hold the
// strike's glyphs unchanged, bold faces hold them overstruck.
//
// With a maxFactor above 1, each strike follows again enlarged by every whole factor up to it
// (see strikeFaces): Qt matches a bitmap font by pixel size, so on a screen of twice 96 dpi a
// font gets its 96 dpi strike with every pixel doubled, which Qt cannot draw a bitmap glyph as.
// Faces are in factor order, and in strike order within one factor.
struct RasterFaces {
    QList<QByteArray> regular;
    QList<QByteArray> bold;
};

// Empty when the file cannot be read, has outlines (Qt sizes and emboldens those itself) or has no
// strikes or no Unicode map.
RasterFaces rasterFaces(const QString &fontFile, int maxFactor = 1);

// The two steps of rasterFaces: the file's strikes, read without Qt's GUI and so on any thread;
// and their faces for the factors from firstFactor to lastFactor.
std::vector<RasterStrike> readStrikes(const QString &fontFile);
RasterFaces facesOf(const std::vector<RasterStrike> &strikes, int firstFactor, int lastFactor);

// Registers faces with Qt; returns how many it took.
int addRasterFaces(const RasterFaces &faces);

} // namespace platform
