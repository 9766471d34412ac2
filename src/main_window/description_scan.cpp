// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_scan.h"

#include "batch_text/description_line.h"
#include "platform/errors.h"
#include "platform/files/line_search.h"

#include <mutex>

// Shared by the scan and its job, which may outlive it: a file on a slow disk is not waited for
// when the user has moved on.
struct DescriptionScan::State {
    std::unique_ptr<platform::LineSearch> file;
    qint64 from = 0;
    std::mutex mutex;
    Outcome outcome;
    DescriptionScan *scan = nullptr; // reached only through answer, on its own thread
    platform::background::Answer answer;
};

DescriptionScan::DescriptionScan(std::unique_ptr<platform::LineSearch> file, qint64 from,
                                 QObject *parent)
    : QObject(parent), state_(std::make_shared<State>())
{
    state_->file = std::move(file);
    state_->from = from;
    state_->scan = this;
    state_->answer = platform::background::Answer(this);
    job_ = platform::background::run(
        [state = state_](const std::atomic<bool> &abandoned) { run(state, abandoned); });
}

void DescriptionScan::run(const std::shared_ptr<State> &state, const std::atomic<bool> &abandoned)
{
    Outcome outcome;
    try {
        outcome.description =
            description_line::readDescription(*state->file, abandoned, state->from);
    } catch (const platform::PlatformError &) {
        outcome.failed = true;
    }
    state->file.reset();
    {
        const std::lock_guard lock(state->mutex);
        state->outcome = outcome;
    }
    if (abandoned)
        return;
    state->answer.post([scan = state->scan, outcome] { emit scan->finished(outcome); });
}

DescriptionScan::~DescriptionScan()
{
    abandon();
}

void DescriptionScan::abandon()
{
    job_.abandon();
    state_->answer.forget();
    // A call posted already still arrives; it finds no receiver.
    disconnect(this, &DescriptionScan::finished, nullptr, nullptr);
}

DescriptionScan::Outcome DescriptionScan::wait()
{
    job_.wait();
    const std::lock_guard lock(state_->mutex);
    return state_->outcome;
}
