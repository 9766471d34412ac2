// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way to run work off the window's thread: a job on a pool the whole program shares, as
// many threads as the processor has cores and two at least.
//
// A job that has not started when someone waits for it is run by the one waiting, so a job may
// wait for jobs of its own (the parts of a search) without waiting for a thread it occupies
// itself. Abandoning a job tells it to stop at its next look at the flag it is given; one not
// started yet never runs. The pool is never waited for at exit: a job abandoned on a slow disk
// does not hold the program up.

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace platform::background {

// What a job does; abandoned is set once it should stop.
using Work = std::function<void(const std::atomic<bool> &abandoned)>;

class Job {
public:
    Job() = default;

    // Returns once the job has run or has been abandoned before it started. Runs it here when no
    // thread has started it yet.
    void wait();

    // The job stops at its next look at its flag; one not started yet never runs. wait() still
    // waits for a job that has started.
    void abandon();

    bool isNull() const { return !task_; }

    struct Task;

private:
    friend Job run(Work work);
    explicit Job(std::shared_ptr<Task> task) : task_(std::move(task)) { }
    std::shared_ptr<Task> task_;
};

// Hands work to the shared pool. Keeping the Job is only needed to wait for it or abandon it.
Job run(Work work);

// A job's way back to the object that asked for it, on that object's thread. The object may go
// before the job ends (a file on a slow disk is not waited for): once forget() is called, from
// the object's thread before it goes, nothing more is posted, and a call posted already goes with
// its receiver. Copies share one state, so a job keeps its own.
class Answer {
public:
    Answer() = default;
    explicit Answer(QObject *receiver);

    // From any thread: call runs on the receiver's thread, unless it is forgotten by then.
    void post(std::function<void()> call) const;
    // From the receiver's thread: nothing is posted from now on.
    void forget() const;
    bool isNull() const { return !state_; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace platform::background
