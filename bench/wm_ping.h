// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asking windows whether they still answer, as a window manager does: one _NET_WM_PING at a time
// per window, its answer the same message sent back to the root window (Qt sends it with the
// StructureNotify and SubstructureRedirect masks, so the watcher selects StructureNotify there). Keeps the longest wait, a wait still open counting up
// to the last time it is looked at.

#include <X11/Xlib.h>

#include <algorithm>
#include <map>

class WmPing {
public:
    explicit WmPing(Display *d)
        : d_(d),
          protocols_(XInternAtom(d, "WM_PROTOCOLS", False)),
          ping_(XInternAtom(d, "_NET_WM_PING", False))
    { }

    Atom atom() const { return ping_; }
    bool waitingFor(Window w) const { return waiting_.count(w) != 0; }

    // Sends w a ping at time t, unless its last one is still unanswered.
    void send(Window w, double t)
    {
        if (waitingFor(w))
            return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping_);
        e.xclient.data.l[1] = ++serial_;
        e.xclient.data.l[2] = long(w);
        XSendEvent(d_, w, False, NoEventMask, &e);
        waiting_[w] = {serial_, t};
    }

    // An event read at time t: the answer to a window's open ping ends its wait.
    void take(const XEvent &e, double t)
    {
        if (e.type != ClientMessage || e.xclient.message_type != protocols_
            || Atom(e.xclient.data.l[0]) != ping_)
            return;
        const auto it = waiting_.find(Window(e.xclient.data.l[2]));
        if (it == waiting_.end() || it->second.serial != e.xclient.data.l[1])
            return;
        longest_ = std::max(longest_, t - it->second.sentAt);
        waiting_.erase(it);
        ++answers_;
    }

    // The waits still open, counted up to t.
    void note(double t)
    {
        for (const auto &[w, open] : waiting_)
            longest_ = std::max(longest_, t - open.sentAt);
    }

    double longest() const { return longest_; }
    long answers() const { return answers_; }

private:
    struct Open {
        long serial;
        double sentAt;
    };
    Display *d_;
    Atom protocols_, ping_;
    long serial_ = 0;
    std::map<Window, Open> waiting_;
    double longest_ = 0;
    long answers_ = 0;
};
