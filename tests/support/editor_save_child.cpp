// SPDX-License-Identifier: GPL-3.0-or-later
// The program's Save of one large batch file, in a process of its own that a test can kill halfway:
//     editor_save_child WINDIR NAME BYTE SIZE
// The main window lists the batch directory that WINDIR's settings file names; the editor opens NAME
// from it, its text becomes "REM big" and lines of BYTE, SIZE bytes in all, and Save writes it.
// Prints "saving" just before Save and exits 0 once saved, 3 when the editor did not open, 4 when
// Save reported a failure.

#include "editor/formedit.h"
#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "reset_globals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FakePlatform fake;
    fake.windowsDirectory = QByteArray(argv[1]);
    resetGlobals();
    formBatch main;
    const QString name = QString::fromUtf8(argv[2]);
    for (int i = 0; i < main.fileBatch->listCount(); ++i) {
        if (main.fileBatch->list(i) == name)
            main.fileBatch->setListIndex(i);
    }
    // As the user opens it: a large file's description is waited for first.
    main.cmdEdit->click();
    formEditor *editor = forms::formEditor;
    if (!editor)
        return 3;
    const qsizetype size = QByteArray(argv[4]).toLongLong();
    const QString line = QString(1022, QLatin1Char(argv[3][0])) + QStringLiteral("\r\n");
    QString text = QStringLiteral("REM big\r\n");
    while (text.size() + line.size() <= size)
        text += line;
    editor->txtEdit->setText(text);
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    editor->cmdSave->click();
    return fake.msgBoxes.isEmpty() ? 0 : 4;
}
