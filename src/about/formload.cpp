// SPDX-License-Identifier: GPL-3.0-or-later
#include "formload.h"

#include "platform/controls/form_builder.h"
#include "platform/controls/window_placement.h"
#include "platform/look/look.h"
#include "platform/twips.h"
#include "resources/images.h"

#include <QApplication>
#include <QIcon>

using platform::Look;
using Bevel = platform::Panel3D::Bevel;
namespace colour = platform::colour;

namespace {

using Row = platform::ControlRow<formLoad>;

constexpr platform::TwipsRect designedClientArea{3495, 2790, 4440, 3690};

// clang-format off
const Row controls[] = {
    {&formLoad::pnlLoad, "pnlLoad", {240, 840, 3975, 2055}, " ", 1,
     {.font = platform::FontSpec{9.75, true}, .back = colour::lightGrey, .outer = Bevel::Raised,
      .inner = Bevel::Raised, .bevelWidth = 2, .shading = platform::Panel3D::Shading::RaisedLight,
      .align = Qt::AlignHCenter | Qt::AlignTop}},
    {&formLoad::cmdOK, "cmdOK", {1680, 3000, 1215, 375}, "OK", 0},
    {&formLoad::Image1, "Image1", {0, 0, 4455, 1455}, "", -1, {.picture = images::kestrova}},
};
// clang-format on

constexpr const char *programLine = "Kestrova 1.0";
// The maker's name and the two lines of its address.
constexpr const char *makerLines[] = {"The Kestrova project", "Batch file manager",
                                      "for the Linux desktop"};

} // namespace

formLoad::formLoad()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("formLoad"));
    setWindowTitle(QStringLiteral("About Kestrova"));
    setAttribute(Qt::WA_DeleteOnClose);
    // No icon of its own; an empty picture keeps the program's icon off its title bar.
    QPixmap noIcon(32, 32);
    noIcon.fill(Qt::transparent);
    setWindowIcon(QIcon(noIcon));
    QPalette p = palette();
    p.setColor(QPalette::Window, colour::lightBlue);
    setPalette(p);
    setAutoFillBackground(true);

    const QRect area = platform::toPixels(designedClientArea);
    setFixedSize(area.size());
    move(area.topLeft());
    createControls();
    connect(cmdOK, &QPushButton::clicked, this, &formLoad::cmdOK_Click);
    Form_Load();
}

void formLoad::createControls()
{
    platform::buildControls<formLoad>(*this, this, controls);
    // A picture is drawn on the window's background, under every other control.
    Image1->lower();
    cmdOK->setFocus(Qt::OtherFocusReason);
}

void formLoad::Form_Load()
{
    const QString crLf = QStringLiteral("\r\n");
    platform::centreOnScreen(this);
    pnlLoad->setCaption(pnlLoad->caption() + QLatin1String(programLine) + crLf);
    pnlLoad->setCaption(pnlLoad->caption() + QLatin1String(makerLines[0]) + crLf
                        + QLatin1String(makerLines[1]) + crLf + QLatin1String(makerLines[2]));
}

void formLoad::cmdOK_Click()
{
    close();
}

void formLoad::done(int result)
{
    closing_ = true;
    QDialog::done(result);
}

formLoad *formLoad::ShowForm(bool modal)
{
    // A window that has closed is gone, even while its destruction is still pending.
    formLoad *open = forms::formLoad && !forms::formLoad->closing_ ? forms::formLoad : nullptr;
    formLoad *about = open ? open : new formLoad;
    if (about->inExec_) {
        // Already shown modal further down the stack: it cannot be shown a second time.
        about->raise();
        about->activateWindow();
        return nullptr;
    }
    // A modeless window opened under a modal one would take no input until that one closed.
    QWidget *modalWindow = QApplication::activeModalWidget();
    if (!modal && !(modalWindow && modalWindow != about)) {
        about->show();
        about->raise();
        about->activateWindow();
        return about;
    }
    // The open modeless window comes back modal, as it is: hidden first, since a shown window keeps
    // the modality it was shown with.
    if (about->isVisible())
        about->hide();
    about->inExec_ = true;
    about->exec(); // deletes it on closing (WA_DeleteOnClose)
    return nullptr;
}
