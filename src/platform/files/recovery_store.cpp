// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "recovery_store.h"

#include "path_codec.h"
#include "platform/errors.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::recovery {

namespace {

// Keeps one recovery copy for a file in a folder, under a name derived from the bytes of that
// file's path, so that writing, reading and removing arrive at the same place. A copy is stored as
// a magic line followed by four length-prefixed fields in fixed order. Writing goes through a
// temporary file that is renamed over the target; reading gives nullopt for whatever does not
// parse to its last byte or names another file. System calls use the folder's byte form, and its
// text form serves only to build paths for callers.
const QByteArray magic = QByteArrayLiteral("KESTROVA RECOVERY 1\n");
const QByteArray suffix = QByteArrayLiteral(".recovery");

// A field: its name, its length in decimal, a line end, its bytes, a line end.
void putField(QByteArray &out, const char *name, QByteArrayView bytes)
{
    out += name;
    out += ' ';
    out += QByteArray::number(bytes.size());
    out += '\n';
    out += bytes;
    out += '\n';
}

// Takes fields in the order they were put, starting just after the magic, which decoded() must
// have checked first. It holds a reference, so the bytes must outlive it; a field that fails
// leaves the position where it was.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : bytes_(bytes) { }

    std::optional<QByteArray> field(const char *name)
    {
        const QByteArray head = QByteArray(name) + ' ';
        if (!QByteArrayView(bytes_).sliced(at_).startsWith(head))
            return std::nullopt;
        const qsizetype lineEnd = bytes_.indexOf('\n', at_);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // With "body 5\nhello\n" at position 0, the length is read from index 5 up to the line end
        // at 6; the bytes start at 7, the closing line end is at 12, and the next field would
        // start at 13.
        const qsizetype size =
            bytes_.mid(at_ + head.size(), lineEnd - at_ - head.size()).toLongLong(&ok);
        const qsizetype start = lineEnd + 1;
        // Compared by subtraction, so that a huge stated length cannot overflow; the 1 leaves room
        // for the closing line end.
        if (!ok || size < 0 || size > bytes_.size() - start - 1 || bytes_.at(start + size) != '\n')
            return std::nullopt;
        at_ = start + size + 1;
        return bytes_.mid(start, size);
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const QByteArray &bytes_;
    qsizetype at_ = magic.size();
};

// The copy as its file holds it; file is the bytes of copy.file.
QByteArray encoded(const Copy &copy, const QByteArray &file)
{
    QByteArray out;
    out.reserve(copy.body.size() + 4096);
    out += magic;
    putField(out, "file", file);
    putField(out, "written", QByteArray::number(copy.written.toMSecsSinceEpoch()));
    putField(out, "description", copy.description.toUtf8());
    putField(out, "body", copy.body);
    return out;
}

std::optional<Copy> decoded(const QByteArray &bytes)
{
    if (!bytes.startsWith(magic))
        return std::nullopt;
    Reader reader(bytes);
    const auto file = reader.field("file");
    const auto written = reader.field("written");
    const auto description = reader.field("description");
    const auto body = reader.field("body");
    if (!file || !written || !description || !body || !reader.atEnd())
        return std::nullopt;
    bool ok = false;
    const qint64 ms = written->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Copy{decodePath(*file), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), *body,
                QString::fromUtf8(*description)};
}

// write() may take fewer bytes than asked, so the view is cut by what was taken until it is empty.
void writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            raiseFromErrno(errno);
        bytes = bytes.sliced(n);
    }
}

// Made with its parents (each step as mkdir makes it, by its bytes); the last one for the user alone.
void makeFolder(const QByteArray &folder)
{
    // The search starts at 1 so that a leading '/' is no step of its own: "/a/b" makes "/a", then
    // "/a/b".
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray step = slash < 0 ? folder : folder.left(slash);
        if (::mkdir(step.constData(), 0777) != 0 && errno != EEXIST)
            raiseFromErrno(errno, true);
        if (slash < 0)
            break;
    }
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        raiseFromErrno(errno, true);
    // mkdir also reports EEXIST for a plain file of that name, so the kind is checked here.
    if (!S_ISDIR(st.st_mode))
        raiseFromErrno(ENOTDIR, true);
    if ((st.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        raiseFromErrno(errno, true);
}

// The name in the folder of the copy of the file whose path is file (its bytes).
QByteArray copyName(const QByteArray &file)
{
    QByteArray name = file;
    // '%' goes first: the other way round, a '/' and a literal "%2F" would both end as "%252F".
    // "/a%b" becomes "%2Fa%25b".
    name.replace("%", "%25").replace("/", "%2F");
    if (name.isEmpty())
        name = "new batch file";
    if (name.size() + suffix.size() > NAME_MAX)
        name = "long-" + QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex();
    return name + suffix;
}

// Where in folder (its bytes) the copy of file is kept.
QByteArray copyPath(const QByteArray &folder, const QString &file)
{
    return folder + '/' + copyName(encodePath(file));
}

} // namespace

// The second initializer reads folder_, not the moved-from parameter, so folder_ must be declared
// before nativeFolder_.
Store::Store(QString folder) : folder_(std::move(folder)), nativeFolder_(encodePath(folder_)) { }

QString Store::pathFor(const QString &file) const
{
    return folder_ + QLatin1Char('/') + decodePath(copyName(encodePath(file)));
}

void Store::write(const Copy &copy) const
{
    makeFolder(nativeFolder_);
    const QByteArray file = encodePath(copy.file);
    const QByteArray target = nativeFolder_ + '/' + copyName(file);
    const QByteArray temporary =
        target + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '~';
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        raiseFromErrno(errno);
    try {
        writeAll(fd, encoded(copy, file));
        // Flushed before the rename, or a crash could leave the target's name on incomplete data.
        if (::fsync(fd) != 0)
            raiseFromErrno(errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        // Kept, since unlink may change errno.
        const int err = errno;
        ::unlink(temporary.constData());
        raiseFromErrno(err);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temporary.constData());
        raiseFromErrno(err);
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(nativeFolder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::optional<Copy> Store::read(const QString &file) const
{
    // By its bytes: a name that is no UTF-8 is no name to QFile.
    const int fd =
        ::open(copyPath(nativeFolder_, file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    QByteArray bytes;
    // Anything but a regular file leaves bytes empty, which decoded() refuses.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            at += n;
        }
        // A file that shrank or failed midway yields a short copy, refused for its missing end.
        bytes.truncate(at);
    }
    ::close(fd);
    std::optional<Copy> copy = decoded(bytes);
    if (!copy || copy->file != file)
        return std::nullopt;
    return copy;
}

// The result is not looked at: removing a copy that does not exist does nothing.
void Store::remove(const QString &file) const
{
    ::unlink(copyPath(nativeFolder_, file).constData());
}

} // namespace platform::recovery
