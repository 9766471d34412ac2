// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_kinds.h"

#include "platform/look/look.h"
#include "platform/twips.h"

#include <QPixmap>

namespace platform {

namespace {
// A picture grows with the screen by whole factors only, each pixel a square: never blurred.
QPixmap screenPicture(const char *const *xpm)
{
    const QPixmap drawn(xpm);
    const int factor = wholeScale();
    return factor == 1
               ? drawn
               : drawn.scaled(drawn.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
} // namespace

void applyLook(QWidget *w, const Look &look)
{
    w->setFont(look.font ? controlFont(look.font->points, look.font->bold) : controlFont());
    QPalette p = w->palette();
    if (look.text) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Active, role, *look.text),
                p.setColor(QPalette::Inactive, role, *look.text);
    }
    if (look.back) {
        p.setColor(QPalette::Window, *look.back);
        w->setAutoFillBackground(!look.transparent);
    }
    w->setPalette(p);
    if (look.accessibleName)
        w->setAccessibleName(QString::fromLatin1(look.accessibleName));
    if (look.accessibleDescription)
        w->setAccessibleDescription(QString::fromLatin1(look.accessibleDescription));
}

void applyLook(Panel3D *w, const Look &look)
{
    // The cast picks the QWidget overload; without it this call would resolve to this same
    // function and recurse without end.
    applyLook(static_cast<QWidget *>(w), look);
    w->setBevelOuter(look.outer);
    w->setBevelInner(look.inner);
    w->setBevelWidth(look.bevelWidth);
    w->setShading(look.shading);
    w->setAlignment(look.align);
}

void applyLook(Button3D *w, const Look &look)
{
    applyLook(static_cast<QWidget *>(w), look);
    w->setBevelWidth(look.bevelWidth);
    if (look.picture)
        w->setPicture(screenPicture(look.picture));
}

void applyLook(QLabel *w, const Look &look)
{
    applyLook(static_cast<QWidget *>(w), look);
    w->setAlignment(look.align);
    w->setWordWrap(look.wrap);
    // Set again whether or not there is a back colour, so an opaque label also fills when it keeps
    // the standard one.
    w->setAutoFillBackground(!look.transparent);
    if (look.border)
        w->setFrameStyle(QFrame::Box | QFrame::Plain), w->setLineWidth(1);
}

void applyLook(PictureBox *w, const Look &look)
{
    applyLook(static_cast<QWidget *>(w), look);
    // Unlike a 3-D button's, this picture is handed over unscaled.
    if (look.picture)
        w->setPicture(QPixmap(look.picture));
}

namespace {
// Entries are drawn on the Base role, while the QWidget share sets only Window.
void paintEntriesOn(QWidget *w, const Look &look)
{
    if (!look.back)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, *look.back);
    w->setPalette(p);
}
} // namespace

void applyLook(QAbstractItemView *w, const Look &look)
{
    applyLook(static_cast<QWidget *>(w), look);
    paintEntriesOn(w, look);
}

void applyLook(QComboBox *w, const Look &look)
{
    applyLook(static_cast<QWidget *>(w), look);
    paintEntriesOn(w, look);
    // The drop-down is a widget with its own palette, so colouring the box alone is not enough.
    if (w->view())
        paintEntriesOn(w->view(), look);
}

} // namespace platform
