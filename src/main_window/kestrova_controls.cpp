// SPDX-License-Identifier: GPL-3.0-or-later
// formBatch's controls and menu, as the form was designed: one row a control, in creation order.

#include "kestrova.h"

#include "platform/controls/form_builder.h"
#include "platform/look/look.h"
#include "resources/images.h"

#include <QMenuBar>

using platform::Look;
using Bevel = platform::Panel3D::Bevel;
using Shading = platform::Panel3D::Shading;
namespace colour = platform::colour;

namespace {

using Row = platform::ControlRow<formBatch>;
using MenuRow = platform::MenuRow<formBatch>;

// For running text: the description and the help line. Rows that name no font keep the default of
// Look.
const platform::FontSpec regular{8.25, false};
const platform::FontSpec large{9.75, true};
// Top rather than middle matters for pnlFiles: its caption has only the 360 units above fileBatch,
// and a vertically centred one would fall where the list lies.
constexpr Qt::Alignment centreTop = Qt::AlignHCenter | Qt::AlignTop;
// For texts of varying length, which start in the corner of their box: the description, the help
// line and the path.
constexpr Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;

// clang-format off
const Look heading{.text = colour::black, .back = colour::lightGrey, .outer = Bevel::Raised,
                   .inner = Bevel::None, .bevelWidth = 1, .shading = Shading::RaisedHeavy,
                   .align = centreTop};
// clang-format on

// clang-format off
const Row controls[] = {
    {&formBatch::lblResource, "lblResource", {3720, 4440, 495, 375}, "65", 18,
     {.text = colour::red, .back = colour::lightGrey, .outer = Bevel::Inset, .bevelWidth = 2}},
    {&formBatch::cmdReboot, "cmdReboot", {4320, 4440, 1215, 375}, "Reboot PC", 17, {.bevelWidth = 3}},
    {&formBatch::cmdRestart, "cmdRestart", {2400, 4440, 1215, 375}, "Restart Win", 16, {.bevelWidth = 3}},
    {&formBatch::cmdPIF, "cmdPIF", {3480, 1560, 975, 255}, "PIF Editor", 15, {.bevelWidth = 2}},
    {&formBatch::lblBatchDir, "lblBatchDir", {120, 4920, 4575, 255}, "Path To Batch Files", 0, heading},
    {&formBatch::lblDescribe, "lblDescribe", {2400, 0, 3135, 375}, "Description", 10, heading},
    {&formBatch::lblDescription, "lblDescription", {2400, 360, 3135, 1215}, " ", 2,
     {.font = regular, .back = colour::lightGrey, .outer = Bevel::Inset, .inner = Bevel::Inset,
      .bevelWidth = 2, .align = leftTop}},
    {&formBatch::lblHelp, "lblHelp", {2400, 2880, 3135, 1455}, " ", 8,
     {.font = regular, .text = colour::red, .back = colour::lightGrey, .outer = Bevel::Raised,
      .inner = Bevel::Raised, .bevelWidth = 1, .align = leftTop}},
    {&formBatch::pnlFiles, "pnlFiles", {0, 0, 2295, 4815}, "Batch Files", 11,
     {.font = large, .back = colour::lightGrey, .outer = Bevel::Raised, .inner = Bevel::Raised,
      .bevelWidth = 1, .shading = Shading::RaisedHeavy, .align = centreTop}},
    {&formBatch::fileBatch, "fileBatch", {120, 360, 2055, 3930}, "", 12, {.accessibleName = "Batch files"},
     &formBatch::pnlFiles},
    {&formBatch::lblCountFiles, "lblCountFiles", {120, 4440, 2055, 255}, " ", 13,
     {.text = colour::black, .transparent = true, .align = Qt::AlignHCenter | Qt::AlignTop,
      .accessibleDescription = "Number of batch files"},
     &formBatch::pnlFiles},
    {&formBatch::cmdUpdate, "cmdUpdate", {4800, 4920, 735, 615}, " ", 9,
     {.bevelWidth = 3, .picture = images::update, .accessibleName = "Change Batch Directory"}},
    {&formBatch::cmdEdit, "cmdEdit", {4560, 1920, 975, 375}, "Edit", 7},
    {&formBatch::cmdDelete, "cmdDelete", {3480, 2400, 975, 375}, "Delete", 6},
    {&formBatch::cmdView, "cmdView", {3480, 1920, 975, 375}, "View", 5},
    {&formBatch::cmdExit, "cmdExit", {4560, 2400, 975, 375}, "Exit", 4},
    {&formBatch::cmdMakeBatch, "cmdMakeBatch", {2400, 2400, 975, 375}, "Make", 3},
    {&formBatch::cmdRunBatch, "cmdRunBatch", {2400, 1920, 975, 375}, "Run", 1},
    {&formBatch::lblPath, "lblPath", {120, 5280, 4575, 255}, " ", 14,
     {.font = large, .text = colour::black, .back = colour::lightGrey, .align = leftTop,
      .border = true}},
};
// clang-format on

// clang-format off
const MenuRow optionsMenu[] = {
    {nullptr, "XXXXX"},
    {&formBatch::mnuPIF, "mnuPIF", "PIF Editor"},
    {nullptr, "XXXXXX"},
    {&formBatch::mnuRun, "mnuRun", "Run Selected File"},
    {&formBatch::mnuView, "mnuView", "View Selected File"},
    {&formBatch::mnuEdit, "mnuEdit", "Edit Selected File"},
    {nullptr, "X"},
    {&formBatch::mnuMake, "mnuMake", "Make a New Batch File"},
    {&formBatch::mnuDelete, "mnuDelete", "Delete Selected File"},
    {nullptr, "XXXXXXX"},
    {&formBatch::mnuExit, "mnuExit", "Exit Program"},
    {nullptr, "XX"},
    {&formBatch::mnuAbout, "mnuAbout", "About Kestrova"},
};
// clang-format on

} // namespace

// Has to run before the connect functions, BatchDirectoryWatch and Form_Load, which use the member
// pointers filled here; until then those are null. The rows are laid out for the constructor's
// designedClientArea of 5625 by 5610: cmdUpdate, the lowest at the right, ends at 4800 + 735 =
// 5535 across and 4920 + 615 = 5535 down.
void formBatch::createControls()
{
    // As the central widget it starts below the menu bar, so the rows' positions need no allowance
    // for the bar. The constructor also measures its height: if 374 pixels are wanted and the
    // layout leaves it 352, the window grows by the missing 22.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Table order counts: pnlFiles comes before fileBatch and lblCountFiles, whose rows refer to
    // it through its member pointer.
    platform::buildControls<formBatch>(*this, client, controls);
    // Set before Form_Load gives the list its directory, so that the first listing counted by
    // showCount already follows the pattern.
    fileBatch->setPattern(QStringLiteral("*.bat"));
    // Qt indents a framed label's text from its top edge too, and the path's line is as high as the
    // label: no indent, the text starts right inside the border.
    lblPath->setIndent(0);

    // Only made here; the constructor starts it as its last step, after Form_Load. The window is
    // its parent and deletes it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // In milliseconds. A QTimer repeats unless made single-shot, so once started it ticks about
    // once a second.
    Timer1->setInterval(1000);

    // The bar needs this menu before the constructor activates the layout, since the height the
    // bar takes is measured then and added to the window.
    mnuOptions = menuBar()->addMenu(QStringLiteral("Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    platform::buildMenu<formBatch>(*this, mnuOptions, optionsMenu);
}
