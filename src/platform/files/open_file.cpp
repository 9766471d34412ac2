// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header: open() then takes files of
// any size.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "open_file.h"

#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// True when the directory that would hold path exists.
bool parentDirectoryExists(const NativePath &path)
{
    struct stat st;
    return ::stat(path.folder().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isWanted(const struct stat &st, bool folder)
{
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// openFile, leaving in st what the opened file is.
int openAndStat(const NativePath &path, int flags, mode_t mode, struct stat &st)
{
    const bool folder = (flags & O_DIRECTORY) != 0;
    // A FIFO, socket or device is never opened at all where it can be told beforehand: opening one
    // can wait for a writer or act on the device. A new name (O_EXCL) is refused by open() itself.
    if (!(flags & O_EXCL) && ::stat(path.constData(), &st) == 0 && !isWanted(st, folder))
        raise(ERR_PATH_FILE_ACCESS);

    // Without blocking, for whatever took the name's place since: a FIFO then opens at once.
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        raisePathError(errno, path);
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        raiseFromErrno(err);
    }
    if (!isWanted(st, folder)) {
        ::close(fd);
        raise(ERR_PATH_FILE_ACCESS);
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

int openFile(const NativePath &path, int flags, mode_t mode)
{
    struct stat st;
    return openAndStat(path, flags, mode, st);
}

OpenedForReading openForReading(const NativePath &path)
{
    struct stat st;
    const int fd = openAndStat(path, O_RDONLY, 0, st);
    return {fd, qint64(st.st_size)};
}

void raisePathError(int err, const NativePath &path)
{
    raiseFromErrno(err, err == ENOENT && !parentDirectoryExists(path));
}

} // namespace platform::detail
