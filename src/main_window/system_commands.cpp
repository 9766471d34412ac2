// SPDX-License-Identifier: GPL-3.0-or-later
// Reboot and restart, the resource meter, and the minimised window as a resource display that stays
// in view.

#include "kestrova.h"

#include "editor/formedit.h"
#include "platform/platform.h"
#include "shared/shared_routines.h"

#include <QEvent>

namespace {
// The system resources: the lower of the free window-manager and graphics heaps.
constexpr uint16_t systemResources = 0;
} // namespace

void formBatch::connectSystemCommands()
{
    // RebootPC and RestartWindows handle their own outcome: a refusal leaves the program as it was.
    connect(cmdReboot, &QPushButton::clicked, this, &formBatch::cmdReboot_Click);
    connect(cmdRestart, &QPushButton::clicked, this, &formBatch::cmdRestart_Click);
    connect(Timer1, &QTimer::timeout, this, &formBatch::Timer1_Timer);
    lblResource->setRepaintsAtOnce(true);
}

// An editor with unsaved text asks "Save changes to NAME?" first, as Close does; Cancel there ends
// the command before the system is asked. When the system refuses, the session goes on, and so
// does the editor's text: the answer given for the session's end no longer holds.
void formBatch::cmdReboot_Click()
{
    if (!RebootPC([this] { return editorMayClose(); }) && forms::formEditor)
        forms::formEditor->forgetCloseAnswer();
}

void formBatch::cmdRestart_Click()
{
    if (!RestartWindows([this] { return editorMayClose(); }) && forms::formEditor)
        forms::formEditor->forgetCloseAnswer();
}

void formBatch::Timer1_Timer()
{
    // One reading a tick: the title and the meter show the same figure. Most ticks find the
    // figure of the tick before, and then make no text at all.
    const uint16_t n = platform::current().GetFreeSystemResources(systemResources);
    if (n != meterFigure_ || meterText_.isEmpty()) {
        meterFigure_ = n;
        meterText_ = QString::number(n) + QLatin1Char('%');
    }
    if (isMinimized())
        setWindowTitle(QStringLiteral("Resources: ") + meterText_);
    else
        setWindowTitle(QStringLiteral("Kestrova"));
    lblResource->setCaption(meterText_);
}

void formBatch::Form_Resize()
{
    const int layer = isMinimized() ? platform::HWND_TOPMOST : platform::HWND_NOTOPMOST;
    platform::current().SetWindowPos(this, layer, 0, 0, 0, 0,
                                     platform::SWP_SHOWWINDOW | platform::SWP_NOACTIVATE);
}

void formBatch::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void formBatch::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}
