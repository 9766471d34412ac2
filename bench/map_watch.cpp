// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on the X display and watches the server for its first top-level window to be
// mapped: the time from the start to that map is what a user waits for a window. The program is
// watched from outside only and ended by its pid.
//
//     map_watch map -- COMMAND [ARG...]           prints the milliseconds to the first map
//     map_watch paint -- COMMAND [ARG...]         prints the milliseconds to the first map and
//                                                 to the first drawing into its windows (X DAMAGE)
//                                                 once the mapped window stands where it stays:
//                                                 a window moved after its map is seen drawn only
//                                                 after its last move (watched 300 ms past the map)
//     map_watch idle SECONDS -- COMMAND [ARG...]  then lets it idle 2 s and SECONDS more; prints
//                                                 the milliseconds to the map, the resident memory
//                                                 in KiB after the 2 s and the CPU milliseconds
//                                                 its threads used in the SECONDS (read every
//                                                 second, so a thread that ends loses at most
//                                                 its last second)
//     map_watch load -- COMMAND [ARG...]          then waits until it stops working: prints the
//                                                 milliseconds to the map, the milliseconds to the
//                                                 end of its last busy moment (a 10 ms step in
//                                                 which its threads ran half the time or more),
//                                                 and its peak resident memory in KiB; a program
//                                                 that opens a file given on its command line has
//                                                 loaded it by then
//     map_watch ping -- COMMAND [ARG...]          then, until it stops working as load tells it,
//                                                 sends its window one _NET_WM_PING after another
//                                                 (as a window manager asks whether a window
//                                                 answers) and times each answer: prints the
//                                                 milliseconds to the map, to the end of the work,
//                                                 the longest wait for an answer in milliseconds
//                                                 and the number of answers

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include "wm_ping.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <vector>
#include <signal.h>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A line of /proc/PID/status in KiB: "VmRSS" now, "VmHWM" at its peak.
long statusKiB(pid_t pid, const char *field)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    const std::string format = std::string(field) + ": %ld kB";
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, format.c_str(), &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

// CPU time of each of the process's threads, in nanoseconds, from the scheduler's own count.
std::map<std::string, double> threadCpuNs(pid_t pid)
{
    std::map<std::string, double> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(tasks.c_str());
    if (!d)
        return threads;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        FILE *f = std::fopen((tasks + "/" + e->d_name + "/schedstat").c_str(), "r");
        if (!f)
            continue;
        unsigned long long ns = 0;
        if (std::fscanf(f, "%llu", &ns) == 1)
            threads[e->d_name] = double(ns);
        std::fclose(f);
    }
    closedir(d);
    return threads;
}

double cpuNs(pid_t pid)
{
    double total = 0;
    for (const auto &thread : threadCpuNs(pid))
        total += thread.second;
    return total;
}

// The CPU time the process's threads use over the seconds. A thread that ends takes its count
// with it, so the threads are read every second and each one's growth added up: a thread that
// ends loses at most its last second, and none makes the sum go back.
double cpuNsOver(pid_t pid, double seconds)
{
    std::map<std::string, double> last = threadCpuNs(pid);
    const double end = now() + seconds;
    double total = 0;
    for (double left = seconds; left > 0; left = end - now()) {
        usleep(useconds_t(std::min(left, 1.0) * 1e6));
        std::map<std::string, double> current = threadCpuNs(pid);
        for (const auto &[tid, ns] : current) {
            const auto before = last.find(tid);
            total += ns - (before == last.end() ? 0 : before->second);
        }
        last = std::move(current);
    }
    return total;
}

// A window the program makes and destroys before it is watched is not the program's window: its
// error is no reason to stop watching.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// The top-level window of the program whose process is pid, from the window manager's list.
Window clientOf(Display *dpy, pid_t pid)
{
    const Atom list = XInternAtom(dpy, "_NET_CLIENT_LIST", False),
               wmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char *data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), list, 0, 4096, False, XA_WINDOW, &type,
                           &format, &n, &after, &data)
            == Success
        && data) {
        const auto *windows = reinterpret_cast<const Window *>(data);
        for (unsigned long i = 0; i < n && !found; ++i) {
            unsigned char *p = nullptr;
            unsigned long m = 0;
            if (XGetWindowProperty(dpy, windows[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &m, &after, &p)
                    == Success
                && p) {
                if (m == 1 && pid_t(*reinterpret_cast<const unsigned long *>(p)) == pid)
                    found = windows[i];
                XFree(p);
            }
        }
        XFree(data);
    }
    return found;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: map_watch map -- COMMAND...\n       map_watch paint -- COMMAND...\n       "
                 "map_watch idle SECONDS -- COMMAND...\n"
                 "       map_watch load -- COMMAND...\n       map_watch ping -- COMMAND...\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4)
        return usage();
    const bool idle = std::strcmp(argv[1], "idle") == 0;
    const bool ping = std::strcmp(argv[1], "ping") == 0;
    const bool load = ping || std::strcmp(argv[1], "load") == 0;
    const bool paint = std::strcmp(argv[1], "paint") == 0;
    if (!idle && !load && !paint && std::strcmp(argv[1], "map") != 0)
        return usage();
    const int dashes = idle ? 3 : 2;
    if (argc <= dashes + 1 || std::strcmp(argv[dashes], "--") != 0)
        return usage();
    const double seconds = idle ? std::atof(argv[2]) : 0;

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "map_watch: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    int damageEvent = 0, damageError = 0;
    if (paint && !XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "map_watch: the X server has no DAMAGE extension\n");
        return 1;
    }
    if (paint)
        XSetErrorHandler(ignoreError);
    // StructureNotify too: a window answers a ping to the root window with that mask.
    XSelectInput(dpy, root, SubstructureNotifyMask | StructureNotifyMask);
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent skipped;
        XNextEvent(dpy, &skipped);
    }

    const double start = now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("map_watch: fork");
        return 1;
    }
    if (child == 0) {
        execvp(argv[dashes + 1], argv + dashes + 1);
        std::perror("map_watch: exec");
        _exit(127);
    }

    auto end = [&](int code) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        XCloseDisplay(dpy);
        return code;
    };

    const int fd = ConnectionNumber(dpy);
    double mapped = -1;
    Window frame = 0;
    std::vector<Damage> damages;
    std::vector<double> drawn; // each drawing reported, in order
    double lastMove = -1;
    int frameX = 0, frameY = 0;
    // Watching for paint, every top-level window the program makes is watched from its creation,
    // before the window manager takes it into its frame; drawing into the frame is not the program's.
    const auto done = [&] { return mapped >= 0 && (!paint || now() - mapped > 0.3); };
    while (!done()) {
        while (!done() && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (paint && ev.type == CreateNotify && ev.xcreatewindow.parent == root
                && !ev.xcreatewindow.override_redirect) {
                damages.push_back(
                    XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty));
            } else if (ev.type == MapNotify && ev.xmap.event == root && !ev.xmap.override_redirect
                       && mapped < 0) {
                mapped = now();
                frame = ev.xmap.window;
                XWindowAttributes at;
                if (XGetWindowAttributes(dpy, frame, &at))
                    frameX = at.x, frameY = at.y;
            } else if (paint && ev.type == ConfigureNotify && mapped >= 0
                       && ev.xconfigure.window == frame
                       && (ev.xconfigure.x != frameX || ev.xconfigure.y != frameY)) {
                frameX = ev.xconfigure.x, frameY = ev.xconfigure.y;
                lastMove = now();
            } else if (paint && ev.type == damageEvent + XDamageNotify) {
                drawn.push_back(now());
                // Reported again at the next drawing.
                XDamageSubtract(dpy, reinterpret_cast<XDamageNotifyEvent *>(&ev)->damage, None,
                                None);
            }
        }
        if (done())
            break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "map_watch: %s ended before it mapped a window\n",
                         argv[dashes + 1]);
            XCloseDisplay(dpy);
            return 1;
        }
        if (now() - start > 60) {
            std::fprintf(stderr, "map_watch: no window after 60 s\n");
            return end(1);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    const double mapMs = (mapped - start) * 1e3;
    if (paint) {
        const double settled = std::max(mapped, lastMove);
        const auto first =
            std::find_if(drawn.begin(), drawn.end(), [&](double t) { return t >= settled; });
        // A window moved with nothing drawn after it shows what it held: it is seen at the move.
        const double painted = first == drawn.end() ? settled : *first;
        std::printf("%.3f %.3f\n", mapMs, (painted - start) * 1e3);
        return end(0);
    }
    if (load) {
        // Loading runs flat out; a blinking cursor or a timer does not come near half the time.
        const double step = 0.01, quietFor = 0.5;
        double lastBusy = now(), before = cpuNs(child), at = lastBusy;
        Window client = 0;
        WmPing pings(dpy);
        // One ping at a time, its wait counted at every step until the answer comes.
        auto pingStep = [&] {
            if (!client && !(client = clientOf(dpy, child)))
                return;
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                pings.take(ev, now());
            }
            if (pings.waitingFor(client)) {
                pings.note(now());
                return;
            }
            pings.send(client, now());
            XFlush(dpy);
        };
        while (now() - lastBusy < quietFor) {
            if (now() - start > 60) {
                std::fprintf(stderr, "map_watch: still busy after 60 s\n");
                return end(1);
            }
            if (ping) {
                // Waits for an answer or the step's end, whichever comes first.
                const double stepEnd = now() + step;
                do {
                    pingStep();
                    fd_set readable;
                    FD_ZERO(&readable);
                    FD_SET(fd, &readable);
                    const double left = std::max(0.0, stepEnd - now());
                    timeval wait{0, long(left * 1e6)};
                    select(fd + 1, &readable, nullptr, nullptr, &wait);
                } while (now() < stepEnd);
            } else {
                usleep(useconds_t(step * 1e6));
            }
            const double cpu = cpuNs(child), t = now();
            if (cpu - before >= 0.5 * (t - at) * 1e9)
                lastBusy = t;
            before = cpu;
            at = t;
        }
        if (ping) {
            if (!pings.answers()) {
                std::fprintf(stderr, "map_watch: the window never answered a ping\n");
                return end(1);
            }
            std::printf("%.3f %.3f %.3f %ld\n", mapMs, (lastBusy - start) * 1e3,
                        pings.longest() * 1e3, pings.answers());
            return end(0);
        }
        std::printf("%.3f %.3f %ld\n", mapMs, (lastBusy - start) * 1e3, statusKiB(child, "VmHWM"));
        return end(0);
    }
    if (!idle) {
        std::printf("%.3f\n", mapMs);
        return end(0);
    }
    // Start-up work queued behind the map (first paint, the first tick) is not idling.
    usleep(2000000);
    const long rss = statusKiB(child, "VmRSS");
    const double used = cpuNsOver(child, seconds);
    std::printf("%.3f %ld %.3f\n", mapMs, rss, used / 1e6);
    return end(0);
}
