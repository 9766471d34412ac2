// SPDX-License-Identifier: GPL-3.0-or-later
#include "directory_watch.h"

#include "path_codec.h"

#include <atomic>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Entries coming and going, and the directory's own fate; a child's writes and attributes only
// so that the followed file's are heard of even when it is a name among millions.
constexpr std::uint32_t directoryMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                        | IN_ATTRIB | IN_CLOSE_WRITE | IN_MODIFY | IN_DELETE_SELF
                                        | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// The file itself, wherever its links lead.
constexpr std::uint32_t fileMask =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t goneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

int kernelAddWatch(int fd, const char *path, std::uint32_t mask)
{
    return ::inotify_add_watch(fd, path, mask);
}

std::atomic<DirectoryWatch::AddWatch> addWatch{kernelAddWatch};

} // namespace

void DirectoryWatch::setAddWatch(AddWatch add)
{
    addWatch = add ? add : kernelAddWatch;
}

DirectoryWatch::DirectoryWatch(QObject *parent) : QObject(parent)
{
    poll_.setInterval(pollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &DirectoryWatch::look);
    // Without an instance of its own (the user's instances used up) everything is looked at in turns.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &DirectoryWatch::takeNews);
    }
}

DirectoryWatch::~DirectoryWatch()
{
    // A call still to come, or under way, may answer this object: it ends first.
    last_.wait();
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

DirectoryWatch::Signature DirectoryWatch::signatureOf(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return {};
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
            quint32(st.st_mode)};
}

QByteArray DirectoryWatch::filePath() const
{
    if (directory_.isEmpty() || fileName_.isEmpty())
        return QByteArray();
    return directory_.endsWith('/') ? directory_ + fileName_ : directory_ + '/' + fileName_;
}

void DirectoryWatch::follow(const QString &directory, const QString &fileName)
{
    const QByteArray dir = encodePath(directory), name = encodePath(fileName);
    const bool moved = dir != directory_;
    if (moved) {
        dropDirectoryWatch();
        ++generation_;
        directory_ = dir;
        directorySeen_ = signatureOf(directory_);
        if (!directory_.isEmpty())
            requestDirectoryWatch();
    }
    if (moved || name != fileName_ || fileWd_ < 0) {
        dropFileWatch();
        fileName_ = name;
        fileSeen_ = signatureOf(filePath());
        watchFile();
    }
    if (directory_.isEmpty())
        poll_.stop();
}

void DirectoryWatch::requestDirectoryWatch()
{
    if (adding_)
        return; // its answer asks again when it belongs to another directory
    adding_ = true;
    const quint64 generation = generation_;
    const QByteArray path = directory_;
    const int fd = fd_;
    runOnWorker([this, generation, path, fd] {
        const int wd = fd < 0 ? -1 : addWatch.load()(fd, path.constData(), directoryMask);
        QMetaObject::invokeMethod(
            this, [this, generation, wd] { directoryWatchAdded(generation, wd); },
            Qt::QueuedConnection);
    });
}

void DirectoryWatch::directoryWatchAdded(quint64 generation, int wd)
{
    adding_ = false;
    if (generation != generation_) {
        if (wd >= 0)
            runOnWorker([fd = fd_, wd] { ::inotify_rm_watch(fd, wd); });
        if (!directory_.isEmpty() && directoryWd_ < 0)
            requestDirectoryWatch();
        return;
    }
    if (wd < 0) {
        // Missing, unreadable, or no watch left: looked at in turns, and asked again each time.
        poll_.start();
        return;
    }
    directoryWd_ = wd;
    if (fileWd_ >= 0 || fileName_.isEmpty())
        poll_.stop();
    emit kernelWatchBegun();
}

void DirectoryWatch::dropDirectoryWatch()
{
    if (directoryWd_ >= 0)
        runOnWorker([fd = fd_, wd = directoryWd_] { ::inotify_rm_watch(fd, wd); });
    directoryWd_ = -1;
}

void DirectoryWatch::watchFile()
{
    const QByteArray path = filePath();
    if (path.isEmpty() || fd_ < 0)
        return;
    // A file's watch is quick to add, unlike a directory's.
    fileWd_ = addWatch.load()(fd_, path.constData(), fileMask);
    if (fileWd_ < 0 && !poll_.isActive())
        poll_.start();
}

void DirectoryWatch::dropFileWatch()
{
    if (fileWd_ >= 0)
        ::inotify_rm_watch(fd_, fileWd_);
    fileWd_ = -1;
}

void DirectoryWatch::takeNews()
{
    if (fd_ < 0)
        return;
    bool entries = false, file = false, directoryGone = false, fileReplaced = false;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                // Some news was lost: all may have changed.
                entries = file = true;
            } else if (e->wd == directoryWd_ && directoryWd_ >= 0) {
                if (e->mask & goneEvents) {
                    directoryGone = true;
                    if (e->mask & IN_IGNORED)
                        directoryWd_ = -1;
                } else if (e->len > 0) {
                    const bool named = !fileName_.isEmpty() && fileName_ == e->name;
                    if (e->mask & entryEvents) {
                        entries = true;
                        fileReplaced = fileReplaced || named;
                    }
                    file = file || named;
                } else if (e->mask & IN_ATTRIB) {
                    entries = true; // its permissions: it may be readable now, or no longer
                }
            } else if (e->wd == fileWd_ && fileWd_ >= 0) {
                file = true;
                if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    fileReplaced = true;
                    if (e->mask & IN_IGNORED)
                        fileWd_ = -1;
                }
            }
        }
    }
    if (directoryGone)
        lost();
    if (fileReplaced) {
        // The name now leads to another file, or to none: its watch goes to whatever it leads to.
        dropFileWatch();
        watchFile();
    }
    if (directoryWd_ < 0 && !directory_.isEmpty())
        directorySeen_ = signatureOf(directory_);
    if (fileWd_ < 0)
        fileSeen_ = signatureOf(filePath());
    if (entries || directoryGone)
        emit entriesChanged();
    if (file || fileReplaced)
        emit fileChanged();
}

void DirectoryWatch::lost()
{
    // Renamed away, the watch would follow the directory to its new name: the name is what counts.
    dropDirectoryWatch();
    ++generation_;
    poll_.start();
    emit directoryLost();
}

void DirectoryWatch::look()
{
    if (directoryWd_ < 0 && !directory_.isEmpty())
        requestDirectoryWatch();
    if (fileWd_ < 0 && !fileName_.isEmpty())
        watchFile();
    const Signature directory = signatureOf(directory_);
    if (directory != directorySeen_) {
        directorySeen_ = directory;
        emit entriesChanged();
    }
    const Signature file = signatureOf(filePath());
    if (file != fileSeen_) {
        fileSeen_ = file;
        emit fileChanged();
    }
    if ((directoryWd_ >= 0 || directory_.isEmpty()) && (fileWd_ >= 0 || fileName_.isEmpty()))
        poll_.stop();
}

void DirectoryWatch::runOnWorker(std::function<void()> job)
{
    last_ =
        background::run([before = last_, job = std::move(job)](const std::atomic<bool> &) mutable {
            before.wait();
            before = {};
            job();
        });
}

} // namespace platform
