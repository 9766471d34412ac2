// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel3d.h"

#include <QAccessible>
#include <QPainter>

namespace platform {

namespace {

// Space kept between the innermost bevel and the caption, so that a shaded caption's offset copies
// (up to 2 px) stay clear of the bevel.
constexpr int captionMargin = 2;

} // namespace

Panel3D::Panel3D(QWidget *parent) : QWidget(parent)
{
    // paintEvent fills the whole panel: what lies beneath it need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel3D::setCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    // The bevels stay as they are: only what lies inside them is painted again.
    const QRect inside = insideBevels(rect(), outer_, inner_, bevelWidth_);
    if (repaintsAtOnce_)
        repaint(inside);
    else
        update(inside);
    emit captionChanged(caption_);
    // A screen reader reads the panel through its caption (see accessibility.cpp): tell it. With
    // none listening, Qt would still build and cache the panel's accessible interface for nothing.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Panel3D::setRepaintsAtOnce(bool atOnce)
{
    repaintsAtOnce_ = atOnce;
}

void Panel3D::setBevelOuter(Bevel b)
{
    if (b == outer_)
        return;
    outer_ = b;
    update();
}

void Panel3D::setBevelInner(Bevel b)
{
    if (b == inner_)
        return;
    inner_ = b;
    update();
}

void Panel3D::setBevelWidth(int pixels)
{
    pixels = qMax(0, pixels);
    if (pixels == bevelWidth_)
        return;
    bevelWidth_ = pixels;
    update();
}

void Panel3D::setAlignment(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;
    if (a == alignment_)
        return;
    alignment_ = a;
    update();
}

void Panel3D::setShading(Shading s)
{
    if (s == shading_)
        return;
    shading_ = s;
    update();
}

QRect Panel3D::captionRect() const
{
    const QRect inside = insideBevels(rect(), outer_, inner_, bevelWidth_);
    const QRect caption =
        inside.adjusted(captionMargin, captionMargin, -captionMargin, -captionMargin);
    return caption.isValid() ? caption : QRect(inside.center(), QSize(0, 0));
}

void Panel3D::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, palette().color(QPalette::Window));

    const QRect r = paintBevels(p, all, outer_, inner_, bevelWidth_);

    if (caption_.isEmpty() || !r.isValid())
        return;

    // Offset copies of the caption must not spill over the bevels.
    p.setClipRect(r);
    p.setFont(font());
    const QRect text = captionRect();
    // A line taller than the caption's rectangle may use the margin up to the bevels: a low panel
    // such as the editor's help line would otherwise lose its descenders.
    const int flags = int(alignment_) | Qt::TextWordWrap | Qt::TextDontClip;

    auto drawAt = [&](const QColor &colour, int dx, int dy) {
        p.setPen(colour);
        p.drawText(text.translated(dx, dy), flags, caption_);
    };

    // Raised text is lit from the top left: highlight above-left, shadow below-right. Inset text is
    // the reverse. The heavy variants double the shadow.
    switch (shading_) {
    case Shading::Plain:
        break;
    case Shading::RaisedLight:
        drawAt(bevel::highlight, -1, -1);
        drawAt(bevel::shadow, 1, 1);
        break;
    case Shading::RaisedHeavy:
        drawAt(bevel::highlight, -1, -1);
        drawAt(bevel::shadow, 2, 2);
        drawAt(bevel::shadow, 1, 1);
        break;
    case Shading::InsetLight:
        drawAt(bevel::shadow, -1, -1);
        drawAt(bevel::highlight, 1, 1);
        break;
    case Shading::InsetHeavy:
        drawAt(bevel::shadow, -2, -2);
        drawAt(bevel::shadow, -1, -1);
        drawAt(bevel::highlight, 1, 1);
        break;
    }
    drawAt(palette().color(QPalette::WindowText), 0, 0);
}

} // namespace platform
