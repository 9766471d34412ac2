// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on the X display and keeps asking each of its top-level windows whether it is
// still there (_NET_WM_PING, as a window manager does), one ping at a time per window: prints the
// longest wait for an answer in milliseconds, a ping still unanswered when the program ends
// counting up to that end. The program is watched from outside only.
//
//     ping_watch -- COMMAND [ARG...]

#include "wm_ping.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The program's top-level windows that take pings: the window manager's client list, by pid.
std::vector<Window> windowsOf(Display *d, pid_t pid, Atom clients, Atom wmPid, Atom ping)
{
    std::vector<Window> found;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), clients, 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data)
            != Success
        || !data)
        return found;
    const auto *list = reinterpret_cast<Window *>(data);
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char *p = nullptr;
        unsigned long n = 0;
        if (XGetWindowProperty(d, list[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                               &after, &p)
                == Success
            && p) {
            const bool ours = n == 1 && pid_t(*reinterpret_cast<unsigned long *>(p)) == pid;
            XFree(p);
            Atom *atoms = nullptr;
            int m = 0;
            if (ours && XGetWMProtocols(d, list[i], &atoms, &m)) {
                if (std::find(atoms, atoms + m, ping) != atoms + m)
                    found.push_back(list[i]);
                XFree(atoms);
            }
        }
    }
    XFree(data);
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || std::string_view(argv[1]) != "--") {
        std::fprintf(stderr, "usage: ping_watch -- COMMAND [ARG...]\n");
        return 2;
    }
    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "ping_watch: no display\n");
        return 1;
    }
    // A window may go between the client list and the question about it.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const Window root = DefaultRootWindow(d);
    // Answers go to the root window, for the window manager; we hear them as well. Qt sends them
    // to whoever selects StructureNotify there (and to the manager's SubstructureRedirect), not
    // SubstructureNotify: without it no answer is heard and every wait runs to the program's end.
    XSelectInput(d, root, SubstructureNotifyMask | StructureNotifyMask);
    const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
    WmPing pings(d);
    XSync(d, False);

    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            break;
        const double t = now();
        for (const Window w : windowsOf(d, pid, clients, wmPid, pings.atom()))
            pings.send(w, t);
        XFlush(d);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        timeval tv{0, 5000};
        select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            pings.take(e, now());
        }
    }
    pings.note(now());
    std::printf("%.1f\n", pings.longest() * 1e3);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
