// SPDX-License-Identifier: GPL-3.0-or-later
#include "classic_style.h"

#include "platform/twips.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>

namespace platform {

namespace {
// A double chevron pointing right, black on nothing.
const char *const chevron[] = {
    "8 7 2 1",  "  c None", "# c #000000", "##  ##  ", " ##  ## ",
    "  ##  ##", "   ##  #", "  ##  ##",    " ##  ## ", "##  ##  ",
};
} // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) { }

QIcon ClassicStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(QPixmap(chevron));
    case SP_ToolBarVerticalExtensionButton:
        // Turned clockwise, the right-pointing chevron points down.
        return QIcon(QPixmap(chevron).transformed(QTransform().rotate(90)));
    case SP_DirOpenIcon:
    case SP_DirClosedIcon:
    case SP_DriveHDIcon:
        if (scale() > 1) {
            // Asked of the base class, not of our own pixelMetric(), which has the factor in it
            // already: a 16-pixel icon at scale 2 would be fetched at 32 and then doubled again to
            // 64.
            const int small = QProxyStyle::pixelMetric(PM_SmallIconSize, option, widget);
            const QPixmap drawn =
                QProxyStyle::standardIcon(icon, option, widget).pixmap(small, small);
            return QIcon(drawn.scaled(drawn.size() * scale(), Qt::IgnoreAspectRatio,
                                      Qt::FastTransformation));
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

// Worked out at the first call and kept, 0 standing for not yet known; a resolution that changes
// later is not noticed. The drawingSmall_ test comes first so that it overrides the kept value.
int ClassicStyle::scale() const
{
    if (drawingSmall_)
        return 1;
    if (scale_ == 0)
        scale_ = wholeScale();
    return scale_;
}

// Since scale() is 1 while drawComplexControl() paints its small picture, the base style gets
// 96-dpi measures when it asks back through here.
int ClassicStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                              const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
    case PM_SmallIconSize:
        return value * scale();
    default:
        return value;
    }
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const int k = scale();
    // The cast gives null for an option that is no slider's. With a factor of 1 there is nothing
    // to enlarge.
    if (control != CC_ScrollBar || !bar || k == 1) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Drawn as at 96 dpi, then every pixel repeated.
    QStyleOptionSlider small(*bar);
    // QSize's own division rounds; a part pixel is a whole one here.
    small.rect = QRect(0, 0, (bar->rect.width() + k - 1) / k, (bar->rect.height() + k - 1) / k);
    QImage image(small.rect.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the style need not paint all of them.
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is read below.
        QPainter onImage(&image);
        drawingSmall_ = true;
        QProxyStyle::drawComplexControl(control, &small, &onImage, widget);
        drawingSmall_ = false;
    }
    // A bar 33 pixels wide at k = 2 is drawn 17 wide and comes out 34, one pixel over; rounded
    // down to 16 it would come out 32 and leave a bare line. The small drawing starts at 0,0, so
    // the bar's own position comes in only here.
    painter->drawImage(bar->rect.topLeft(), image.scaled(image.size() * k, Qt::IgnoreAspectRatio,
                                                         Qt::FastTransformation));
}

} // namespace platform
