// SPDX-License-Identifier: GPL-3.0-or-later
// One key given to a text box holding MIB megabytes of batch lines, shown on the offscreen
// platform, with the instructions of that key alone counted when run under callgrind (started
// with --instr-atstart=no): the load before it runs at full speed, uncounted.
//
//     typing_cost_child MIB end|home|char|show [accessible] [line]
//
// end: Ctrl+End from the top; home: Ctrl+Home from the end; char: a letter typed at the end;
// show: the first paint after the load, no key. accessible: after the key a screen reader asks
// what it asks after every key (the caret, the length, the caret's line and where the caret is
// drawn), through the box's accessible interface. line: the text is one line of words, without a
// line end.

#include "platform/controls/text_box.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <valgrind/callgrind.h>

#include <cstdio>

using platform::TextBox;

namespace {

void readAfterKey(TextBox &box)
{
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&box)->textInterface();
    const int caret = text->cursorPosition();
    int start = 0, end = 0;
    (void)text->characterCount();
    (void)text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
    (void)text->characterRect(caret);
}

void settle(TextBox &box)
{
    box.viewport()->repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: typing_cost_child MIB end|home|char|show [accessible] [line]\n");
        return 2;
    }
    const int mib = args[1].toInt();
    const QString step = args[2];
    const bool reader = args.mid(3).contains(QLatin1String("accessible"));
    const bool oneLine = args.mid(3).contains(QLatin1String("line"));

    QByteArray line(oneLine
                        ? "copy %1 a:\\backup & "
                        : "echo Copying the files \x80 to the backup folder, please wait ...\r\n");
    QByteArray bytes;
    bytes.reserve(qsizetype(mib) << 20);
    while (bytes.size() + line.size() <= (qsizetype(mib) << 20))
        bytes += line;

    TextBox box;
    box.resize(480, 320);
    box.show();
    box.setText8bit(bytes);
    bytes = QByteArray();
    if (step == QLatin1String("show")) {
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
        settle(box);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%ld\n", box.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
        return 0;
    }
    if (reader)
        readAfterKey(box);
    if (step != QLatin1String("end"))
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    settle(box);
    // A key after the load costs once what later keys do not (the box's first change after a
    // fresh text grows its buffers): it is not the figure here.
    QTest::keyClick(&box, Qt::Key_Space);
    QTest::keyClick(&box, Qt::Key_Backspace);
    settle(box);

    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
    if (step == QLatin1String("end"))
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    else if (step == QLatin1String("home"))
        QTest::keyClick(&box, Qt::Key_Home, Qt::ControlModifier);
    else
        QTest::keyClick(&box, Qt::Key_X);
    settle(box);
    if (reader)
        readAfterKey(box);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("%ld\n", box.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    return 0;
}
