// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "atomic_write.h"

#include "background.h"
#include "native_path.h"
#include "open_file.h"
#include "platform/errors.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <climits>
#include <optional>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Room left in a name for the temporary file's dot and suffix.
constexpr qsizetype keptNameBytes = NAME_MAX - 24;

// The path a link finally names; the path itself when it is no link or its target cannot be
// resolved (a dangling link is then replaced, as any missing file is created).
NativePath followLinks(const NativePath &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    QByteArray resolved(real);
    std::free(real);
    return NativePath::fromBytes(std::move(resolved));
}

// A temporary file in the folder of the file at beside, named after it; removed unless the rename
// has put it in its place.
class TemporaryFile {
public:
    TemporaryFile(const NativePath &beside, mode_t mode)
    {
        const QByteArray stem =
            beside.folder().bytes() + "/." + beside.name().left(keptNameBytes) + '.';
        for (int attempt = 0;; ++attempt) {
            path_ = NativePath::fromBytes(
                stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "~");
            try {
                fd_ = detail::openFile(*path_, O_WRONLY | O_CREAT | O_EXCL, mode);
                return;
            } catch (const PlatformError &e) {
                if (e.number() != ERR_FILE_ALREADY_EXISTS || attempt == 16)
                    throw;
            }
        }
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (path_)
            ::unlink(path_->constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return fd_; }
    const NativePath &path() const { return *path_; }

    // Closes the descriptor, reporting what close() says: on some file systems only it tells that
    // the data did not reach the disk.
    void close()
    {
        const int fd = fd_;
        fd_ = -1;
        // After EINTR the descriptor is gone on Linux, and fsync has already succeeded.
        if (::close(fd) != 0 && errno != EINTR)
            raiseFromErrno(errno);
    }
    // The file now stands under another name: nothing to remove.
    void release() { path_.reset(); }

private:
    int fd_ = -1;
    std::optional<NativePath> path_;
};

// The kernel is asked to start putting each chunk on the disk as soon as it is written, so that the
// fsync at the end waits for the last chunk only, not for the whole file.
constexpr qsizetype writebackChunk = 4 << 20;
// Each write() is kept to this size. The page cache fills a larger write with folios of 2 MiB and
// more, which the allocator can only take from large free blocks; under a hypervisor that takes
// back free memory (free page reporting) those are the blocks it has taken, and every page of them
// then faults on the host when it is first written: such a write takes several times as long. A
// smaller write is filled from smaller blocks, still at hand, and costs no more elsewhere.
constexpr qsizetype writeSlice = 256 << 10;

class ChunkWriter {
public:
    explicit ChunkWriter(int fd) : fd_(fd) { }

    void write(QByteArrayView bytes)
    {
        const char *p = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const qsizetype room = writebackChunk - (written_ - submitted_);
            const ssize_t n = ::write(fd_, p, size_t(std::min({left, room, writeSlice})));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                raiseFromErrno(errno);
            }
            p += n;
            left -= n;
            written_ += n;
            if (written_ - submitted_ == writebackChunk)
                startWriteback();
        }
    }

private:
    // Only a hint: an error of the writeback shows again in the fsync that follows, which decides.
    void startWriteback()
    {
#ifdef __linux__
        (void)::sync_file_range(fd_, submitted_, written_ - submitted_, SYNC_FILE_RANGE_WRITE);
#endif
        submitted_ = written_;
    }

    int fd_;
    off_t written_ = 0;
    off_t submitted_ = 0;
};

// The file being replaced, held open: its blocks are freed when the last descriptor goes, which for
// a file of many megabytes takes the kernel a while (longer with online discard). Without the hold
// the rename would wait for it; with it, the descriptor is closed off this thread (background.h) once the
// new file stands and is synced, and the Save does not wait.
class OldFile {
public:
    explicit OldFile(const NativePath &path)
        : fd_(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
    { }
    ~OldFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OldFile(const OldFile &) = delete;
    OldFile &operator=(const OldFile &) = delete;

    void releaseInBackground()
    {
        if (fd_ < 0)
            return;
        background::run([fd = fd_](const std::atomic<bool> &) { ::close(fd); });
        fd_ = -1;
    }

private:
    int fd_;
};

void syncFile(int fd)
{
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        raiseFromErrno(errno);
}

// Makes the rename itself durable. Some file systems cannot sync a directory; the file's own data
// is on the disk by then, so that is no reason to call the save failed.
void syncFolder(const NativePath &folder)
{
    try {
        const int fd = detail::openFile(folder, O_RDONLY | O_DIRECTORY);
        ::fsync(fd);
        ::close(fd);
    } catch (const PlatformError &) { }
}

qint64 totalSize(std::span<const QByteArrayView> pieces)
{
    qint64 total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    return total;
}

// Room for size bytes in the file at fd, asked before a byte of it is overwritten: reserved where
// the file system can reserve, otherwise looked up as the free space beyond what the file holds.
void reserveRoom(int fd, qint64 size)
{
    if (size == 0)
        return;
    int r;
    do {
        r = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size));
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        raiseFromErrno(errno);
    struct stat st;
    struct statvfs fs;
    if (::fstat(fd, &st) != 0 || ::fstatvfs(fd, &fs) != 0)
        raiseFromErrno(errno);
    const qint64 held = qint64(st.st_blocks) * 512;
    if (size - held > qint64(fs.f_bavail) * qint64(fs.f_frsize))
        raise(ERR_DISK_FULL);
}

// When no temporary file can be made beside it (a folder that takes no new entries), a file that
// may itself be written is written where it stands: once its room is sure, its bytes, its new
// length, then the disk. Only a failure of the disk itself halfway leaves a mixture.
void writeInPlace(const NativePath &path, std::span<const QByteArrayView> pieces)
{
    const int fd = detail::openFile(path, O_WRONLY);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const qint64 size = totalSize(pieces);
    reserveRoom(fd, size);
    ChunkWriter out(fd);
    for (const QByteArrayView piece : pieces)
        out.write(piece);
    int r;
    do {
        r = ::ftruncate(fd, off_t(size));
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        raiseFromErrno(errno);
    syncFile(fd);
}

// writeFileAtomically for the file at path, its links followed already.
void replaceFile(const NativePath &path, std::span<const QByteArrayView> pieces)
{
    const QByteArray name = path.name();
    if (name.isEmpty() || name == "." || name == "..")
        raise(ERR_PATH_FILE_ACCESS);

    struct stat old;
    bool replacing = false;
    if (::stat(path.constData(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            raiseFromErrno(EISDIR);
        if (!S_ISREG(old.st_mode))
            raise(ERR_PATH_FILE_ACCESS);
        // A rename needs only the directory's permission; a file the user may not write must not be
        // replaced all the same. Asked with the effective ids, as open() would check them.
        if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
            detail::raisePathError(errno, path);
        replacing = true;
    } else if (errno != ENOENT) {
        detail::raisePathError(errno, path);
    }

    // A file with other names (hard links) is written where it stands, as in a folder that takes no
    // new entry: a new file renamed over this name would leave the others with the old text.
    if (replacing && old.st_nlink > 1) {
        writeInPlace(path, pieces);
        return;
    }

    // A new file's mode is what the umask leaves of 0666, as for any new file; a replacement starts
    // private and takes the old file's mode before anyone can see it under the old name.
    // Unreadable, it is not held, and the rename frees it.
    std::optional<OldFile> oldFile;
    if (replacing)
        oldFile.emplace(path);
    std::optional<TemporaryFile> made;
    try {
        made.emplace(path, replacing ? 0600 : 0666);
    } catch (const PlatformError &e) {
        if (!replacing || e.number() != ERR_PERMISSION_DENIED)
            throw;
        writeInPlace(path, pieces);
        return;
    }
    TemporaryFile &temp = *made;
    if (replacing) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Only root may give a file away; anyone may keep a group they belong to.
            // Failing both, the new file is the user's own, as any file they write.
            if (::fchown(temp.fd(), old.st_uid, old.st_gid) != 0
                && ::fchown(temp.fd(), uid_t(-1), old.st_gid) != 0) { }
        }
        // After fchown, which clears the set-id bits.
        if (::fchmod(temp.fd(), old.st_mode & 07777) != 0)
            raiseFromErrno(errno);
    }
    ChunkWriter out(temp.fd());
    for (const QByteArrayView piece : pieces)
        out.write(piece);
    syncFile(temp.fd());
    temp.close();
    if (::rename(temp.path().constData(), path.constData()) != 0)
        detail::raisePathError(errno, path);
    temp.release();
    syncFolder(path.folder());
    if (oldFile)
        oldFile->releaseInBackground();
}

} // namespace

void writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    writeFileAtomically(path, std::span<const QByteArrayView>(&bytes, 1));
}

void writeFileAtomically(const QString &path, std::span<const QByteArrayView> pieces)
{
    replaceFile(followLinks(NativePath(path)), pieces);
}

bool fileExists(const QString &path)
{
    struct stat st;
    return ::stat(NativePath(path).constData(), &st) == 0;
}

} // namespace platform
