// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program told to end, and the machine about to shut down, as events of the window's thread:
// SIGTERM, SIGHUP and SIGINT through a self-pipe; logind's PrepareForShutdown, with a delay
// inhibitor held while there is something to keep.

#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Catches SIGTERM, SIGHUP and SIGINT. The signal handler only writes the signal's number into a
// pipe; the window's thread reads it, runs beforeEnd, and then the program ends by that signal, as
// it would have without this. A second signal before the first is handled ends it at once.
class EndSignals : public QObject {
    Q_OBJECT

public:
    explicit EndSignals(std::function<void()> beforeEnd, QObject *parent = nullptr);
    ~EndSignals() override;

private:
    void readSignal();

    std::function<void()> beforeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// org.freedesktop.login1.Manager.Inhibit("shutdown", ..., "delay") while held, and its
// PrepareForShutdown: on true, beforeShutdown runs and the inhibitor is let go, so the shutdown
// waits for nothing more; on false (the shutdown called off) it is taken again while still held.
// Every call to logind is asynchronous: the window never waits for the bus.
class ShutdownInhibitor : public QObject {
    Q_OBJECT

public:
    explicit ShutdownInhibitor(std::function<void()> beforeShutdown, QObject *parent = nullptr);

    void hold(bool hold);
    // Whether logind has given the inhibitor and it is held.
    bool holding() const { return descriptor_.isValid(); }

private slots:
    void prepareForShutdown(bool starting);

private:
    void take();

    std::function<void()> beforeShutdown_;
    bool wanted_ = false;
    bool asking_ = false;
    bool listening_ = false;
    QDBusUnixFileDescriptor descriptor_;
};

} // namespace platform
