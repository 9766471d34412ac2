// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "record_file.h"

#include "platform/errors.h"
#include "open_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Where record n (counted from 1) starts.
off_t recordOffset(int n, int recordLength)
{
    // Both factors are widened before the multiplication, which in int could overflow for a large
    // file. Callers have checked that n is at least 1: record 3 of length 100 starts at 200.
    return off_t(n - 1) * off_t(recordLength);
}

// The file at path opened as RecordFile opens it.
int openRecords(const NativePath &path, RecordFile::Access access)
{
    try {
        return detail::openFile(path, O_RDWR | O_CREAT, 0666);
    } catch (const PlatformError &e) {
        if (access != RecordFile::Access::ReadWriteOrRead || e.number() != ERR_PERMISSION_DENIED)
            throw;
        return detail::openFile(path, O_RDONLY);
    }
}

} // namespace

RecordFile::RecordFile(const QString &path, int recordLength, Access access)
    : recordLength_(recordLength)
{
    if (recordLength < 1)
        raise(ERR_BAD_RECORD_LENGTH);
    fd_ = openRecords(NativePath(path), access);
}

RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 RecordFile::size() const
{
    if (fd_ < 0)
        raise(ERR_BAD_FILE_NAME_OR_NUMBER);
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        raiseFromErrno(errno);
    return qint64(st.st_size);
}

QByteArray RecordFile::readRecord(int n) const
{
    if (n < 1)
        raise(ERR_BAD_RECORD_NUMBER);
    if (fd_ < 0)
        raise(ERR_BAD_FILE_NAME_OR_NUMBER);
    // The bytes start out unset; the truncate below leaves only those actually read.
    QByteArray out(recordLength_, Qt::Uninitialized);
    const off_t offset = recordOffset(n, recordLength_);
    qsizetype got = 0;
    while (got < recordLength_) {
        // The offset is passed with each call, so no shared file position moves. A short read
        // continues where it stopped.
        const ssize_t r = ::pread(fd_, out.data() + got, size_t(recordLength_ - got), offset + got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno);
        }
        if (r == 0)
            break; // the file ends within or before the record
        got += r;
    }
    out.truncate(got);
    return out;
}

void RecordFile::writeRecord(int n, const QByteArray &bytes)
{
    if (n < 1)
        raise(ERR_BAD_RECORD_NUMBER);
    // Fewer bytes are accepted without padding: the rest of an existing record keeps its old
    // content, and empty input writes nothing.
    if (bytes.size() > recordLength_)
        raise(ERR_BAD_RECORD_LENGTH);
    if (fd_ < 0)
        raise(ERR_BAD_FILE_NAME_OR_NUMBER);
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    off_t offset = recordOffset(n, recordLength_);
    while (left > 0) {
        const ssize_t w = ::pwrite(fd_, data, size_t(left), offset);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno);
        }
        if (w == 0)
            raise(ERR_DISK_FULL); // no progress: the file system took nothing
        data += w;
        left -= w;
        offset += w;
    }
}

void RecordFile::close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    // Cleared before the close, so that even if it fails the destructor does not close the same
    // number again, which may by then belong to another file.
    fd_ = -1;
    // Linux releases the descriptor even when close() is interrupted: never retry it.
    if (::close(fd) != 0 && errno != EINTR)
        raiseFromErrno(errno);
}

} // namespace platform
