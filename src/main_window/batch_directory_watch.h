// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch directory followed on disk: files that other programs make, remove or rename there come
// into fileBatch and leave it within a moment, with the count, and the highlighted file's
// description is read again when that file itself changes. A directory removed, renamed away or
// made unreadable lists nothing until it is back.

#include "platform/files/directory_watch.h"

#include <QDateTime>
#include <QTimer>

class formBatch;

class BatchDirectoryWatch : public QObject {
public:
    explicit BatchDirectoryWatch(formBatch *window);

    // How long the list waits after the first change it hears of: a burst of changes (a script
    // making thousands of files) costs one listing for each such wait, not one for each file.
    static constexpr int settleMilliseconds = 300;
    // How long after the window is made the watching begins: off the start-up's path. A change
    // meanwhile is caught by the directory's time.
    static constexpr int startMilliseconds = 500;

private:
    // What tells that a file has changed since its description was read.
    struct FileState {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime metadataChanged;
        bool operator==(const FileState &) const = default;
    };
    static FileState stateOf(const QString &path);

    void start();
    void followList();
    void noteHighlight();
    void follow();
    void checkSince(const QDateTime &when);
    void changeHeard();
    void catchUp();

    formBatch *window_;
    platform::DirectoryWatch watch_;
    QTimer settle_;
    bool started_ = false;
    // Something came or went since the last listing.
    bool entriesStale_ = false;
    // The last listing failed, or the directory went: once it lists again it is made current again.
    bool unlisted_ = false;
    QString directory_;
    QDateTime listedAt_, followedAt_;
    // The highlighted file whose description is shown, and its state when it was read.
    QString described_;
    FileState describedState_;
};
