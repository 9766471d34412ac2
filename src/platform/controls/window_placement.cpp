// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

void place(QWidget *w)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->geometry();
    const QSize outer = w->frameGeometry().size();
    // The screen's own origin counts on a desktop of several screens: for a screen at x 1920, 1920
    // wide, and a frame 800 wide, x is 1920 + 560 = 2480.
    w->move(s.x() + (s.width() - outer.width()) / 2, s.y() + (s.height() - outer.height()) / 2);
}

// Waits for the first sign of the frame and centres once more; gives up when no frame comes.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(QWidget *w) : QObject(w), window_(w)
    {
        w->installEventFilter(this);
        // A window that never gets a frame would otherwise keep the filter for life. With this as
        // the timer's context, the call is dropped if the watcher goes first.
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const auto type = event->type();
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint
            && type != QEvent::WindowActivate)
            return false;
        QWindow *native = window_->windowHandle();
        // All-zero margins mean no frame is known yet, so the watcher stays for a later event.
        if (native && !native->frameMargins().isNull()) {
            // Must come before place(): its move can send a Move event, which would enter this
            // filter again, as deleteLater() only acts later.
            window_->removeEventFilter(this);
            place(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

void centreOnScreen(QWidget *window)
{
    place(window);
    if (!window->isVisible())
        new FrameWatcher(window);
}

} // namespace platform
