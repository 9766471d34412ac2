// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one of Kestrova's code paths as the program runs it, once, and leaves at once without tearing
// down, so that bench/run can time the whole process from outside:
//
//     kestrova_drive main                the main window built and shown until painted and listed
//     kestrova_drive highlight NAME      ... then NAME highlighted until its description is painted
//     kestrova_drive open NAME           ... then Edit until the editor's text is painted
//     kestrova_drive save NAME           ... then the editor's Save
//     kestrova_drive type NAME           ... then Ctrl+End, a letter typed at the end five times,
//                                        Ctrl+Home and a letter typed there, each until the text
//                                        has painted again ("end", "char", "home", "first", each
//                                        followed by the same with " shown")
//     kestrova_drive walk NAME           ... then Ctrl+End, PgDn, Left, End, a letter typed
//                                        there, each until painted, and Save until saved
//
// The batch directory comes from the settings file in XDG_CONFIG_HOME, as for the program itself;
// run it on the offscreen platform. Prints the count and the description it saw, for bench/run to
// check, and a line as each step begins and ends ("highlight", "description: ...", "save",
// "saved"), flushed at once, so that a watcher can stamp the steps from outside.

#include "editor/formedit.h"
#include "main_window/kestrova.h"
#include "platform/controls/text_box.h"
#include "start_up/start_up.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Runs the event loop until the widget has painted once.
void untilPainted(QWidget *widget)
{
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } paint;
    widget->installEventFilter(&paint);
    while (!paint.seen)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    widget->removeEventFilter(&paint);
}

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

[[noreturn]] void leave(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (!(mode == "main"
          || (argc == 3
              && (mode == "highlight" || mode == "open" || mode == "save" || mode == "type"
                  || mode == "walk")))) {
        std::fprintf(
            stderr,
            "usage: kestrova_drive main | highlight NAME | open NAME | save NAME | type NAME | "
            "walk NAME\n");
        return 2;
    }
    if (const std::optional<int> leave = startup::prepare(argc, argv, false))
        return *leave;
    startup::Application app(argc, argv);

    formBatch mainWindow;
    mainWindow.show();
    untilPainted(&mainWindow);
    // A large directory fills in after the window is up: the count comes once it is all read.
    while (!mainWindow.fileBatch->listComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("count: %s\n", qPrintable(mainWindow.lblCountFiles->text()));
    if (mode == "main")
        leave(0);

    const QString name = QFile::decodeName(argv[2]);
    platform::FileListBox *list = mainWindow.fileBatch;
    int index = 0;
    while (index < list->listCount() && list->list(index) != name)
        ++index;
    if (index == list->listCount()) {
        std::fprintf(stderr, "kestrova_drive: %s is not listed\n", argv[2]);
        leave(1);
    }
    say("highlight");
    list->setListIndex(index);
    untilPainted(mainWindow.lblDescription);
    say("description: " + mainWindow.lblDescription->caption().toUtf8());
    if (mode == "highlight")
        leave(0);

    mainWindow.cmdEdit->click();
    formEditor *editor = forms::formEditor;
    if (!editor) {
        std::fprintf(stderr, "kestrova_drive: no editor\n");
        leave(1);
    }
    untilPainted(editor->txtEdit->viewport());
    std::printf("editor: %lld bytes\n", static_cast<long long>(editor->txtEdit->length()));
    if (mode == "open")
        leave(0);

    // Each key as the window system delivers it, one at a time, the next after the paint.
    const auto key = [&](const QByteArray &step, int code, Qt::KeyboardModifiers modifiers,
                         const QString &text) {
        say(step);
        QCoreApplication::postEvent(editor->txtEdit,
                                    new QKeyEvent(QEvent::KeyPress, code, modifiers, text));
        QCoreApplication::postEvent(editor->txtEdit,
                                    new QKeyEvent(QEvent::KeyRelease, code, modifiers, text));
        untilPainted(editor->txtEdit->viewport());
        say(step + " shown");
    };
    if (mode == "walk") {
        // The last line is empty: Left goes to the end of the one before it.
        key("end", Qt::Key_End, Qt::ControlModifier, QString());
        key("page down", Qt::Key_PageDown, Qt::NoModifier, QString());
        key("left", Qt::Key_Left, Qt::NoModifier, QString());
        key("line end", Qt::Key_End, Qt::NoModifier, QString());
        key("char", Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    }
    if (mode == "type") {
        key("end", Qt::Key_End, Qt::ControlModifier, QString());
        for (int i = 0; i < 5; ++i)
            key("char", Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        key("home", Qt::Key_Home, Qt::ControlModifier, QString());
        key("first", Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        std::printf("editor: %lld bytes\n", static_cast<long long>(editor->txtEdit->length()));
        leave(0);
    }

    // A large text is written in the background: saved() comes once it is on the disk.
    bool saved = false;
    QObject::connect(editor, &formEditor::saved, [&saved] { saved = true; });
    say("save");
    editor->cmdSave->click();
    while (!saved)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    say("saved");
    leave(0);
}
