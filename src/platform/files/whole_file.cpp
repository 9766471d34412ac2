// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "whole_file.h"

#include "open_file.h"
#include "platform/errors.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

QByteArray readWholeFile(const QString &path, qint64 largest)
{
    const auto opened = detail::openForReading(NativePath(path));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{opened.fd};
    if (opened.size > largest)
        raise(ERR_OUT_OF_MEMORY);
    // One byte of room more than its size, so that a file still growing is seen to.
    QByteArray bytes(qsizetype(opened.size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > largest)
                raise(ERR_OUT_OF_MEMORY);
            bytes.resize(qMin<qint64>(qint64(got) * 2, largest + 1));
        }
        const ssize_t n = ::read(opened.fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno);
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > largest)
        raise(ERR_OUT_OF_MEMORY);
    bytes.truncate(got);
    return bytes;
}

} // namespace platform
