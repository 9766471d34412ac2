// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// formBatch, the main window: the batch files of the batch directory, their descriptions and the
// commands on them.

#include "main_window/description_scan.h"
#include "platform/controls/button3d.h"
#include "platform/controls/file_list_box.h"
#include "platform/controls/panel3d.h"
#include "shared/forms.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <optional>

class formBatch : public QMainWindow {
    Q_OBJECT

public:
    explicit formBatch(QWidget *parent = nullptr);

    // Re-reads the settings file and brings lblPath, fileBatch, the current directory and the count
    // in line with it. Throws PlatformError at the failing step; reports nothing itself. Without a
    // usable Windows directory it empties lblPath and fails with 76 before any file is opened.
    void RefreshBatchList();

    // The count text of lblCountFiles for the list as it stands.
    QString countText() const;
    // Sets lblCountFiles to it; while a large directory is still being read, once it has been.
    void showCount();

    // The full path of the file called name in the directory the list shows: every command on a
    // listed file names it so, whatever the settings file holds by then.
    QString listedFile(const QString &name) const;

    // System commands and the resource meter (system_commands.cpp).
    void cmdReboot_Click();
    void cmdRestart_Click();
    void Timer1_Timer();
    void Form_Resize();

    // The PIF editor command (pif_editor.cpp). LaunchPifEditor starts the PIF editor and puts the
    // full path of the entry at LaunchIndex on the clipboard, asking once where the editor is when
    // it is not in the Windows directory; the failure of its retry escapes.
    void cmdPIF_Click();
    void LaunchPifEditor();
    int LaunchIndex = -1; // the highlighted entry when the command began

    platform::Panel3D *lblResource = nullptr;
    QTimer *Timer1 = nullptr;
    platform::Button3D *cmdReboot = nullptr;
    platform::Button3D *cmdRestart = nullptr;
    platform::Button3D *cmdPIF = nullptr;
    platform::Panel3D *lblBatchDir = nullptr;
    platform::Panel3D *lblDescribe = nullptr;
    platform::Panel3D *lblDescription = nullptr;
    platform::Panel3D *lblHelp = nullptr;
    platform::Panel3D *pnlFiles = nullptr;
    platform::FileListBox *fileBatch = nullptr;
    QLabel *lblCountFiles = nullptr;
    platform::Button3D *cmdUpdate = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdView = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdMakeBatch = nullptr;
    QPushButton *cmdRunBatch = nullptr;
    QLabel *lblPath = nullptr;

    QMenu *mnuOptions = nullptr;
    QAction *mnuPIF = nullptr;
    QAction *mnuRun = nullptr;
    QAction *mnuView = nullptr;
    QAction *mnuEdit = nullptr;
    QAction *mnuMake = nullptr;
    QAction *mnuDelete = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuAbout = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Both run Form_Resize: a change of state alone (minimise, restore) brings no resize event.
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    forms::Instance<formBatch> instance_{forms::formBatch, this};

    void createControls();
    void Form_Load();
    void connectSystemCommands();
    // The meter's text for the figure last read, made again only when the figure changes.
    uint16_t meterFigure_ = 0;
    QString meterText_;
    void connectContextHelp();
    void connectPifEditor();
    void startPifEditor(const QString &PifEditorPath);

    // The description line and the commands on batch files (batch_commands.cpp), wired to their
    // buttons, the Options menu and the popup menu by connectBatchCommands (batch_command_wiring.cpp).
    void connectBatchCommands();
    void fileBatch_Click();
    // A large file's description is searched while the window answers (description_scan.h); a
    // new highlight, a deletion or a directory change abandons it, and View and Edit wait for it.
    void showDescription(const DescriptionScan::Outcome &outcome);
    void awaitDescription();
    void abandonDescription();
    void fileBatch_MouseDown(Qt::MouseButton button, const QPoint &pos);
    void cmdRunBatch_Click();
    void cmdView_Click();
    void cmdEdit_Click();
    void cmdMakeBatch_Click();
    void cmdDelete_Click();
    void cmdExit_Click();
    void mnuExit_Click();
    void mnuAbout_Click();
    class formEditor *openEditor();
    void connectEditor(class formEditor *editor);
    void editorSaved(const QString &path, const std::optional<QString> &description, bool newName,
                     bool newMode);
    void editorClosed();
    bool editorMayClose();

    // Changing the batch directory (directory_change.cpp).
    void cmdUpdate_Click();
    void showBatchDirectory();
    void restoreBatchDirectory(const QString &previous);

    bool shownOnce_ = false;
    bool countAwaited_ = false;
    DescriptionScan *descriptionScan_ = nullptr;
};
