// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch file the pictures of the editor show (docs/editor-window*.png): ASCII lines, the code
// page's characters, ESC sequences, a bell and a final Ctrl+Z, and a line longer than the box.

#include "editor/formedit.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QtTest>

inline QByteArray picturedBatchFile()
{
    return QByteArrayLiteral("REM Starts the network\r\n"
                             "@ECHO OFF\r\n"
                             "ECHO \x1b[1mStarting the network\x1b[0m\x07\r\n"
                             "REM Caf\xe9, Gr\xf6\xdf"
                             "e, na\xefve: \xe7 \xa3 \xa9 \xbd \x80 \xb5 \xd8\r\n"
                             "NET START WORKSTATION\r\n"
                             "IF ERRORLEVEL 1 GOTO failed\r\n"
                             "NET USE G: \\\\SERVER\\PUBLIC /PERSISTENT:YES /SAVECRED /HOME "
                             "/DELETE /Y /USER:OFFICE\\%USERNAME%"
                             " %PASSWORD% >> C:\\LOG.TXT\r\n"
                             "GOTO end\r\n"
                             ":failed\r\n"
                             "ECHO The network did not start.\r\n"
                             ":end\r\n"
                             "\x1a");
}

// The editor shown as the picture has it: the caret steady at the start, so no blink decides
// the picture.
inline void showForPicture(formEditor *e)
{
    e->txtEdit->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 0UL);
    e->show();
    QVERIFY(QTest::qWaitForWindowActive(e));
    QCoreApplication::processEvents();
}
