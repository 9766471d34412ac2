// SPDX-License-Identifier: GPL-3.0-or-later
// The anchor for opening the editor: a file read into a bare QPlainTextEdit, one byte a character,
// shown until its text has been painted once; then the process leaves without tearing down.
//
//     anchor_edit FILE

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>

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
        std::fprintf(stderr, "usage: anchor_edit FILE\n");
        return 2;
    }
    QFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "anchor_edit: cannot read %s\n", argv[1]);
        return 1;
    }
    QPlainTextEdit edit;
    edit.resize(521, 297);
    edit.setPlainText(QString::fromLatin1(file.readAll()));
    PaintSeen paint;
    edit.viewport()->installEventFilter(&paint);
    edit.show();
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    _exit(0);
}
