// SPDX-License-Identifier: GPL-3.0-or-later
// The anchors for opening the editor: a file read into a bare QPlainTextEdit, one byte a character,
// or into a bare QsciScintilla as its bytes (8-bit), shown until its text has been painted once;
// then the process leaves without tearing down.
//
//     anchor_edit [--scintilla] FILE

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <Qsci/qsciscintilla.h>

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
    const bool scintilla = argc == 3 && QByteArray(argv[1]) == "--scintilla";
    if (argc != 2 && !scintilla) {
        std::fprintf(stderr, "usage: anchor_edit [--scintilla] FILE\n");
        return 2;
    }
    QFile file(QFile::decodeName(argv[argc - 1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "anchor_edit: cannot read %s\n", argv[argc - 1]);
        return 1;
    }
    QPlainTextEdit plain;
    QsciScintilla sci;
    QAbstractScrollArea *edit = &plain;
    if (scintilla) {
        const QByteArray bytes = file.readAll();
        sci.setUtf8(false);
        sci.setMarginWidth(1, 0);
        sci.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
        sci.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.constData());
        sci.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
        sci.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        edit = &sci;
    } else {
        plain.setPlainText(QString::fromLatin1(file.readAll()));
    }
    edit->resize(521, 297);
    PaintSeen paint;
    edit->viewport()->installEventFilter(&paint);
    edit->show();
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    _exit(0);
}
