#include "panel3d.h"

#include "platform/look/look.h"

#include <QAccessible>
#include <QPainter>

namespace platform {

namespace {

// The fixed colours of the Windows 3.x "3-D controls" kit: bevels do not follow the palette, only the
// face (Window) and the caption (WindowText) do.
const QColor &highlightColour = colour::white;
const QColor &shadowColour = colour::darkGrey;

// Space kept between the innermost bevel and the caption, so that a shaded caption's offset copies
// (up to 2 px) stay clear of the bevel.
constexpr int captionMargin = 2;

// Draws a bevel `width` pixels wide just inside `r` and returns the rectangle left inside it.
// Each ring gives the top and left edges (but not the top-right or bottom-left corner pixel) to
// `topLeft`, and the bottom and right edges, corners included, to `bottomRight`; ring after ring this
// splits the corners along the diagonal, as Windows draws them.
QRect drawBevel(QPainter &p, QRect r, int width, Panel3D::Bevel bevel)
{
    if (bevel == Panel3D::Bevel::None || width <= 0)
        return r;
    const QColor &topLeft = bevel == Panel3D::Bevel::Raised ? highlightColour : shadowColour;
    const QColor &bottomRight = bevel == Panel3D::Bevel::Raised ? shadowColour : highlightColour;
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

// The rectangle inside both bevels (and the 1-px gap between them), before the caption margin.
QRect interiorRect(const QRect &r, Panel3D::Bevel outer, Panel3D::Bevel inner, int width)
{
    const bool hasOuter = outer != Panel3D::Bevel::None && width > 0;
    const bool hasInner = inner != Panel3D::Bevel::None && width > 0;
    int inset = 0;
    if (hasOuter)
        inset += width;
    if (hasOuter && hasInner)
        inset += 1; // the gap
    if (hasInner)
        inset += width;
    return r.adjusted(inset, inset, -inset, -inset);
}

} // namespace

Panel3D::Panel3D(QWidget *parent)
    : QWidget(parent)
{
}

void Panel3D::setCaption(const QString &caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
    emit captionChanged(caption_);
    // A screen reader reads the panel through its caption (see accessibility.cpp): tell it.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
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
    const QRect inside = interiorRect(rect(), outer_, inner_, bevelWidth_);
    const QRect caption = inside.adjusted(captionMargin, captionMargin, -captionMargin, -captionMargin);
    return caption.isValid() ? caption : QRect(inside.center(), QSize(0, 0));
}

void Panel3D::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, palette().color(QPalette::Window));

    QRect r = drawBevel(p, all, bevelWidth_, outer_);
    if (outer_ != Bevel::None && inner_ != Bevel::None && bevelWidth_ > 0)
        r.adjust(1, 1, -1, -1); // the gap, already in the background colour
    r = drawBevel(p, r, bevelWidth_, inner_);

    if (caption_.isEmpty() || !r.isValid())
        return;

    // Offset copies of the caption must not spill over the bevels.
    p.setClipRect(r);
    p.setFont(font());
    const QRect text = captionRect();
    const int flags = int(alignment_) | Qt::TextWordWrap;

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
        drawAt(highlightColour, -1, -1);
        drawAt(shadowColour, 1, 1);
        break;
    case Shading::RaisedHeavy:
        drawAt(highlightColour, -1, -1);
        drawAt(shadowColour, 2, 2);
        drawAt(shadowColour, 1, 1);
        break;
    case Shading::InsetLight:
        drawAt(shadowColour, -1, -1);
        drawAt(highlightColour, 1, 1);
        break;
    case Shading::InsetHeavy:
        drawAt(shadowColour, -2, -2);
        drawAt(shadowColour, -1, -1);
        drawAt(highlightColour, 1, 1);
        break;
    }
    drawAt(palette().color(QPalette::WindowText), 0, 0);
}

} // namespace platform
