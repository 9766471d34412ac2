// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edges of the 3-D controls: bevels of light and dark rings, and a push button's black frame,
// all in the fixed colours of the Windows 3.x "3-D controls" kit. Only faces and captions follow
// the palette.

#include "platform/look/look.h"

#include <QRect>

class QPainter;

namespace platform {

enum class Bevel {
    None,
    Raised,
    Inset
};

namespace bevel {
inline const QColor &highlight = colour::white; // lit edges, the highlight of shaded text
inline const QColor &shadow = colour::darkGrey; // shaded edges, the shadow of shaded text
inline const QColor &frame = colour::black;     // a push button's frame
} // namespace bevel

// An outer and an inner bevel, each `width` pixels wide, just inside `r`, with a 1-px gap between
// them when both show. Returns the rectangle the rings left inside, which is empty or invalid
// when `r` is too small for them.
QRect paintBevels(QPainter &p, const QRect &r, Bevel outer, Bevel inner, int width);

// The rectangle inside both bevels and their gap, however small `r` is.
QRect insideBevels(const QRect &r, Bevel outer, Bevel inner, int width);

// A black frame `width` pixels wide just inside `r`, its four outermost corner pixels left out so
// that a button's corners look rounded.
void paintFrame(QPainter &p, const QRect &r, int width);

// A pressed button's edge: one shadow line along the top and the left, nothing bottom and right.
void paintPressedEdge(QPainter &p, const QRect &r);

} // namespace platform
