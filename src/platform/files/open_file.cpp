// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header: open() then takes files of
// any size.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "open_file.h"

#include "platform/errors.h"
#include "posix_path.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform::detail {

namespace {

// True when the directory that would hold path exists.
bool parentDirectoryExists(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    struct stat st;
    return ::stat(parent.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int openFile(const QString &path, int flags, mode_t mode)
{
    const QByteArray native = nativePath(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
    raisePathError(errno, native);
}

void raisePathError(int err, const QByteArray &native)
{
    raiseFromErrno(err, err == ENOENT && !parentDirectoryExists(native));
}

} // namespace platform::detail
