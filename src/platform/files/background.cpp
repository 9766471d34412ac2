// SPDX-License-Identifier: GPL-3.0-or-later
#include "background.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace platform::background {

struct Job::Task {
    enum State {
        Queued,
        Running,
        Done
    };

    Work work;
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    std::condition_variable ended;
    State state = Queued;

    // Whoever comes first, the pool's thread or the one waiting, runs the job; the other finds it
    // taken.
    bool claim()
    {
        const std::lock_guard lock(mutex);
        if (state != Queued)
            return false;
        state = abandoned ? Done : Running;
        if (state == Done) {
            work = nullptr;
            ended.notify_all();
        }
        return state == Running;
    }

    void runClaimed()
    {
        work(abandoned);
        // The work's captures go now, not when the last handle does.
        work = nullptr;
        const std::lock_guard lock(mutex);
        state = Done;
        ended.notify_all();
    }
};

namespace {

QThreadPool &pool()
{
    // Left standing at exit on purpose: QThreadPool's destructor would wait for every job.
    static QThreadPool *const shared = [] {
        auto *p = new QThreadPool;
        // At least two, so a job and one of its parts run side by side even on one core.
        p->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        return p;
    }();
    return *shared;
}

} // namespace

Job run(Work work)
{
    auto task = std::make_shared<Job::Task>();
    task->work = std::move(work);
    pool().start([task] {
        if (task->claim())
            task->runClaimed();
    });
    return Job(std::move(task));
}

void Job::wait()
{
    if (!task_)
        return;
    if (task_->claim()) {
        task_->runClaimed();
        return;
    }
    std::unique_lock lock(task_->mutex);
    task_->ended.wait(lock, [this] { return task_->state == Task::Done; });
}

void Job::abandon()
{
    if (task_)
        task_->abandoned = true;
}

struct Answer::State {
    std::mutex mutex;
    QObject *receiver = nullptr; // cleared, under mutex, when the receiver goes
};

Answer::Answer(QObject *receiver) : state_(std::make_shared<State>())
{
    state_->receiver = receiver;
}

void Answer::post(std::function<void()> call) const
{
    // Posted while the receiver cannot go away; a call still queued goes with its receiver.
    const std::lock_guard lock(state_->mutex);
    if (state_->receiver)
        QMetaObject::invokeMethod(state_->receiver, std::move(call), Qt::QueuedConnection);
}

void Answer::forget() const
{
    if (!state_)
        return;
    const std::lock_guard lock(state_->mutex);
    state_->receiver = nullptr;
}

} // namespace platform::background
