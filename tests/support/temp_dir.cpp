// SPDX-License-Identifier: GPL-3.0-or-later
#include "temp_dir.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empties the folder open as fd, then returns; names are bytes, links are removed, not followed.
bool removeContents(int fd)
{
    // On success the stream owns fd and closedir() closes it; on failure fd is still ours to
    // close.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st { };
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        // A link to a folder isn't a directory here, since fstatat didn't follow it, so the link
        // itself is unlinked. A real folder is first given mode 0700, without which one lacking
        // permissions could be neither listed nor emptied.
        if (S_ISDIR(st.st_mode)) {
            ::fchmodat(::dirfd(dir), name, 0700, 0);
            const int child =
                ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The calls stand left of ok, so an earlier failure never short-circuits the removal
            // of what remains.
            ok = (child >= 0 && removeContents(child)) && ok;
            ok = ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(::dirfd(dir), name, 0) == 0 && ok;
        }
    }
    ::closedir(dir);
    return ok;
}

// Lazily unmounts whatever a test mounted below root (a tmpfs made full, say), deepest first.
void unmountBelow(const QByteArray &root)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return;
    QList<QByteArray> below;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The kernel lists a mount after the one it sits on, so prepending puts inner ones first.
        // The added slash keeps /tmp/ab out when root is /tmp/a.
        if (fields.size() > 1 && fields[1].startsWith(root + '/'))
            below.prepend(fields[1]);
    }
    for (const QByteArray &point : below)
        ::umount2(point.constData(), MNT_DETACH);
}

} // namespace

// A path that doesn't exist counts as removed; a plain file or a link is simply unlinked.
bool removeNativeTree(const QByteArray &native)
{
    struct stat st { };
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native.constData()) == 0;
    unmountBelow(native);
    ::chmod(native.constData(), 0700);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool emptied = fd >= 0 && removeContents(fd);
    return ::rmdir(native.constData()) == 0 && emptied;
}

TempDir::TempDir()
{
    // The base destructor runs after ours and would otherwise attempt a removal of its own.
    setAutoRemove(false);
}

TempDir::TempDir(const QString &templatePath) : QTemporaryDir(templatePath)
{
    setAutoRemove(false);
}

TempDir::~TempDir()
{
    // If the directory was never created there is nothing to remove.
    if (isValid())
        removeNativeTree(QFile::encodeName(path()));
}
