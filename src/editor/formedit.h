// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// formEditor, the batch editor: one batch file as a body text and a one-line description.

#include "editor/file_on_disk.h"
#include "platform/common_dialog.h"
#include "platform/controls/panel3d.h"
#include "platform/controls/text_box.h"
#include "platform/files/background.h"
#include "shared/forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSessionManager;
class RecoveryCopy;

class formEditor : public QWidget {
    Q_OBJECT

public:
    // The text box's last notices, sent as the window goes, reach nothing of a window half gone.
    ~formEditor() override;

    // What the window that opens the editor hands it: the mode and, in edit and view mode, the file
    // and its description as the main window shows them.
    struct Opening {
        // New mode: nothing is read, and Save asks for a name. Otherwise edit or view mode on file.
        bool newMode = false;
        // The full path the editor reads and Save writes.
        QString file;
        // The description line's caption for file; "No description available" leaves the box blank.
        QString description;
    };

    // Opens the editor on opening. Modeless: returns the editor at once. Modal: waits until it has
    // been closed and returns nullptr.
    // A file that cannot be read, or is too large for the text box (64 MiB), is reported, the
    // closing steps run (closed() is sent) and no editor opens: the result is nullptr. A large
    // file is read in the background: the editor is returned at once and shown once its text is
    // all in, or, when the reading fails, reported, closed and deleted then.
    // While an editor is open, it is brought forward instead, without reading anything: a modeless
    // request returns it, a modal one returns nullptr at once and leaves it as it is.
    // whenCreated runs on a new editor before it loads, so that the opener can connect to it.
    static formEditor *ShowForm(const Opening &opening, bool modal,
                                const std::function<void(formEditor *)> &whenCreated = {});

    // True when the editor may go: nothing would be lost, or the user has been asked "Save changes
    // to NAME?" and answered No, or Yes and the Save succeeded. Cancel, or a Save that failed or
    // was cancelled, keeps the editor open and gives false. Asked once: a later close goes ahead.
    bool confirmClose();
    // The answer given to the close question no longer holds: what it was given for (the session's
    // end) did not come, so a later close asks again.
    void forgetCloseAnswer() { closeConfirmed_ = false; }
    // Whether closing now would lose an edit of the body or the description made since the file
    // was last loaded or saved.
    bool hasUnsavedChanges() const;
    // The file is still being read or going into txtEdit (editor_load.cpp): the window is shown,
    // and Save and Print work, once it is all in.
    bool isLoading() const;
    // A large text is being written off the window's thread; saved() comes when it is on the disk.
    bool isSaving() const;
    // The session is ending: true when it may. Asks "Save changes to NAME?" when mayAsk (Cancel
    // gives false, and so does a Save that failed); otherwise keeps the text as a recovery copy.
    bool sessionEnding(bool mayAsk);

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

signals:
    // A Save wrote path. description: what the main window's description line is to show for it
    // (nullopt: leave it as it is); newName: the name was chosen by this Save; newMode: the editor
    // was opened in new mode.
    void saved(const QString &path, const std::optional<QString> &description, bool newName,
               bool newMode);
    // The closing steps ran: the window that opened the editor is to be set back to normal. Sent
    // once, also when the file could not be opened.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What of txtEdit a press of the right button opens mnuFile over.
    QList<QWidget *> txtEditParts() const;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    formEditor();

    void createControls();
    void Form_Load(const Opening &opening);
    // Reading the file (editor_load.cpp): at once when it is small, otherwise in a job off the
    // window's thread and then into txtEdit a slice at a time.
    struct LoadedFile;
    void loadFile();
    void readInBackground(LoadedFile &file);
    void takeLoaded(LoadedFile file);
    void stopLoading();
    // Shows the window now, or once its text is all in.
    void showLoaded();
    void Form_Resize();
    void Form_Unload();
    void cmdExit_Click();
    void cmdAbout_Click();
    void bringForward();

    // Save, Print and the clipboard commands (editor_commands.cpp), wired to their push buttons and
    // the popup menu by connectCommands.
    void connectCommands();
    void cmdSave_Click();
    // mayFinishLater: a large text is written in a job off the window's thread, the boxes
    // read-only meanwhile; saved() comes once it is on the disk.
    bool Save(bool mayFinishLater = false);
    struct Saving;
    void saveInBackground(const std::shared_ptr<Saving> &saving);
    void savedInBackground(const std::shared_ptr<Saving> &saving);
    void finishSaving();
    // Waits for a Save under way, its outcome dropped: the editor is going.
    void awaitSaving();
    // What a Save does once its bytes are written: what the editor remembers, and saved().
    void takeSaved(const Saving &saving);
    // What the close question calls the file.
    QString nameForQuestion() const;
    // Asks "Save changes to NAME?" and saves on Yes: IDYES once saved, IDNO, or IDCANCEL (also
    // when the Save failed or was cancelled).
    int askSaveChanges();
    // Where a link at path points; empty when path is no link.
    static QString linkTarget(const QString &path);
    // Another program's write to the file (other_writers.cpp): asked about before Save writes over
    // it, and offered when the editor, holding nothing unsaved, becomes the active window again.
    bool mayWriteOver(const QString &target);
    void Form_Activate();
    void showNewText();
    void cmdPrint_Click();
    void cmdCut_Click();
    void cmdCopy_Click();
    bool selectionToClipboard(const QString &command);
    void cmdPaste_Click();
    void txtEdit_MouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void txtDescription_Change();

    // The session ending (editor_session_end.cpp): the recovery copy, and the session manager's
    // question before a logout.
    void connectSessionEnd();
    void commitDataRequest(QSessionManager &manager);

    // Opened in new mode: Save asks for a name each time.
    bool newMode_ = false;
    bool closed_ = false;
    // The closing steps have run; Close runs them, and the window's closing would again.
    bool unloaded_ = false;
    bool closeConfirmed_ = false;
    // The background read under way, its way back shared with its job; null when none is.
    platform::background::Answer loading_;
    // Asked to be shown while loading: shown once the text is all in.
    bool showWhenLoaded_ = false;
    // The Save being written in the background; null when none is.
    std::shared_ptr<Saving> saving_;
    // What the description box held when the file was opened, and the body's description line then
    // (nullopt: it had none, or nothing was opened): Save writes a description only where the user
    // changed the box, and into that line only while the user has left it as it was.
    QString openedDescription_ = QStringLiteral(" ");
    std::optional<QByteArray> openedLine_;
    // Whether the file's last line was ended when it was opened (nothing opened counts): Save ends
    // the text's last line only then. The line end added is txtEdit's, the file's own.
    bool lastLineEnded_ = true;
    // Where a link at EditFile pointed when it was opened; empty when it was no link.
    QString openedLinkTarget_;
    // The description box as last loaded or saved; the body's own is its document's modified flag.
    QString savedDescription_ = QStringLiteral(" ");
    // The file as loaded or last saved, to tell another program's write by.
    FileOnDisk fileOnDisk_{this};
    forms::Instance<formEditor> instance_{forms::formEditor, this};
    RecoveryCopy *recovery_ = nullptr;
};
