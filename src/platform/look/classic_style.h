// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's "Windows" style as it is, but for the menu bar's overflow button: Qt gives it an icon read
// from PNG files when the menu bar is made, which wakes the image reader and every image plug-in
// in front of the first window. The button shows only when the menus overflow the bar; its
// chevron is drawn here instead.

#include <QProxyStyle>

namespace platform {

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

} // namespace platform
