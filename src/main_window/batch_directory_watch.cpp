// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch_directory_watch.h"

#include "kestrova.h"
#include "shared/handlers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>

BatchDirectoryWatch::BatchDirectoryWatch(formBatch *window) : QObject(window), window_(window)
{
    settle_.setSingleShot(true);
    settle_.setInterval(settleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &BatchDirectoryWatch::catchUp);
    // The directory is told by inotify: nothing runs while nothing changes.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &BatchDirectoryWatch::changeHeard);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &BatchDirectoryWatch::changeHeard);
    // Every listing (start-up, a directory change, Delete, the editor's Save) resets the list's
    // model: the watch moves with it to whatever directory the list now shows.
    connect(window->fileBatch->model(), &QAbstractItemModel::modelReset, this, &BatchDirectoryWatch::followList);
    // Connected after the window's own handler, so the state is taken once the description is read.
    connect(window->fileBatch, &platform::FileListBox::click, this, &BatchDirectoryWatch::noteHighlight);
    followList();
    QTimer::singleShot(startMilliseconds, this, &BatchDirectoryWatch::start);
}

void BatchDirectoryWatch::start()
{
    started_ = true;
    if (!directory_.isEmpty() && QFileInfo(directory_).isDir())
        watcher_.addPath(directory_);
    if (!described_.isEmpty() && QFileInfo(described_).isFile())
        watcher_.addPath(described_);
    // The file system's clock may lag the wall clock by a tick: a change just after the listing
    // must not look older than it.
    const QDateTime changed = QFileInfo(directory_).fileTime(QFileDevice::FileModificationTime);
    if (changed.isValid() && changed >= listedAt_.addMSecs(-50))
        changeHeard();
}

BatchDirectoryWatch::FileState BatchDirectoryWatch::stateOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.fileTime(QFileDevice::FileModificationTime),
            info.fileTime(QFileDevice::FileMetadataChangeTime)};
}

void BatchDirectoryWatch::followList()
{
    listedAt_ = QDateTime::currentDateTime();
    const QString directory = window_->fileBatch->path();
    if (directory == directory_)
        return;
    if (started_ && !directory_.isEmpty())
        watcher_.removePath(directory_);
    directory_ = directory;
    if (started_ && !directory_.isEmpty() && QFileInfo(directory_).isDir())
        watcher_.addPath(directory_);
}

// A file changed in place (echo >> FILE) tells its directory nothing: the described one is
// watched itself.
void BatchDirectoryWatch::noteHighlight()
{
    const platform::FileListBox *list = window_->fileBatch;
    const QString described = QDir(list->path()).filePath(list->fileName());
    if (described != described_) {
        if (started_ && !described_.isEmpty())
            watcher_.removePath(described_);
        described_ = described;
        if (started_ && QFileInfo(described_).isFile())
            watcher_.addPath(described_);
    }
    describedState_ = stateOf(described_);
}

void BatchDirectoryWatch::changeHeard()
{
    // Not restarted by the changes that follow: a steady stream still shows within the wait.
    if (!settle_.isActive())
        settle_.start();
}

void BatchDirectoryWatch::catchUp()
{
    // A command waiting on a modal window (a question, the editor making a file) works on the
    // list as it stood when it began: the list follows once that window has closed.
    if (QApplication::activeModalWidget()) {
        settle_.start();
        return;
    }
    platform::FileListBox *list = window_->fileBatch;
    const int scrolled = list->verticalScrollBar()->value();
    // A directory that has gone leaves the list as it was, as a listing that fails always does.
    Silently([list] { list->refresh(); });
    list->verticalScrollBar()->setValue(scrolled);
    window_->lblCountFiles->setText(window_->CountText());

    // The highlight stays on its file while that is listed; its description is read again only
    // when the file itself has changed.
    const int index = list->listIndex();
    if (index >= 0 && QDir(list->path()).filePath(list->fileName()) == described_
        && stateOf(described_) != describedState_)
        list->setListIndex(index);
}
