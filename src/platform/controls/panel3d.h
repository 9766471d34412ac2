// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 3-D panel: a rectangle with an outer and an inner bevel, a bevel width, and a caption placed by
// one of nine alignments, drawn plain or with a raised (or inset) shadow. It may hold other controls.
// Background and caption colours come from its palette (Window and WindowText).

#include "bevel.h"

#include <QWidget>

namespace platform {

class Panel3D : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)

public:
    using Bevel = platform::Bevel;
    enum class Shading {
        Plain,
        RaisedLight,
        RaisedHeavy,
        InsetLight,
        InsetHeavy
    };

    explicit Panel3D(QWidget *parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString &caption);

    Bevel bevelOuter() const { return outer_; }
    Bevel bevelInner() const { return inner_; }
    int bevelWidth() const { return bevelWidth_; }
    Qt::Alignment alignment() const { return alignment_; }
    Shading shading() const { return shading_; }

    void setBevelOuter(Bevel b);
    void setBevelInner(Bevel b);
    void setBevelWidth(int pixels);
    // One horizontal flag (left, centre, right) combined with one vertical flag (top, centre, bottom).
    void setAlignment(Qt::Alignment a);
    void setShading(Shading s);

    // A caption set on its own by a timer is painted and shown within the same event, rather than
    // by a repaint posted for later, which takes the event loop round once more.
    bool repaintsAtOnce() const { return repaintsAtOnce_; }
    void setRepaintsAtOnce(bool atOnce);

    // The area left for the caption inside the bevels.
    QRect captionRect() const;

signals:
    void captionChanged(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
    int bevelWidth_ = 1;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    Shading shading_ = Shading::Plain;
    bool repaintsAtOnce_ = false;
};

} // namespace platform
