// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// formSetup, the directory chooser: the user moves through drives and directories while the batch
// files of the directory at hand are shown; OK hands the directory back through directoryChosen.

#include "platform/controls/dir_list_box.h"
#include "platform/controls/drive_list_box.h"
#include "platform/controls/file_list_box.h"
#include "shared/forms.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class formSetup : public QDialog {
    Q_OBJECT

public:
    // Opens at startDirectory, the directory the main window lists (empty: the current directory).
    // Modal for the whole program; shown with exec(), destroyed by its owner when it has closed.
    explicit formSetup(const QString &startDirectory, QWidget *parent = nullptr);

    platform::FileListBox *fileSetup = nullptr;
    platform::DriveListBox *driveSetup = nullptr;
    QPushButton *cmdCancelS = nullptr;
    QPushButton *cmdOKSetup = nullptr;
    platform::DirListBox *dirSetup = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblDir = nullptr;
    QLabel *lblSetupPath = nullptr;

signals:
    // OK: the directory chosen, as the directory list gives it (no "/" at its end but at the root),
    // before the dialog closes. Cancel and the frame's close button send nothing.
    void directoryChosen(const QString &directory);

protected:
    // Esc closes the dialog as its frame's close button does; Enter presses only a focused button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    forms::Instance<formSetup> instance_{forms::formSetup, this};

    void createControls();
    void connectHelp();
    void Form_Load(const QString &startDirectory);
    void driveSetup_Change();
    void dirSetup_Change();
    void dirSetup_OpenFailed(int errorNumber);
    void cmdOKSetup_Click();
    void cmdCancelS_Click();
    void bringListsInLine();
};
