// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch directory followed on disk: files that other programs make, remove or rename there come
// into fileBatch and leave it within a moment, with the count, and the highlighted file's
// description is read again when that file itself changes.

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QTimer>

class formBatch;

class BatchDirectoryWatch : public QObject {
public:
    explicit BatchDirectoryWatch(formBatch *window);

    // How long the list waits after the first change it hears of: a burst of changes (a script
    // making thousands of files) costs one listing for each such wait, not one for each file.
    static constexpr int settleMilliseconds = 300;
    // How long after the window is made the watching begins: off the start-up's path, since the
    // kernel takes milliseconds to add a watch. A change meanwhile is caught by the directory's time.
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
    void changeHeard();
    void catchUp();

    formBatch *window_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool started_ = false;
    QString directory_;
    QDateTime listedAt_;
    // The highlighted file whose description is shown, and its state when it was read.
    QString described_;
    FileState describedState_;
};
