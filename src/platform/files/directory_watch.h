// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One directory's entries and one file in it, followed on disk: the kernel tells of changes
// (inotify), and where it cannot (the directory missing or unreadable, no watch left) the two are
// looked at every two seconds until it can again. The kernel's watch on a directory is added on a
// thread of its own: for a directory of millions it takes the kernel most of a second.

#include "background.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class DirectoryWatch : public QObject {
    Q_OBJECT

public:
    explicit DirectoryWatch(QObject *parent = nullptr);
    ~DirectoryWatch() override;

    // How often the directory and the file are looked at while the kernel cannot tell of them.
    static constexpr int pollMilliseconds = 2000;

    // Follows directory (empty: none) and the file of that name in it (empty: none); what was
    // followed before is dropped.
    void follow(const QString &directory, const QString &fileName);

    // Takes what the kernel has told so far, each signal emitted before this returns: a listing
    // begun after it has seen every change the signals name.
    void takeNews();

    // Whether the kernel is watching the directory now; false while it is looked at in turns.
    bool kernelWatches() const { return directoryWd_ >= 0; }

    // The kernel's watches are added through this (inotify_add_watch's arguments and result, errno
    // set on failure), so that a test can run out of them; it may be called on any thread.
    using AddWatch = int (*)(int fd, const char *path, std::uint32_t mask);
    static void setAddWatch(AddWatch add);

signals:
    // Names came or went, or the directory itself went, came back or changed its permissions.
    void entriesChanged();
    // The followed file changed, in place or replaced by another of its name.
    void fileChanged();
    // The directory was removed or renamed away, and a directory of its name is another one now.
    void directoryLost();
    // The kernel watches the directory again (after a start, a loss, or watches running short):
    // a change just before may have gone untold.
    void kernelWatchBegun();

private:
    struct Signature {
        bool exists = false;
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        quint32 mode = 0;
        bool operator==(const Signature &) const = default;
    };
    static Signature signatureOf(const QByteArray &path);
    QByteArray filePath() const;

    void requestDirectoryWatch();
    void directoryWatchAdded(quint64 generation, int wd);
    void dropDirectoryWatch();
    void watchFile();
    void dropFileWatch();
    void look();
    void lost();

    // Kernel calls a slow directory may make slow, in order, on the worker thread.
    void runOnWorker(std::function<void()> job);

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;
    QByteArray directory_, fileName_;
    int directoryWd_ = -1, fileWd_ = -1;
    // Which follow() a watch being added belongs to: one added for a directory since dropped is
    // removed again.
    quint64 generation_ = 0;
    bool adding_ = false;
    Signature directorySeen_, fileSeen_;

    // The last of the kernel's calls handed off, each waiting for the one before: they run one
    // after another, in the order asked.
    background::Job last_;
};

} // namespace platform
