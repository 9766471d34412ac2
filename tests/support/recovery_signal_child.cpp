// SPDX-License-Identifier: GPL-3.0-or-later
// The editor on the real Linux backend, in a process of its own that a test sends a signal to:
//     recovery_signal_child FILE TEXT [busy]
// Opens FILE in edit mode, types TEXT at its end (nothing when TEXT is empty), prints "ready" and
// runs until a signal ends it; busy: the window's thread is then held up for 20 s, as by a long
// command, before it goes back to its events. Recovery copies go where XDG_STATE_HOME says, and the shutdown is
// held on the bus DBUS_SYSTEM_BUS_ADDRESS names: without both it refuses to run (exit 2), so that
// it never writes into a real home or asks the machine's own logind.

#include "editor/formedit.h"
#include "platform/linux/linux_platform.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4 || qEnvironmentVariableIsEmpty("XDG_STATE_HOME")
        || qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS"))
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::LinuxPlatform system(QStringLiteral("KESTROVA"));
    platform::install(&system);
    system.watchSessionEnd();
    formEditor *editor =
        formEditor::ShowForm({false, QString::fromLocal8Bit(argv[1]), QString()}, false);
    if (!editor)
        return 3;
    editor->txtEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(editor->txtEdit, QString::fromLocal8Bit(argv[2]));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (argc == 4)
        QThread::sleep(20);
    return app.exec();
}
