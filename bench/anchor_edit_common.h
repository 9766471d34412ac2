// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the two editor anchors share: the file named on the command line read whole, and the text
// widget shown until its text has been painted once, after which the process leaves without
// tearing down.

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace anchor {

// The bytes of the one file named on the command line; ends the process when there is none.
inline QByteArray fileFromArguments(int argc, char *argv[], const char *name)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", name);
        std::exit(2);
    }
    QFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", name, argv[1]);
        std::exit(1);
    }
    return file.readAll();
}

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

[[noreturn]] inline void showUntilPainted(QAbstractScrollArea &edit)
{
    PaintSeen paint;
    edit.viewport()->installEventFilter(&paint);
    edit.show();
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fflush(stdout);
    _exit(0);
}

} // namespace anchor
