// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Interrupting the test's own blocking system calls with EINTR, to show that a caller retries them.

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

// While it lives, sends SIGUSR1 to the thread that made it about once a millisecond, through a
// handler without SA_RESTART, so that each blocked call there fails with EINTR. SIGPIPE is ignored
// meanwhile: should a reader give up on a pipe, its writer gets EPIPE rather than a fatal signal.
// Signals go to that one thread only: a process-wide signal may be taken by any thread that does not
// block it (QtTest runs a watchdog thread), and then the target is never interrupted at all.
class InterruptStorm {
public:
    InterruptStorm();
    ~InterruptStorm();
    InterruptStorm(const InterruptStorm &) = delete;
    InterruptStorm &operator=(const InterruptStorm &) = delete;

    // The interrupts handled so far.
    int count() const;

    // Waits until count() reaches n or done is set; false when neither happened within five seconds.
    bool awaitCount(int n, const std::atomic<bool> &done) const;

    // True when a plain read() of an empty pipe fails with EINTR here: the proof that the storm
    // reaches blocked calls at all. A byte written after two seconds ends the read should it not.
    bool interruptsBlockedCalls();

    // Stops the signals; after this every signal sent has been handled. The destructor stops too.
    void stop();

    // True when a signal could not be sent.
    bool failed() const { return failed_.load(); }

private:
    pthread_t target_;
    struct sigaction oldUsr1_ = {};
    struct sigaction oldPipe_ = {};
    sigset_t oldMask_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::thread thread_;
};
