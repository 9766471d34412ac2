// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch_directory_watch.h"

#include "kestrova.h"
#include "platform/platform.h"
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
    connect(&watch_, &platform::DirectoryWatch::entriesChanged, this, [this] {
        entriesStale_ = true;
        changeHeard();
    });
    connect(&watch_, &platform::DirectoryWatch::fileChanged, this,
            &BatchDirectoryWatch::changeHeard);
    connect(&watch_, &platform::DirectoryWatch::directoryLost, this, [this] { unlisted_ = true; });
    // What changed while the kernel's watch was being added went untold.
    connect(&watch_, &platform::DirectoryWatch::kernelWatchBegun, this,
            [this] { checkSince(followedAt_); });
    // Every listing, whoever asks for it (start-up, a directory change, Delete, the editor's Save),
    // takes the news first, so that one listing answers all that came before it.
    connect(window->fileBatch, &platform::FileListBox::listing, this, [this] {
        if (started_)
            watch_.takeNews();
        entriesStale_ = false;
    });
    // A listing that failed left the list as it was, which may no longer be what is on disk.
    connect(window->fileBatch, &platform::FileListBox::listingFailed, this, [this] {
        entriesStale_ = true;
        changeHeard();
    });
    // Every listing resets the list's model: the watch moves with it to whatever directory the
    // list now shows.
    connect(window->fileBatch->model(), &QAbstractItemModel::modelReset, this,
            &BatchDirectoryWatch::followList);
    // Connected after the window's own handler, so the state is taken once the description is read.
    connect(window->fileBatch, &platform::FileListBox::click, this,
            &BatchDirectoryWatch::noteHighlight);
    followList();
    QTimer::singleShot(startMilliseconds, this, &BatchDirectoryWatch::start);
}

void BatchDirectoryWatch::start()
{
    started_ = true;
    followedAt_ = QDateTime::currentDateTime();
    follow();
    checkSince(listedAt_);
}

// The file system's clock may lag the wall clock by a tick: a change just after when must not
// look older than it. The inode's change time counts a chmod as well as names coming and going;
// a directory gone meanwhile has none, and is a change too.
void BatchDirectoryWatch::checkSince(const QDateTime &when)
{
    const QDateTime changed = QFileInfo(directory_).fileTime(QFileDevice::FileMetadataChangeTime);
    if (!changed.isValid() || changed >= when.addMSecs(-50)) {
        entriesStale_ = true;
        changeHeard();
    }
}

BatchDirectoryWatch::FileState BatchDirectoryWatch::stateOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.fileTime(QFileDevice::FileModificationTime),
            info.fileTime(QFileDevice::FileMetadataChangeTime)};
}

void BatchDirectoryWatch::follow()
{
    if (!started_)
        return;
    // Named by its bytes (path_codec.h): the part after the directory, when it is in this one.
    const QString prefix =
        directory_.endsWith(QLatin1Char('/')) ? directory_ : directory_ + QLatin1Char('/');
    const QString name = described_.startsWith(prefix) ? described_.mid(prefix.size()) : QString();
    watch_.follow(directory_, name.contains(QLatin1Char('/')) ? QString() : name);
}

void BatchDirectoryWatch::followList()
{
    listedAt_ = QDateTime::currentDateTime();
    const QString directory = window_->fileBatch->path();
    if (directory != directory_) {
        directory_ = directory;
        followedAt_ = listedAt_;
        unlisted_ = false;
    }
    follow();
}

void BatchDirectoryWatch::noteHighlight()
{
    const platform::FileListBox *list = window_->fileBatch;
    described_ = QDir(list->path()).filePath(list->fileName());
    describedState_ = stateOf(described_);
    follow();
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
    if (entriesStale_) {
        const int scrolled = list->verticalScrollBar()->value();
        bool listed = false;
        Silently([&] {
            list->refresh();
            listed = true;
        });
        if (!listed) {
            // Gone, renamed away or unreadable: nothing of it is listed until it is back.
            list->clearEntries();
            unlisted_ = true;
        } else if (unlisted_) {
            // Back, and perhaps another directory of the same name: the current directory with it.
            Silently([list] { platform::current().ChDir(list->path()); });
            unlisted_ = false;
        }
        list->verticalScrollBar()->setValue(scrolled);
        window_->showCount();
    }

    // The highlight stays on its file while that is listed; its description is read again only
    // when the file itself has changed.
    const int index = list->listIndex();
    if (index >= 0 && QDir(list->path()).filePath(list->fileName()) == described_
        && stateOf(described_) != describedState_)
        list->setListIndex(index);
}
