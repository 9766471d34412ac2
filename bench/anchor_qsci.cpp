// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for opening the editor: a file's bytes handed as they are to a QsciScintilla (8-bit
// mode, no margins), shown until its text has been painted once; then the process leaves without
// tearing down.
//
//     anchor_qsci FILE

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

class PaintSeen : public QObject {
public:
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: anchor_qsci FILE\n");
        return 2;
    }
    QFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "anchor_qsci: cannot read %s\n", argv[1]);
        return 1;
    }
    QsciScintilla edit;
    edit.resize(521, 297);
    edit.setUtf8(false);
    for (int margin = 0; margin < edit.margins(); ++margin)
        edit.setMarginWidth(margin, 0);
    // The bytes as they are, NULs included, in one call: no conversion to text and back. (Appending
    // them a block at a time holds less at once but takes four times as long.)
    QByteArray bytes = file.readAll();
    edit.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    bytes.clear();
    PaintSeen paint;
    edit.viewport()->installEventFilter(&paint);
    edit.show();
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    _exit(0);
}
