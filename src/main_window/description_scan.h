// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The description of a large file, read off the window's thread (platform/files/background.h) so
// that the window keeps answering while a file of any size is searched. Dropping the scan abandons
// it: its job stops at its next block, or never starts, and its outcome is thrown away.

#include "platform/files/background.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace platform {
class LineSearch;
}

class DescriptionScan : public QObject {
    Q_OBJECT

public:
    // What a scan found: the description, none (no description line), or that the file could not
    // be read (failed).
    struct Outcome {
        std::optional<QString> description;
        bool failed = false;
    };

    // Starts searching the open file, among the lines that begin at from or later; finished() comes
    // on this object's thread once it is done.
    DescriptionScan(std::unique_ptr<platform::LineSearch> file, qint64 from,
                    QObject *parent = nullptr);
    ~DescriptionScan() override;

    // Waits until the search has ended, and gives what it found.
    Outcome wait();

    // Stops the search at its next block; finished() does not come any more.
    void abandon();

signals:
    void finished(const DescriptionScan::Outcome &outcome);

private:
    struct State;
    static void run(const std::shared_ptr<State> &state, const std::atomic<bool> &abandoned);
    std::shared_ptr<State> state_;
    platform::background::Job job_;
};
