// SPDX-License-Identifier: GPL-3.0-or-later
// Where formBatch's commands on batch files start: the push buttons, the entries of the Options
// menu (the same handlers), the file list's highlight and its right button.

#include "kestrova.h"

#include "platform/controls/button_keys.h"
#include "platform/controls/menu_keys.h"
#include "shared/handlers.h"

void formBatch::connectBatchCommands()
{
    struct Command {
        QPushButton *button;
        QAction *entry;
        void (formBatch::*handler)();
    };
    const Command commands[] = {
        {cmdRunBatch, mnuRun, &formBatch::cmdRunBatch_Click},
        {cmdView, mnuView, &formBatch::cmdView_Click},
        {cmdEdit, mnuEdit, &formBatch::cmdEdit_Click},
        {cmdMakeBatch, mnuMake, &formBatch::cmdMakeBatch_Click},
        {cmdDelete, mnuDelete, &formBatch::cmdDelete_Click},
        {cmdExit, nullptr, &formBatch::cmdExit_Click},
        {nullptr, mnuExit, &formBatch::mnuExit_Click},
        {nullptr, mnuAbout, &formBatch::mnuAbout_Click},
    };
    for (const Command &c : commands) {
        if (c.button)
            onEvent(c.button, &QPushButton::clicked, this, c.handler);
        if (c.entry)
            onEvent(c.entry, &QAction::triggered, this, c.handler);
    }

    connect(fileBatch, &platform::FileListBox::click, this, &formBatch::fileBatch_Click);
    connect(fileBatch, &platform::FileListBox::mouseDown, this, &formBatch::fileBatch_MouseDown);
    platform::enableMenuKeys(this);
    platform::enableButtonKeys(this);
}
