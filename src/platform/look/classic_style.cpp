// SPDX-License-Identifier: GPL-3.0-or-later
#include "classic_style.h"

#include <QIcon>
#include <QPixmap>
#include <QStyleFactory>
#include <QTransform>

namespace platform {

namespace {
// A double chevron pointing right, black on nothing.
const char *const chevron[] = {
    "8 7 2 1",
    "  c None",
    "# c #000000",
    "##  ##  ",
    " ##  ## ",
    "  ##  ##",
    "   ##  #",
    "  ##  ##",
    " ##  ## ",
    "##  ##  ",
};
} // namespace

// QProxyStyle takes ownership of the created style, so nothing here deletes it.
ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

QIcon ClassicStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return QIcon(QPixmap(chevron));
    case SP_ToolBarVerticalExtensionButton:
        // A positive angle turns clockwise because y grows downwards, so the right-pointing
        // chevron points down and its 8 by 7 pixels become 7 by 8.
        return QIcon(QPixmap(chevron).transformed(QTransform().rotate(90)));
    default:
        // Passing option and widget on lets the base style answer for the remaining icons as if
        // asked directly.
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

} // namespace platform
