// SPDX-License-Identifier: GPL-3.0-or-later
// Reboot and restart, the resource meter, and the minimised window as a resource display that stays
// in view.

#include "kestrova.h"

#include "platform/platform.h"
#include "shared/shared_routines.h"

#include <QEvent>

namespace {
// The system resources: the lower of the free window-manager and graphics heaps.
constexpr uint16_t systemResources = 0;
} // namespace

void formBatch::ConnectSystemCommands()
{
    // RebootPC and RestartWindows handle their own outcome: a refusal leaves the program as it was.
    connect(cmdReboot, &QPushButton::clicked, this, &formBatch::cmdReboot_Click);
    connect(cmdRestart, &QPushButton::clicked, this, &formBatch::cmdRestart_Click);
    connect(Timer1, &QTimer::timeout, this, &formBatch::Timer1_Timer);
}

void formBatch::cmdReboot_Click()
{
    RebootPC();
}

void formBatch::cmdRestart_Click()
{
    RestartWindows();
}

void formBatch::Timer1_Timer()
{
    // One reading a tick: the title and the meter show the same figure.
    const QString figure = QString::number(platform::current().GetFreeSystemResources(systemResources))
                           + QLatin1Char('%');
    setWindowTitle(isMinimized() ? QStringLiteral("Resources: ") + figure : QStringLiteral("Kestrova"));
    lblResource->setCaption(figure);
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
