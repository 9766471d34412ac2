#pragma once
// formEditor, the batch editor: one batch file as a body text and a one-line description.

#include "platform/common_dialog.h"
#include "platform/controls/panel3d.h"
#include "platform/controls/text_box.h"
#include "shared/forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QAction;
class QMenu;

class formEditor : public QWidget {
    Q_OBJECT

public:
    // Opens the editor on what the main window (which must exist) has set up: new mode when
    // NewFileFlag is "Yes", otherwise the file highlighted in fileBatch. Modeless: returns the editor
    // at once. Modal: waits until it has been closed and returns nullptr.
    // A file that cannot be read, or is too large for the text box (64 MiB), is reported, the main
    // window is set back to normal and no editor opens: the result is nullptr.
    // While an editor is open, it is brought forward instead, without reading anything: a modeless
    // request returns it, a modal one returns nullptr at once and leaves it as it is.
    static formEditor *ShowForm(bool modal);

    // The file this editor read and that Save writes; empty in new mode until a name is chosen.
    QString EditFile;

    platform::Panel3D *pnlHelp = nullptr;
    QPushButton *cmdAbout = nullptr;
    QPushButton *cmdPrint = nullptr;
    platform::CommonDialog DialogEditor;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdPaste = nullptr;
    QPushButton *cmdCopy = nullptr;
    QPushButton *cmdCut = nullptr;
    QPushButton *cmdSave = nullptr;
    QLineEdit *txtDescription = nullptr;
    platform::TextBox *txtEdit = nullptr;
    QLabel *lblDesc = nullptr;

    // The popup menu over txtEdit; never in a menu bar.
    QMenu *mnuFile = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuPrint = nullptr;
    QAction *mnuCut = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuPaste = nullptr;
    QAction *mnuAbout = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    formEditor();

    void CreateControls();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void cmdExit_Click();
    void cmdAbout_Click();
    void bringForward();

    // Save, Print and the clipboard commands (editor_commands.cpp), wired to their push buttons and
    // the popup menu by ConnectCommands.
    void ConnectCommands();
    void cmdSave_Click();
    void cmdPrint_Click();
    void txtDescription_Change();

    bool closed_ = false;
    // The description box holds the space it starts with because the file has no description.
    bool descriptionIsPlaceholder_ = false;
    forms::Instance<formEditor> instance_{forms::formEditor, this};
};
