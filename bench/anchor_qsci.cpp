// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for opening the editor: a file's bytes handed as they are to a QsciScintilla (8-bit
// mode, no margins), shown until its text has been painted once; then the process leaves without
// tearing down.
//
//     anchor_qsci FILE

#include "anchor_edit_common.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QByteArray bytes = anchor::fileFromArguments(argc, argv, "anchor_qsci");
    QsciScintilla edit;
    edit.resize(521, 297);
    edit.setUtf8(false);
    for (int margin = 0; margin < edit.margins(); ++margin)
        edit.setMarginWidth(margin, 0);
    // The bytes as they are, NULs included, in one call: no conversion to text and back. (Appending
    // them a block at a time holds less at once but takes four times as long.)
    edit.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                       bytes.constData());
    bytes.clear();
    anchor::showUntilPainted(edit);
}
