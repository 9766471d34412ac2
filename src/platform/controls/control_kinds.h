// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each kind of control takes from its row of a form's table. A new kind that needs more than
// QWidget's share (font, colours, accessible texts) gets its overloads here; overload resolution
// picks the nearest base, so a subclass of a kind listed here needs nothing.

#include "button3d.h"
#include "panel3d.h"
#include "picture_box.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QColor>
#include <QLabel>
#include <QString>

#include <optional>

namespace platform {

struct FontSpec {
    double points = 8.25;
    bool bold = true;
};

struct Look {
    std::optional<FontSpec> font; // the default control font when absent
    std::optional<QColor> text;   // the standard colour when absent
    std::optional<QColor> back;   // the standard colour when absent
    bool transparent = false;     // the container shows through
    // 3-D panels
    Panel3D::Bevel outer = Panel3D::Bevel::Raised;
    Panel3D::Bevel inner = Panel3D::Bevel::None;
    int bevelWidth = 1; // also the 3-D push button's
    Panel3D::Shading shading = Panel3D::Shading::Plain;
    // panels and labels
    Qt::Alignment align = Qt::AlignCenter;
    bool border = false;                  // labels: a single-line border
    bool wrap = true;                     // labels: wrap at word boundaries
    const char *const *picture = nullptr; // 3-D push buttons and pictures: an XPM image
    const char *accessibleName = nullptr; // a picture button's spoken name
    // What a screen reader says a label is for. A label's name is its text, so it gets no name.
    const char *accessibleDescription = nullptr;
};

void applyLook(QWidget *w, const Look &look);
void applyLook(Panel3D *w, const Look &look);
void applyLook(Button3D *w, const Look &look);
void applyLook(QLabel *w, const Look &look);
void applyLook(PictureBox *w, const Look &look);
// Lists and drop-down lists draw their entries on the back colour.
void applyLook(QAbstractItemView *w, const Look &look);
void applyLook(QComboBox *w, const Look &look);

// Kinds with a text of their own show the caption; the others ignore it.
template <class Widget> void setCaption(Widget *w, const QString &caption)
{
    if constexpr (requires { w->setCaption(caption); })
        w->setCaption(caption);
    else if constexpr (requires { w->setText(caption); })
        w->setText(caption);
}

} // namespace platform
