// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for opening the editor: a file read into a bare QPlainTextEdit, one byte a character,
// shown until its text has been painted once; then the process leaves without tearing down.
//
//     anchor_edit FILE

#include "anchor_edit_common.h"

#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QByteArray bytes = anchor::fileFromArguments(argc, argv, "anchor_edit");
    QPlainTextEdit edit;
    edit.resize(521, 297);
    edit.setPlainText(QString::fromLatin1(bytes));
    anchor::showUntilPainted(edit);
}
