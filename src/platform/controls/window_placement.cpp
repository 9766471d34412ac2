// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QVariant>
#include <QWindow>

namespace platform {

namespace {

FrameRequest frameRequest = nullptr;
FrameForecast frameForecast = nullptr;
constexpr char frameAsked[] = "kestrovaFrameAsked";

QPoint centred(const QWidget *w, QSize outer)
{
    const QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect();
    return {s.x() + (s.width() - outer.width()) / 2, s.y() + (s.height() - outer.height()) / 2};
}

void place(QWidget *w)
{
    w->move(centred(w, w->frameGeometry().size()));
}

// Before the map, with the frame the desktop has announced: the client area is placed, inside
// that frame, so that the frame is centred.
void placeInFrame(QWidget *w, QMargins frame)
{
    const QPoint client = centred(w, w->size().grownBy(frame)) + QPoint(frame.left(), frame.top());
    // move() places the frame as Qt knows it, which before the map is no frame at all.
    w->move(client - (w->geometry().topLeft() - w->pos()));
}

// Centres the window once more, as soon as its frame is known: just before it is mapped where the
// desktop can say what the frame will be, otherwise at the first sign of the frame after the map.
// Gives up when no frame comes.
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
        if (type == QEvent::Show && !shown_) {
            // Sent before the map, once the window has its final size.
            shown_ = true;
            if (const std::optional<QMargins> frame =
                    frameForecast ? frameForecast(window_) : std::nullopt) {
                placeInFrame(window_, *frame);
                done();
            }
            return false;
        }
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Paint
            && type != QEvent::WindowActivate)
            return false;
        QWindow *native = window_->windowHandle();
        if (shown_ && native && !native->frameMargins().isNull()) {
            place(window_);
            done();
        }
        return false;
    }

private:
    void done()
    {
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget *window_;
    bool shown_ = false;
};

} // namespace

void centreOnScreen(QWidget *window)
{
    place(window);
    if (window->isVisible())
        return;
    // A window transient for its owner is placed over that owner by some window managers (weston's
    // for XWayland), wherever it asks to be; transient for the program alone, it is placed as asked.
    // The native window is made after the first placing: weston takes the place it is made at.
    window->winId();
    if (QWindow *native = window->windowHandle())
        native->setTransientParent(nullptr);
    if (frameRequest && !window->property(frameAsked).toBool())
        frameRequest(window);
    new FrameWatcher(window);
}

void askForFrameEarly(QWidget *window)
{
    if (!frameRequest || window->isVisible())
        return;
    frameRequest(window);
    window->setProperty(frameAsked, true);
}

void setFrameForecast(FrameRequest ask, FrameForecast read)
{
    frameRequest = ask;
    frameForecast = read;
}

} // namespace platform
