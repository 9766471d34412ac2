// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Windows directory, a batch directory listed in the main window, the main window on the fake
// platform, and the editor opened on a file as the main window opens it.

#include "editor/formedit.h"
#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "reset_globals.h"
#include "temp_files.h"
#include "temp_dir.h"
#include "settings_record.h"
#include "installation.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

struct EditorInstallation : BasicInstallation<> {
    std::unique_ptr<formBatch> main;

    EditorInstallation()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
        storeBatchDir();
        main = std::make_unique<formBatch>();
    }

    ~EditorInstallation()
    {
        // Popup menus are top-level widgets too, and go with their window.
        QList<QPointer<QWidget>> editors;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<formEditor *>(w))
                editors << w;
        }
        qDeleteAll(editors);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString path(const QString &name) const { return batchDir + "/" + name; }

    // Highlights name in fileBatch as a click would: the main window reads its description.
    void highlight(const QString &name)
    {
        main->fileBatch->refresh();
        int index = -1;
        for (int i = 0; i < main->fileBatch->listCount(); ++i) {
            if (main->fileBatch->list(i) == name)
                index = i;
        }
        QVERIFY2(index >= 0, qPrintable(name));
        main->fileBatch->setListIndex(index);
        QCOMPARE(main->fileBatch->fileName(), name);
    }

    // Edit mode on a file holding bytes; view mode disables the five buttons as the main window does.
    formEditor *edit(const QString &name, const QByteArray &bytes, bool viewMode = false)
    {
        writeFile(path(name), bytes);
        return open(name, viewMode);
    }

    // The same on the file as it stands, through the main window's View or Edit.
    formEditor *open(const QString &name, bool viewMode = false)
    {
        highlight(name);
        (viewMode ? main->cmdView : main->cmdEdit)->click();
        return forms::formEditor;
    }

    // Runs inside the modal editor of the main window's Make, then closes it, throwing away what
    // was not saved.
    void inNewMode(const std::function<void(formEditor *)> &body)
    {
        QTimer::singleShot(0, [this, body] {
            formEditor *e = forms::formEditor;
            body(e);
            discard(e);
        });
        main->cmdMakeBatch->click();
    }

    // Closes e; the question about unsaved edits, if it comes, is answered No and left out of the
    // record of message boxes.
    void discard(formEditor *e)
    {
        const bool asks = e->hasUnsavedChanges();
        if (asks)
            fake.msgBoxAnswers.prepend(platform::IDNO);
        e->close();
        if (asks)
            fake.msgBoxes.removeLast();
    }
};
