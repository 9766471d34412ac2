// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_scan.h"

#include "batch_text/description_line.h"
#include "platform/errors.h"
#include "platform/files/line_search.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// Shared by the scan and its thread, which may outlive it: a file on a slow disk is not waited
// for when the user has moved on.
struct DescriptionScan::State {
    std::unique_ptr<platform::LineSearch> file;
    qint64 from = 0;
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    Outcome outcome;
    DescriptionScan *owner = nullptr; // cleared, under mutex, when the scan goes
};

DescriptionScan::DescriptionScan(std::unique_ptr<platform::LineSearch> file, qint64 from, QObject *parent)
    : QObject(parent), state_(std::make_shared<State>())
{
    state_->file = std::move(file);
    state_->from = from;
    state_->owner = this;
    try {
        std::thread(&DescriptionScan::run, state_).detach();
    } catch (const std::system_error &) {
        // No thread to be had: searched here, at the cost of waiting.
        run(state_);
    }
}

void DescriptionScan::run(const std::shared_ptr<State> &state)
{
    Outcome outcome;
    try {
        outcome.description = description_line::readDescription(*state->file, state->abandoned, state->from);
    } catch (const platform::PlatformError &) {
        outcome.failed = true;
    }
    state->file.reset();
    const std::lock_guard lock(state->mutex);
    state->outcome = outcome;
    state->done = true;
    state->ended.notify_all();
    // Posted while the owner cannot go away; a call still queued goes with its receiver.
    if (DescriptionScan *owner = state->owner; owner && !state->abandoned)
        QMetaObject::invokeMethod(
            owner, [owner, outcome] { emit owner->finished(outcome); }, Qt::QueuedConnection);
}

DescriptionScan::~DescriptionScan()
{
    abandon();
}

void DescriptionScan::abandon()
{
    state_->abandoned = true;
    {
        const std::lock_guard lock(state_->mutex);
        state_->owner = nullptr;
    }
    // A call posted already still arrives; it finds no receiver.
    disconnect(this, &DescriptionScan::finished, nullptr, nullptr);
}

DescriptionScan::Outcome DescriptionScan::wait()
{
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->done; });
    return state_->outcome;
}
