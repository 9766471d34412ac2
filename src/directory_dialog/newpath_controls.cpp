// SPDX-License-Identifier: GPL-3.0-or-later
// formSetup's controls, as the form was designed: one row a control, in creation order; and the help
// line's texts, one row a control.

#include "newpath.h"

#include "platform/controls/button_keys.h"
#include "platform/controls/form_builder.h"
#include "platform/controls/help_line.h"
#include "platform/look/look.h"

using platform::Look;
namespace colour = platform::colour;

namespace {

using Row = platform::ControlRow<formSetup>;

const platform::FontSpec regular{8.25, false};
const platform::FontSpec large{9.75, true};
// QLabel centres its text vertically by default; AlignTop makes a short text begin at the top edge
// of its box instead.
constexpr Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;

// clang-format off
const Row controls[] = {
    {&formSetup::fileSetup, "fileSetup", {2880, 480, 2415, 3345}, "", 5,
     {.back = colour::teal, .accessibleName = "Batch files in directory"}},
    {&formSetup::driveSetup, "driveSetup", {120, 120, 2535, 315}, "", 3,
     {.back = colour::teal, .accessibleName = "Drive"}},
    {&formSetup::cmdCancelS, "cmdCancelS", {1560, 4200, 1095, 495}, "Cancel", 2},
    {&formSetup::cmdOKSetup, "cmdOKSetup", {120, 4200, 1095, 495}, "OK", 1},
    {&formSetup::dirSetup, "dirSetup", {120, 480, 2535, 3405}, "", 0,
     {.back = colour::teal, .accessibleName = "Directories"}},
    {&formSetup::Label1, "Label1", {2880, 120, 2415, 255}, "Batch Files in Directory", 7,
     {.text = colour::yellow, .transparent = true, .align = Qt::AlignHCenter | Qt::AlignTop,
      .border = true}},
    {&formSetup::lblDir, "lblDir", {2880, 3960, 2415, 975}, "", 6,
     {.font = regular, .text = colour::yellow, .back = colour::charcoal, .align = leftTop,
      .accessibleDescription = "Help"}},
    {&formSetup::lblSetupPath, "lblSetupPath", {120, 5040, 5175, 375}, "", 4,
     {.font = large, .text = colour::yellow, .transparent = true, .align = leftTop, .border = true, .wrap = false}},
};
// clang-format on

// The help line's text for each control that has one.
// clang-format off
const platform::HelpRow helpTexts[] = {
    {"cmdCancelS", "Press Cancel to close the this window without selecting a directory."},
    {"cmdOKSetup", "Press the OK button when you have selected the directory you want."},
    {"dirSetup", "Double-click on a directory to select."},
    {"fileSetup", "Don't select individual files.  They are for viewing only."},
    {"lblSetupPath",
     "The directory you select will be shown here.  The default is your Windows directory."},
};
// clang-format on

} // namespace

void formSetup::createControls()
{
    platform::buildControls<formSetup>(*this, this, controls);
    fileSetup->setPattern(QStringLiteral("*.bat"));
    // The files are for viewing only.
    fileSetup->setCursor(Qt::ForbiddenCursor);
    // Enter presses the focused button only: the dialog has no default button.
    platform::enableButtonKeys(this);
}

void formSetup::connectHelp()
{
    platform::installContextHelp(this, lblDir, helpTexts);
}
