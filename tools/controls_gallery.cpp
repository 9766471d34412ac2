// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the 3-D panels and buttons in their kinds of look, side by side, and writes the picture to
// a PNG file for a look by eye:
//
//     controls_gallery OUT.png [SCALE]
//
// SCALE enlarges every pixel to a square of that many (1 by default). Without a display, run it
// with QT_QPA_PLATFORM=offscreen.

#include "platform/controls/button3d.h"
#include "platform/controls/panel3d.h"
#include "platform/look/look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace platform;
using Bevel = Panel3D::Bevel;
using Shading = Panel3D::Shading;

namespace {

// One panel of the sheet as plain data, so a new look to compare is a new row rather than more
// code; addPanel turns a row into a widget.
struct PanelRow {
    QRect place;
    Bevel outer, inner;
    int width;
    Qt::Alignment align;
    Shading shading;
    // Read as Latin-1 by addPanel, so a character outside ASCII in a UTF-8 source would come out
    // as several wrong ones.
    const char *caption;
};

// clang-format off
const PanelRow panels[] = {
    {{0, 0, 470, 250}, Bevel::Raised, Bevel::None, 2, Qt::AlignLeft | Qt::AlignTop, Shading::Plain, " "},
    {{10, 10, 140, 50}, Bevel::Raised, Bevel::None, 1, Qt::AlignCenter, Shading::Plain, "Raised 1"},
    {{160, 10, 140, 50}, Bevel::Inset, Bevel::None, 2, Qt::AlignLeft | Qt::AlignTop, Shading::Plain,
     "Inset 2, top left"},
    {{310, 10, 150, 50}, Bevel::Raised, Bevel::Inset, 3, Qt::AlignRight | Qt::AlignBottom, Shading::Plain,
     "Raised+inset 3"},
    {{10, 70, 140, 50}, Bevel::Raised, Bevel::None, 2, Qt::AlignCenter, Shading::RaisedLight, "Raised light"},
    {{160, 70, 140, 50}, Bevel::Raised, Bevel::None, 2, Qt::AlignCenter, Shading::RaisedHeavy, "Raised heavy"},
    {{310, 70, 150, 50}, Bevel::Inset, Bevel::None, 2, Qt::AlignCenter, Shading::InsetHeavy, "Inset heavy"},
    {{10, 130, 140, 60}, Bevel::Inset, Bevel::Raised, 1, Qt::AlignLeft | Qt::AlignVCenter, Shading::InsetLight,
     "A long caption wrapped at word boundaries"},
};
// clang-format on
const PanelRow groupRow = {{160, 130, 300, 60},          Bevel::Inset,   Bevel::None, 1,
                           Qt::AlignLeft | Qt::AlignTop, Shading::Plain, "Group"};

// The window owns the panel through Qt's parent link, so callers never delete it. Siblings made
// later are stacked above earlier ones: the first row fills the whole window and has to stay
// first, or it would cover the others.
Panel3D *addPanel(QWidget *window, const PanelRow &row)
{
    auto *p = new Panel3D(window);
    p->setGeometry(row.place);
    p->setBevelOuter(row.outer);
    p->setBevelInner(row.inner);
    p->setBevelWidth(row.width);
    p->setAlignment(row.align);
    p->setShading(row.shading);
    p->setCaption(QString::fromLatin1(row.caption));
    return p;
}

// The position is relative to the parent: (60, 20) in the group panel, itself at (160, 130), lands
// at (220, 150) in the window.
Button3D *addButton(QWidget *parent, int x, int y, const QString &text)
{
    auto *b = new Button3D(parent);
    b->setGeometry(x, y, 80, 26);
    b->setText(text);
    return b;
}

// A folder, as a picture button shows one.
QPixmap folder()
{
    QPixmap pm(16, 16);
    // A new pixmap starts with undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(1, 3, 14, 11, colour::yellow);
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the given size, so 13 by 10 here edges exactly
    // the 14 by 11 fill above.
    p.drawRect(1, 3, 13, 10);
    p.drawLine(1, 3, 5, 1);
    p.drawLine(5, 1, 8, 3);
    return pm;
}

// The focus rectangle shows only in an active window.
bool waitUntilActive(QWidget &window)
{
    QElapsedTimer clock;
    clock.start();
    // Activation arrives as an event, so the loop has to keep processing them; the five-second
    // limit ends the wait where no activation comes.
    while (!window.isActiveWindow() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window.isActiveWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0, which the check below turns into the usage message.
    const int scale = args.size() > 2 ? args.at(2).toInt() : 1;
    if (args.size() < 2 || args.size() > 3 || scale < 1) {
        std::fprintf(stderr, "usage: controls_gallery OUT.png [SCALE]\n");
        return 2;
    }
    applyClassicLook(app);

    QWidget window;
    window.resize(470, 250);
    for (const PanelRow &row : panels)
        addPanel(&window, row);
    addButton(addPanel(&window, groupRow), 60, 20, QStringLiteral("&Apply"));
    addButton(&window, 10, 205, QStringLiteral("OK"))->setDefault(true);
    addButton(&window, 100, 205, QStringLiteral("Pressed"))->setDown(true);
    addButton(&window, 190, 205, QStringLiteral("Disabled"))->setEnabled(false);
    Button3D *focused = addButton(&window, 280, 205, QStringLiteral("&Focus"));
    Button3D *picture = addButton(&window, 370, 205, QString());
    picture->setPicture(folder());
    picture->setAccessibleName(QStringLiteral("Open"));

    window.show();
    window.activateWindow();
    // Not fatal: the picture is still written, just without the focus rectangle.
    if (!waitUntilActive(window))
        std::fprintf(stderr, "controls_gallery: the window never became active; no focus shown\n");
    focused->setFocus();
    // Lets events pending from the focus change be handled before the picture is taken.
    QCoreApplication::processEvents();

    QImage img = window.grab().toImage();
    // The default scaling does not smooth, so pixels stay sharp squares: at scale 3, 470 by 250
    // becomes 1410 by 750.
    if (scale > 1)
        img = img.scaled(img.size() * scale);
    // The format follows the file name's suffix, so a name without a known one fails here.
    if (!img.save(args.at(1))) {
        std::fprintf(stderr, "controls_gallery: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
