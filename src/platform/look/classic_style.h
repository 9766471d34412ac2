// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's "Windows" style as it is, but for the menu bar's overflow button: Qt gives it an icon read
// from PNG files when the menu bar is made, which wakes the image reader and every image plug-in
// in front of the first window. The button shows only when the menus overflow the bar; its
// chevron is drawn here instead.
//
// On a screen of twice 96 dpi or more, scroll bars and the small pictures (the folders and drives
// of the directory and drive lists) are their 96-dpi drawing with every pixel repeated, as the
// control font's text is, so that they keep their size beside the controls, which are laid out in
// twips.

#include <QProxyStyle>

namespace platform {

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;

private:
    // The whole factor of the screen's resolution over 96 dpi; 1 while a part is drawn at 96 dpi.
    int scale() const;

    mutable int scale_ = 0;
    mutable bool drawingSmall_ = false;
};

} // namespace platform
