// SPDX-License-Identifier: GPL-3.0-or-later
#include "bevel.h"

#include <QPainter>

namespace platform {

namespace {

bool shows(Bevel b, int width)
{
    return b != Bevel::None && width > 0;
}

// Each ring gives the top and left edges (but not the top-right or bottom-left corner pixel) to
// `topLeft`, and the bottom and right edges, corners included, to `bottomRight`; ring after ring
// this splits the corners along the diagonal, as Windows draws them.
QRect paintRings(QPainter &p, QRect r, int width, Bevel bevel)
{
    if (!shows(bevel, width))
        return r;
    const QColor &topLeft = bevel == Bevel::Raised ? bevel::highlight : bevel::shadow;
    const QColor &bottomRight = bevel == Bevel::Raised ? bevel::shadow : bevel::highlight;
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

} // namespace

QRect paintBevels(QPainter &p, const QRect &r, Bevel outer, Bevel inner, int width)
{
    QRect inside = paintRings(p, r, width, outer);
    if (shows(outer, width) && shows(inner, width))
        inside.adjust(1, 1, -1, -1); // the gap keeps the face's colour
    return paintRings(p, inside, width, inner);
}

QRect insideBevels(const QRect &r, Bevel outer, Bevel inner, int width)
{
    int inset = 0;
    if (shows(outer, width))
        inset += width;
    if (shows(outer, width) && shows(inner, width))
        inset += 1;
    if (shows(inner, width))
        inset += width;
    return r.adjusted(inset, inset, -inset, -inset);
}

void paintFrame(QPainter &p, const QRect &r, int width)
{
    for (int i = 0; i < width; ++i) {
        const QRect ring = r.adjusted(i, i, -i, -i);
        const int cut = i == 0 ? 1 : 0;
        p.fillRect(QRect(ring.left() + cut, ring.top(), ring.width() - 2 * cut, 1), bevel::frame);
        p.fillRect(QRect(ring.left() + cut, ring.bottom(), ring.width() - 2 * cut, 1),
                   bevel::frame);
        p.fillRect(QRect(ring.left(), ring.top() + cut, 1, ring.height() - 2 * cut), bevel::frame);
        p.fillRect(QRect(ring.right(), ring.top() + cut, 1, ring.height() - 2 * cut), bevel::frame);
    }
}

void paintPressedEdge(QPainter &p, const QRect &r)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), bevel::shadow);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), bevel::shadow);
}

} // namespace platform
