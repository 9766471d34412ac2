// SPDX-License-Identifier: GPL-3.0-or-later
#include "button3d.h"

#include "bevel.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOption>

namespace platform {

namespace {

// Space between the face's edge and the dotted focus rectangle drawn around the caption or picture.
constexpr int focusMarginX = 2;
constexpr int focusMarginY = 2;

// The Windows focus rectangle: a one-pixel line of alternate dots.
void drawFocusRect(QPainter &p, const QRect &r, const QColor &colour)
{
    if (r.width() < 1 || r.height() < 1)
        return;
    const QBrush dots(colour, Qt::Dense4Pattern);
    p.setBrushOrigin(r.topLeft());
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), dots);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dots);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), dots);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dots);
}

} // namespace

Button3D::Button3D(QWidget *parent) : QPushButton(parent) { }

void Button3D::setBevelWidth(int pixels)
{
    pixels = qMax(0, pixels);
    if (pixels == bevelWidth_)
        return;
    bevelWidth_ = pixels;
    updateGeometry();
    update();
}

void Button3D::setPicture(const QPixmap &picture)
{
    // Only the look changes: the caption stays the button's text (and so its accessible name, unless
    // the window named the button itself with setAccessibleName).
    picture_ = picture;
    updateGeometry();
    update();
}

QSize Button3D::sizeHint() const
{
    ensurePolished();
    // The thicker frame of a default button, the bevel, and one pixel for the pressed shift.
    const int border = 2 + bevelWidth_ + 1;
    QSize content;
    if (!picture_.isNull()) {
        content = picture_.deviceIndependentSize().toSize()
                  + QSize(2 * (focusMarginX + 1), 2 * (focusMarginY + 1));
    } else {
        const QString caption = text().isEmpty() ? QStringLiteral("X") : text();
        content = fontMetrics().size(Qt::TextShowMnemonic, caption)
                  + QSize(2 * (focusMarginX + 4), 2 * (focusMarginY + 2));
    }
    return content + QSize(2 * border, 2 * border);
}

bool Button3D::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void Button3D::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const bool pressed = isDown() || isChecked();
    const int frameWidth = isDefault() ? 2 : 1;

    const QRect inFrame = rect().adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    if (!inFrame.isValid()) {
        p.fillRect(rect(), bevel::frame);
        return;
    }
    p.fillRect(inFrame, pal.color(QPalette::Button));
    paintFrame(p, rect(), frameWidth);

    // Pressed, the face lies flat; it keeps the bevel's room all the same.
    if (pressed)
        paintPressedEdge(p, inFrame);
    else
        paintBevels(p, inFrame, Bevel::Raised, Bevel::None, bevelWidth_);
    const QRect face = insideBevels(inFrame, Bevel::Raised, Bevel::None, bevelWidth_);
    if (!face.isValid())
        return;
    // Pressed, the caption or picture moves one pixel right and down.
    const QRect content = pressed ? face.translated(1, 1) : face;

    // Nothing spills over the bevel (pressed, the content may use the pixel the bevel gave up).
    const QRect visible = pressed ? content & inFrame : face;
    p.setClipRect(visible);

    QRect focusAround;
    if (!picture_.isNull()) {
        const QSize size = picture_.deviceIndependentSize().toSize();
        const QPoint at(content.left() + (content.width() - size.width()) / 2,
                        content.top() + (content.height() - size.height()) / 2);
        if (isEnabled()) {
            p.drawPixmap(at, picture_);
        } else {
            QStyleOption option;
            option.initFrom(this);
            p.drawPixmap(at, style()->generatedIconPixmap(QIcon::Disabled, picture_, &option));
        }
        focusAround = QRect(at, size);
    } else if (!text().trimmed().isEmpty()) {
        const int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
        p.setFont(font());
        if (isEnabled()) {
            p.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
            p.drawText(content, flags, text(), &focusAround);
        } else {
            // Embossed: a white copy below right, the grey text on top.
            p.setPen(bevel::highlight);
            p.drawText(content.translated(1, 1), flags, text());
            p.setPen(bevel::shadow);
            p.drawText(content, flags, text(), &focusAround);
        }
    }

    if (hasFocus()) {
        const QRect around =
            focusAround.isValid()
                ? focusAround.adjusted(-focusMarginX, -focusMarginY, focusMarginX, focusMarginY)
                : content.adjusted(2, 2, -2, -2);
        drawFocusRect(p, around & visible, pal.color(QPalette::Active, QPalette::ButtonText));
    }
}

} // namespace platform
