// SPDX-License-Identifier: GPL-3.0-or-later
#include "interrupt_storm.h"

#include <chrono>
#include <cerrno>
#include <unistd.h>

namespace {

// Sends signals from a helper thread to the thread that built the storm and counts those handled.
// The count is global because a signal handler receives no object, so storms must not overlap: a
// new one resets it. The handler is installed before the sender starts, and the sender is joined
// before the old handler returns.
std::atomic<int> interrupts{0};

extern "C" void countInterrupt(int)
{
    interrupts.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

InterruptStorm::InterruptStorm() : target_(::pthread_self())
{
    struct sigaction sa = {};
    sa.sa_handler = countInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: blocked calls fail with EINTR
    ::sigaction(SIGUSR1, &sa, &oldUsr1_);

    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &oldPipe_);

    // A blocked signal would never interrupt anything, whatever mask the test was started with.
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::pthread_sigmask(SIG_UNBLOCK, &usr1, &oldMask_);

    interrupts = 0;
    // Started last: SIGUSR1 ends the process by default, so the handler must be in place before
    // the first one is sent.
    thread_ = std::thread([this] {
        while (!stop_.load()) {
            if (::pthread_kill(target_, SIGUSR1) != 0)
                failed_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

InterruptStorm::~InterruptStorm()
{
    stop();
    ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    ::sigaction(SIGUSR1, &oldUsr1_, nullptr);
    ::sigaction(SIGPIPE, &oldPipe_, nullptr);
}

int InterruptStorm::count() const
{
    return interrupts.load();
}

bool InterruptStorm::awaitCount(int n, const std::atomic<bool> &done) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A set done flag also ends the wait with true, so true alone does not prove that n was
    // reached.
    while (interrupts.load() < n && !done.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Call it on the thread that built the storm, since no other thread is signalled.
bool InterruptStorm::interruptsBlockedCalls()
{
    int control[2];
    if (::pipe(control) != 0)
        return false;
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!done.load()) {
            [[maybe_unused]] ssize_t w = ::write(control[1], "x", 1);
        }
    });
    char byte;
    const ssize_t got = ::read(control[0], &byte, 1);
    // Saved at once, because the join and the closes below may overwrite errno.
    const int err = errno;
    // Set before the join, which would otherwise last the full two seconds; the pipe is closed
    // only after the rescue thread can no longer write to it.
    done = true;
    rescue.join();
    ::close(control[0]);
    ::close(control[1]);
    return got == -1 && err == EINTR;
}

void InterruptStorm::stop()
{
    // May run twice, by the test and then by the destructor: the second call finds nothing to
    // join.
    stop_ = true;
    // The target takes every pending signal on its way out of join().
    if (thread_.joinable())
        thread_.join();
}
