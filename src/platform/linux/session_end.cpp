// SPDX-License-Identifier: GPL-3.0-or-later
#include "session_end.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The constructor and the destructor both walk this list, so a signal added here is caught and
// later given back without further change.
constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read end first, write end second. They are global because a signal handler is given no object to
// work on, and they stay open after an EndSignals is gone: the next one finds them and makes no
// second pipe.
int signalPipe[2] = {-1, -1};
// The number of the signal that came first, 0 before that. Nothing sets it back, so every later
// signal takes the short way out.
volatile sig_atomic_t signalPending = 0;

// Ends by the signal itself rather than by exit(), so the parent process sees which signal it was.
// Called from the handler, the raised signal is still blocked and takes effect when the handler
// returns.
void endAtOnce(int number)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
    ::raise(number);
}

// Async-signal-safe: a flag, write(2), sigaction(2) and raise(3) only.
void onEndSignal(int number)
{
    if (signalPending) {
        endAtOnce(number);
        return;
    }
    signalPending = number;
    // The interrupted code may be about to look at errno, which write() can change.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

EndSignals::EndSignals(std::function<void()> beforeEnd, QObject *parent)
    : QObject(parent), beforeEnd_(std::move(beforeEnd))
{
    // Non-blocking, so that neither the handler's write nor readSignal() can hang. Without a pipe
    // no handler is installed and the signals keep the action they had.
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EndSignals::readSignal);
    // Installed last: a signal may come the moment this is done, and the pipe has to be there by
    // then.
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : endSignals)
        ::sigaction(number, &action, nullptr);
}

EndSignals::~EndSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : endSignals)
        ::sigaction(number, &action, nullptr);
}

// Runs from the event loop, so beforeEnd_ may do what a signal handler may not, such as allocate
// memory or write files.
void EndSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(signalPipe[0], &byte, 1) != 1)
        return;
    if (beforeEnd_)
        beforeEnd_();
    endAtOnce(byte);
}

ShutdownInhibitor::ShutdownInhibitor(std::function<void()> beforeShutdown, QObject *parent)
    : QObject(parent), beforeShutdown_(std::move(beforeShutdown))
{ }

// Taking is asynchronous: holding() stays false after hold(true) until logind has answered.
// Repeated calls in the meantime send no second request.
void ShutdownInhibitor::hold(bool hold)
{
    wanted_ = hold;
    if (!hold) {
        // Closing the descriptor is what lets logind go on.
        descriptor_ = QDBusUnixFileDescriptor();
        return;
    }
    if (!holding() && !asking_)
        take();
}

void ShutdownInhibitor::take()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the inhibitor is asked for. After a failure listening_ stays false, and
    // the next take() tries again.
    if (!listening_)
        listening_ =
            bus.connect(service, managerPath, managerInterface,
                        QStringLiteral("PrepareForShutdown"), this, SLOT(prepareForShutdown(bool)));
    QDBusMessage message = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                          QStringLiteral("Inhibit"));
    message.setArguments({QStringLiteral("shutdown"), QStringLiteral("Kestrova"),
                          QStringLiteral("Unsaved text in the batch editor"),
                          QStringLiteral("delay")});
    asking_ = true;
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // Cleared on an error too, or no later hold(true) could ask again.
                asking_ = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                // Let go meanwhile: the descriptor goes with the reply.
                if (reply.isValid() && wanted_)
                    descriptor_ = reply.value();
            });
}

void ShutdownInhibitor::prepareForShutdown(bool starting)
{
    if (!starting) {
        if (wanted_ && !holding() && !asking_)
            take();
        return;
    }
    if (beforeShutdown_)
        beforeShutdown_();
    // Only after beforeShutdown_ has returned, since the shutdown may go on from here. wanted_ is
    // left alone, so that a shutdown called off takes the inhibitor again.
    descriptor_ = QDBusUnixFileDescriptor();
}

} // namespace platform
