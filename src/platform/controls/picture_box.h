// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture control: shows one image stretched to fill its whole rectangle. It takes no input.

#include <QPixmap>
#include <QWidget>

namespace platform {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
};

} // namespace platform
