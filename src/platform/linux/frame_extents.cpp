// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_extents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Long enough for a window manager on a busy machine, short enough that a silent one costs the
// start little; the window is then centred again once it is framed.
constexpr int answerWithinMs = 100;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The CARDINAL or ATOM values of a property, up to max of them; empty when it is not there.
QList<uint32_t> property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                         uint32_t max)
{
    QList<uint32_t> values;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, max), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        values = QList<uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace

namespace {

struct Atoms {
    xcb_window_t root = 0;
    xcb_atom_t request = XCB_ATOM_NONE, extents = XCB_ATOM_NONE;
    bool offered = false;
};

// The connection and what it needs, asked once; nullptr off X11.
xcb_connection_t *connection(Atoms *atoms)
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return nullptr;
    static const Atoms known = [c] {
        Atoms a;
        a.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        a.request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
        a.extents = atom(c, "_NET_FRAME_EXTENTS");
        a.offered =
            property(c, a.root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024).contains(a.request);
        return a;
    }();
    *atoms = known;
    return c;
}

} // namespace

void askForFrame(QWidget *window)
{
    Atoms atoms;
    xcb_connection_t *c = window ? connection(&atoms) : nullptr;
    if (!c || !atoms.offered)
        return;
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = xcb_window_t(window->winId());
    ask.type = atoms.request;
    xcb_send_event(c, 0, atoms.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&ask));
    xcb_flush(c);
}

std::optional<QMargins> forecastFrame(QWidget *window)
{
    Atoms atoms;
    xcb_connection_t *c = window ? connection(&atoms) : nullptr;
    if (!c || !atoms.offered)
        return std::nullopt;
    // The answer is a property on the window; Qt's event thread takes the notification, so the
    // property is read until it is there.
    const xcb_window_t id = xcb_window_t(window->winId());
    QElapsedTimer waited;
    waited.start();
    do {
        const QList<uint32_t> frame = property(c, id, atoms.extents, XCB_ATOM_CARDINAL, 4);
        if (frame.size() == 4)
            return QMargins(int(frame[0]), int(frame[2]), int(frame[1]), int(frame[3]));
        QThread::usleep(200);
    } while (waited.elapsed() < answerWithinMs);
    return std::nullopt;
}

} // namespace platform
