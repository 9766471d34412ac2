// SPDX-License-Identifier: GPL-3.0-or-later
#include "tmpfs_mount.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

// The options are kept because makeReadOnly() passes them again; the default size gives
// "size=1048576,mode=0755".
TmpfsMount::TmpfsMount(const QString &dir, qint64 sizeBytes)
    : dir_(dir), options_(QStringLiteral("size=%1,mode=0755").arg(sizeBytes))
{
    QDir().mkpath(dir_);
    if (::geteuid() != 0) {
        why_ = QStringLiteral("mounting a small tmpfs needs root");
        return;
    }
    if (::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options_.toLatin1().constData())
        != 0) {
        // errno is read straight after the failed mount, before another call can change it.
        why_ = QStringLiteral("mounting a tmpfs was refused: %1")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

TmpfsMount::~TmpfsMount()
{
    unmount();
}

void TmpfsMount::unmount()
{
    // Lazily, so that a file a failed test left open does not keep it mounted.
    if (mounted_)
        ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
    // Cleared so that a second call, such as the destructor's, doesn't detach something else
    // mounted there since.
    mounted_ = false;
}

bool TmpfsMount::makeReadOnly()
{
    // A remount replaces the mount flags, so nosuid and nodev are repeated to keep them. mounted_
    // stays true and the destructor still unmounts.
    return mounted_
           && ::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs",
                      MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                      options_.toLatin1().constData())
                  == 0;
}
