// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "file_identity.h"

#include "open_file.h"
#include "platform/errors.h"
#include "native_path.h"

#include <QHash>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileStat statOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// The open file's bytes, fed to fingerprint a block at a time; no more than limit of them, so that
// a file another program keeps growing ends the read all the same.
void readInto(int fd, Fingerprint &fingerprint, qint64 limit)
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (qint64 left = limit; left > 0;) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(qMin<qint64>(buffer.size(), left)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFromErrno(errno);
        if (n == 0)
            return;
        fingerprint.add(QByteArrayView(buffer.constData(), n));
        left -= n;
    }
}

std::optional<FileStat> statOfFile(const NativePath &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return statOf(st);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::optional<FileIdentity> identityOfFile(const NativePath &path, qint64 readUpTo)
{
    if (!statOfFile(path))
        return std::nullopt;
    int fd;
    try {
        fd = detail::openFile(path, O_RDONLY);
    } catch (const PlatformError &e) {
        // Gone, or something else put in its place, since the look above.
        if (e.number() == ERR_FILE_NOT_FOUND || e.number() == ERR_PATH_FILE_ACCESS)
            return std::nullopt;
        throw;
    }
    const Descriptor file(fd);
    struct stat st;
    if (::fstat(file.fd(), &st) != 0)
        raiseFromErrno(errno);
    FileIdentity identity{statOf(st), std::nullopt};
    if (identity.stat.size <= readUpTo) {
        Fingerprint fingerprint;
        readInto(file.fd(), fingerprint, identity.stat.size + 1);
        identity.fingerprint = fingerprint.value();
    }
    return identity;
}

} // namespace

void Fingerprint::add(QByteArrayView bytes)
{
    length_ += bytes.size();
    if (!pending_.isEmpty()) {
        const qsizetype taken = qMin(bytes.size(), blockSize - pending_.size());
        pending_.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (pending_.size() < blockSize)
            return;
        addBlock(pending_);
        pending_.clear();
    }
    // Whole blocks straight from the bytes given; only a last part block is copied.
    while (bytes.size() >= blockSize) {
        addBlock(bytes.first(blockSize));
        bytes = bytes.sliced(blockSize);
    }
    pending_.append(bytes);
}

void Fingerprint::addBlock(QByteArrayView block)
{
    // Each block's hash seeded with all that came before: a chain over the whole file.
    state_ = quint64(qHash(block, size_t(state_))) ^ (state_ * 0x9e3779b97f4a7c15ULL);
}

quint64 Fingerprint::value() const
{
    const quint64 last = quint64(qHash(QByteArrayView(pending_), size_t(state_)));
    return last ^ quint64(qHash(length_, size_t(state_ + 1)));
}

std::optional<FileStat> statFile(const QString &path)
{
    return statOfFile(NativePath(path));
}

std::optional<FileIdentity> identifyFile(const QString &path, qint64 readUpTo)
{
    return identityOfFile(NativePath(path), readUpTo);
}

std::optional<FileIdentity> identifyWritten(const QString &path,
                                            std::span<const QByteArrayView> pieces)
{
    const std::optional<FileStat> stat = statFile(path);
    if (!stat)
        return std::nullopt;
    Fingerprint fingerprint;
    for (const QByteArrayView piece : pieces)
        fingerprint.add(piece);
    return FileIdentity{*stat, fingerprint.value()};
}

bool holdsTheSameBytes(const QString &path, const FileIdentity &remembered)
{
    if (!remembered.fingerprint)
        return false;
    try {
        const std::optional<FileIdentity> now =
            identityOfFile(NativePath(path), remembered.stat.size);
        return now && now->stat.size == remembered.stat.size
               && now->fingerprint == remembered.fingerprint;
    } catch (const PlatformError &) {
        return false;
    }
}

} // namespace platform
