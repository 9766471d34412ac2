// SPDX-License-Identifier: GPL-3.0-or-later
#include "xwayland_settling.h"

#include "windowing_system.h"

#include <QApplication>
#include <QBasicTimer>
#include <QTimerEvent>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

namespace {

constexpr int checkEveryMs = 50;
// The window manager answers within a picture or two; a frame that never moves (a window that
// is really at the corner) is let be after this.
constexpr int givenUpAfterMs = 5000;
constexpr char settling[] = "kestrovaSettling";

xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

enum class Framed {
    notYet,
    inCorner,
    placed,
    gone
};

// Where the window's frame stands for the X server. Before the window manager has mapped the
// window in its frame there is nothing to ask; a frame at the screen's corner has not been placed.
Framed frameOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return Framed::gone;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return Framed::notYet;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree)
        return Framed::gone;
    // A window manager that puts no frame around it places the window itself.
    const xcb_window_t outer = tree->parent == tree->root ? window : tree->parent;
    std::free(tree);
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, outer), nullptr);
    if (!geometry)
        return Framed::gone;
    const bool corner = geometry->x == 0 && geometry->y == 0;
    std::free(geometry);
    return corner ? Framed::inCorner : Framed::placed;
}

// Draws one pixel of the window again, so that XWayland hands the compositor a new picture and
// weston's window manager moves the frame, until the frame is placed.
class Settler : public QObject {
public:
    explicit Settler(QWidget *window) : QObject(window), window_(window)
    {
        window->setProperty(settling, true);
        timer_.start(checkEveryMs, this);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != timer_.timerId())
            return QObject::timerEvent(event);
        xcb_connection_t *c = connection();
        const xcb_window_t id = xcb_window_t(window_->internalWinId());
        waitedMs_ += checkEveryMs;
        const Framed framed = c && id && window_->isVisible() ? frameOf(c, id) : Framed::gone;
        if (framed == Framed::placed || framed == Framed::gone || waitedMs_ >= givenUpAfterMs) {
            timer_.stop();
            window_->setProperty(settling, QVariant());
            deleteLater();
            return;
        }
        if (framed == Framed::inCorner)
            window_->update(0, 0, 1, 1);
    }

private:
    QWidget *window_;
    QBasicTimer timer_;
    int waitedMs_ = 0;
};

class ShowWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(object);
        // Menus, drop-down lists and tips are placed by the X server itself.
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && (type == Qt::Window || type == Qt::Dialog)
            && !window->property(settling).toBool())
            new Settler(window);
        return false;
    }
};

} // namespace

void settleShownWindowsOnXWayland()
{
    if (!qApp || !onXWayland())
        return;
    qApp->installEventFilter(new ShowWatcher(qApp));
}

} // namespace platform
