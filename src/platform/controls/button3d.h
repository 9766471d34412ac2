// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 3-D push button: a push button drawn with a bevelled edge of a given width, showing either its
// caption or a picture. Clicks, focus, default button and accessibility are QPushButton's own.

#include <QPixmap>
#include <QPushButton>

namespace platform {

class Button3D : public QPushButton {
    Q_OBJECT

public:
    explicit Button3D(QWidget *parent = nullptr);

    int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int pixels);

    // With a picture the caption is not drawn.
    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap &picture);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The whole rectangle answers the mouse, whatever the widget style says about its bevel.
    bool hitButton(const QPoint &pos) const override;

private:
    int bevelWidth_ = 2;
    QPixmap picture_;
};

} // namespace platform
