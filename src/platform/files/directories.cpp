// SPDX-License-Identifier: GPL-3.0-or-later
#include "directories.h"

#include "current_directory.h"
#include "path_codec.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "native_path.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Lists subdirectories by reading the directory stream, and keeps one remembered directory per
// drive. DriveDirectories::change stores an absolute path under the drive's cleaned mount path,
// the same key that of looks up before checking that the directory still exists. DirCloser closes
// the stream however scanDirectories ends, also when it throws.
struct DirCloser {
    DIR *d;
    ~DirCloser() { closedir(d); }
};

bool isDirectoryEntry(int dirFd, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    // Flag 0 follows links, so a link to a directory counts and a dangling one does not.
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QStringList scanDirectories(const QString &dir)
{
    DIR *d = opendir(NativePath(dir).constData());
    if (!d)
        raiseFromErrno(errno, true);
    DirCloser closer{d};
    const int fd = dirfd(d);

    // Sorting on a folded key once per name beats a case-insensitive compare per comparison.
    std::vector<std::pair<QString, QString>> found;
    errno = 0;
    while (const dirent *entry = readdir(d)) {
        if (entry->d_name[0] != '.' && isDirectoryEntry(fd, entry)) {
            QString name = decodePath(entry->d_name);
            found.emplace_back(name.toCaseFolded(), std::move(name));
        }
        // readdir returns null both at the end and on failure, and the fstatat above may leave
        // errno set, so it is cleared before each read.
        errno = 0;
    }
    if (errno != 0)
        raiseFromErrno(errno, true);

    // Equal folded keys fall back to the name itself: "Docs" comes before "docs".
    std::sort(found.begin(), found.end());
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (auto &f : found)
        names.append(std::move(f.second));
    return names;
}

bool isDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(NativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString DriveDirectories::of(const QString &drive) const
{
    const QString mount = QDir::cleanPath(drive);
    QString dir = remembered_.value(mount, mount);
    // With mount "/mnt/d" and "/mnt/d/a/b" removed, this tries "/mnt/d/a", then stops at the
    // mount's length.
    while (dir.size() > mount.size() && !isDirectory(dir))
        dir = QDir::cleanPath(dir + QLatin1String("/.."));
    return dir.size() < mount.size() ? mount : dir;
}

void DriveDirectories::change(const QStringList &drives, const QString &directory)
{
    // Resolved before the change, since a relative path counts from the old current directory.
    const QString absolute = absolutePath(directory);
    setCurrentDirectory(absolute);
    remembered_.insert(QDir::cleanPath(driveOf(drives, absolute)), absolute);
}

} // namespace platform
