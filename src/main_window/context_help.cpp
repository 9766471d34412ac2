// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's help line: what each control under the pointer is for.

#include "kestrova.h"

#include "platform/controls/help_line.h"

namespace {

// clang-format off
const platform::HelpRow helpTable[] = {
    {"lblResource", "Available Resources"},
    {"cmdReboot", "Reboot PC"},
    {"cmdRestart", "Restart Windows"},
    {"cmdPIF", "Call the PIF editor.  The batch file's path will be copied to the clipboard.  "
               "<Ctrl-V> will paste the path in the PIF editor's Program Filename box."},
    {"lblDescription", "Description of selected batch file. The description is taken from the first "
                       "REM statement in the file."},
    {"lblHelp", "Move the mouse over any area for context-sensitive help."},
    {"fileBatch", "Batch files in selected directory.  Note: The file must have the *.bat extension.  "
                  "Right-click mouse for popup menu."},
    {"cmdUpdate", "Press the button to create or update the path to your batch files."},
    {"cmdEdit", "Edit the highlighted batch file."},
    {"cmdDelete", "Delete the batch file."},
    {"cmdView", "View the contents of the highlighted batch file."},
    {"cmdExit", "Exit the program."},
    {"cmdMakeBatch", "Create a new batch file."},
    {"cmdRunBatch", "Run the highlighted batch file."},
    {"lblPath", "This is the path to your batch files."},
};
// clang-format on

} // namespace

// Runs after createControls in the constructor, because lblHelp is a null pointer until the
// control table has been built. The first column of helpTable repeats the names given in that
// table, such as "cmdEdit", so a control renamed there needs its row here renamed too.
void formBatch::connectContextHelp()
{
    // lblHelp is passed as the label for the texts and also has a row of its own in the table. The
    // headings lblBatchDir and lblDescribe, the panel pnlFiles and the count lblCountFiles have
    // none.
    platform::installContextHelp(this, lblHelp, helpTable);
}
