// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// formLoad, the About window: the program's name and version and the maker's lines above an "OK"
// button, on the stretched program icon.

#include "platform/controls/panel3d.h"
#include "platform/controls/picture_box.h"
#include "shared/forms.h"

#include <QDialog>
#include <QPushButton>

class formLoad : public QDialog {
    Q_OBJECT

public:
    // Shows the About window. Modal: returns nullptr once it has been closed. Modeless: returns the
    // window at once. An About window already open is not loaded again: asked for modeless, it is
    // brought forward; asked for modal, that same window is shown modal. While another window of
    // the program is modal, a modeless request is shown modal too, since a modeless window would
    // take no input until the modal one closed.
    static formLoad *ShowForm(bool modal);

    platform::Panel3D *pnlLoad = nullptr;
    QPushButton *cmdOK = nullptr;
    platform::PictureBox *Image1 = nullptr;

    // Every way of closing ends here: OK, the title bar, Escape.
    void done(int result) override;

private:
    formLoad();

    void createControls();
    void Form_Load();
    void cmdOK_Click();

    bool inExec_ = false;
    bool closing_ = false; // closed, waiting to be destroyed
    forms::Instance<formLoad> instance_{forms::formLoad, this};
};
