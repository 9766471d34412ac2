// SPDX-License-Identifier: GPL-3.0-or-later
// formEditor's controls, popup menu and file dialog, as the form was designed: one row a control, in
// creation order.

#include "formedit.h"

#include "platform/controls/form_builder.h"
#include "platform/controls/help_line.h"
#include "platform/look/look.h"

#include <QMenu>

using platform::Look;
using Bevel = platform::Panel3D::Bevel;
namespace colour = platform::colour;

namespace {

using Row = platform::ControlRow<formEditor>;
using MenuRow = platform::MenuRow<formEditor>;

// Constant tables describe the editor window's controls, popup menu and help texts, and one method
// turns them into live widgets. Each control or menu entry row pairs a pointer to a form member
// with an object name, so the builders can fill the form's own fields. The help table refers to
// controls by those names alone, so a renamed control needs the same change in both places.
const platform::FontSpec regular{8.25, false};

// clang-format off
const Row controls[] = {
    {&formEditor::pnlHelp, "pnlHelp", {0, 5565, 7815, 375}, " ", 10,
     {.font = regular, .back = colour::lightGrey, .outer = Bevel::Raised, .inner = Bevel::Raised,
      .bevelWidth = 2, .align = Qt::AlignLeft | Qt::AlignVCenter}},
    {&formEditor::cmdAbout, "cmdAbout", {6120, 0, 855, 375}, "About", 9},
    {&formEditor::cmdPrint, "cmdPrint", {840, 0, 855, 375}, "Print", 8},
    {&formEditor::cmdExit, "cmdExit", {6960, 0, 855, 375}, "Close", 7},
    {&formEditor::cmdPaste, "cmdPaste", {4320, 0, 855, 375}, "Paste", 6},
    {&formEditor::cmdCopy, "cmdCopy", {3480, 0, 855, 375}, "Copy", 5},
    {&formEditor::cmdCut, "cmdCut", {2640, 0, 855, 375}, "Cut", 4},
    {&formEditor::cmdSave, "cmdSave", {0, 0, 855, 375}, "Save", 3},
    {&formEditor::txtDescription, "txtDescription", {240, 5040, 7335, 375}, " ", 1,
     {.accessibleName = "Description"}},
    {&formEditor::txtEdit, "txtEdit", {0, 360, 7815, 4455}, " ", 0,
     {.font = regular, .accessibleName = "Batch file text"}},
    {&formEditor::lblDesc, "lblDesc", {3000, 4800, 2055, 255}, "Description", 2,
     {.font = platform::FontSpec{9.75, true}, .text = colour::yellow, .transparent = true,
      .align = Qt::AlignHCenter | Qt::AlignTop, .accessibleDescription = "Heading of the description box"}},
};
// clang-format on

// clang-format off
const MenuRow fileMenu[] = {
    {&formEditor::mnuSave, "mnuSave", "Save the File"},
    {&formEditor::mnuPrint, "mnuPrint", "Print the File"},
    {nullptr, "x"},
    {&formEditor::mnuCut, "mnuCut", "Cut Text"},
    {&formEditor::mnuCopy, "mnuCopy", "Copy Text"},
    {&formEditor::mnuPaste, "mnuPaste", "Paste Text"},
    {nullptr, "xx"},
    {&formEditor::mnuAbout, "mnuAbout", "About Kestrova"},
};
// clang-format on

constexpr int descriptionLength = 256;

// pnlHelp's text for the control under the pointer.
// clang-format off
const platform::HelpRow helpTable[] = {
    {"cmdSave", "Save changes made to file."},
    {"cmdPrint", "Print the file."},
    {"cmdCut", "Cut the text to the clipboard (Ctrl-X will also cut)."},
    {"cmdCopy", "Copy the text to the clipboard (Ctrl-C will also copy)."},
    {"cmdPaste", "Paste clipboard contents to textbox (Ctrl-V will also paste)."},
    {"cmdAbout", "Information about the program."},
    {"cmdExit", "Exit the program."},
    {"txtEdit", "Right-clicking the mouse will display a popup menu."},
    {"txtDescription", "The description is written as a REM statement. It will be placed on the top line."},
    {"pnlHelp", "This is this panel."},
};
// clang-format on

} // namespace

// The order matters: the controls must exist before their properties are set, and mnuFile before
// its entries are added.
void formEditor::createControls()
{
    // Fills the members named in the rows; the pointers used below are not valid before this.
    // Rectangles are left, top, width, height: cmdExit ends at 6960 + 855 = 7815, the right edge
    // of txtEdit and pnlHelp.
    platform::buildControls<formEditor>(*this, this, controls);
    // The limit holds for text set by code too: showNewText reads the box back after filling it,
    // so its saved description matches what the box kept.
    txtDescription->setMaxLength(descriptionLength);
    // Long lines scroll sideways; Tab moves on to the next control, as in any text box here.
    txtEdit->setWrapMode(platform::TextBox::WrapNone);
    // Both bars stay visible even for short text, so the text area does not change size while
    // typing.
    txtEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtEdit->setTabChangesFocus(true);

    // Only settings are stored here; no dialog opens yet.
    DialogEditor.title = QStringLiteral("Batch Editor");
    DialogEditor.filter = QStringLiteral("Batch (*.bat)|*.bat");
    DialogEditor.defaultExt = QStringLiteral(".bat");
    DialogEditor.cancelError = false;

    // Hidden from any menu bar: it opens only as a popup over txtEdit.
    mnuFile = new QMenu(QStringLiteral("File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Rows with a null member are the separators, dividing the entries into three groups: save and
    // print, clipboard, about.
    platform::buildMenu<formEditor>(*this, mnuFile, fileMenu);

    // Comes last because it takes pnlHelp itself, which buildControls has created. Of the
    // controls, only lblDesc has no help row.
    platform::installContextHelp(this, pnlHelp, helpTable);
}
