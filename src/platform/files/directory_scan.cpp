// SPDX-License-Identifier: GPL-3.0-or-later
#include "directory_scan.h"

#include "path_codec.h"
#include "platform/errors.h"
#include "posix_path.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

char asciiFolded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

} // namespace

FilePattern::FilePattern(const QString &pattern) : pattern_(pattern)
{
    const QStringView rest = QStringView(pattern).mid(1);
    if (pattern.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*'))
        && !rest.contains(QLatin1Char('?'))) {
        suffix_ = rest.toString();
        if (std::all_of(suffix_.begin(), suffix_.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            asciiSuffix_ = suffix_.toLatin1();
            onAsciiBytes_ = true;
        }
        return;
    }
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    // The expression engine matches nothing in text that is not valid UTF-16: it sees an escaped
    // byte of a name as the one character shown for it.
    general_ = [re](QStringView name) { return re.match(displayPath(name)).hasMatch(); };
}

bool FilePattern::matches(QStringView name) const
{
    if (general_)
        return general_(name);
    return name.endsWith(suffix_, Qt::CaseInsensitive);
}

bool FilePattern::matchesAscii(QByteArrayView name) const
{
    const qsizetype n = asciiSuffix_.size();
    if (name.size() < n)
        return false;
    const char *tail = name.data() + name.size() - n;
    for (qsizetype i = 0; i < n; ++i)
        if (asciiFolded(tail[i]) != asciiFolded(asciiSuffix_[i]))
            return false;
    return true;
}

QString ScannedNames::name(qsizetype i) const
{
    return decodePath(bytes(i));
}

qsizetype ScannedNames::indexOf(const QString &name) const
{
    bool ok = false;
    const QByteArray wanted = encodePath(name, &ok);
    if (!ok)
        return -1;
    for (qsizetype i = 0; i < size(); ++i)
        if (bytes(i) == QByteArrayView(wanted))
            return i;
    return -1;
}

QStringList ScannedNames::toStringList() const
{
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(name(i));
    return names;
}

namespace {

struct DescriptorCloser {
    int fd;
    ~DescriptorCloser() { ::close(fd); }
};

bool isRegularFile(int dirFd, const dirent64 *entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// All the directory's entries, as the kernel gives them, in one buffer: a few large reads instead of
// readdir's many small ones.
class DirectoryEntries {
public:
    explicit DirectoryEntries(int fd)
    {
        for (;;) {
            if (capacity_ - size_ < minimumRead) {
                capacity_ = capacity_ ? 2 * capacity_ : firstCapacity;
                char *grown = static_cast<char *>(std::realloc(data_.get(), capacity_));
                if (!grown)
                    throw std::bad_alloc();
                data_.release();
                data_.reset(grown);
            }
            const ssize_t got = ::getdents64(fd, data_.get() + size_, capacity_ - size_);
            if (got < 0)
                raiseFromErrno(errno, true);
            if (got == 0)
                return;
            size_ += size_t(got);
        }
    }
    size_t size() const { return size_; }
    template<typename Visit>
    void forEach(Visit visit) const
    {
        for (size_t offset = 0; offset < size_;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(data_.get() + offset);
            offset += entry->d_reclen;
            visit(entry);
        }
    }
    // No entry is shorter: its header, a name of one byte and the name's end, aligned.
    static constexpr size_t shortestEntry = 24;

private:
    // The kernel fills one large read faster than several small ones; pages of it that no entry
    // reaches are never touched.
    static constexpr size_t firstCapacity = 256 * 1024;
    static constexpr size_t minimumRead = 64 * 1024;
    struct Free {
        void operator()(char *p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> data_;
    size_t size_ = 0, capacity_ = 0;
};

// A folded key as bytes whose order is the order of its UTF-16 units: a unit below 0x80 is its own
// byte, any other three bytes 0x80 and above, most significant first. An ASCII key is its own bytes,
// so most keys are as short as their names, and memcmp compares them.
void appendKeyUnit(std::string &keys, char16_t unit)
{
    if (unit < 0x80) {
        keys.push_back(char(unit));
        return;
    }
    keys.push_back(char(0x80 | (unit >> 12)));
    keys.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
    keys.push_back(char(0x80 | (unit & 0x3F)));
}

// One admitted name: where its bytes and its key stand, and the key's first sixteen bytes packed
// into two integers, which settle most comparisons without reading the keys at all.
struct Found {
    quint64 head[2];
    qsizetype keyAt, nameAt;
    quint16 keySize, nameSize;
    bool ascii;
};

} // namespace

ScannedNames scanNames(const QString &dir, const FilePattern &pattern)
{
    const QByteArray native = detail::nativePath(dir.isEmpty() ? QStringLiteral(".") : dir);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        raiseFromErrno(errno, true);
    DescriptorCloser closer{fd};
    const DirectoryEntries entries(fd);

    // Sorting on a folded key once per name beats a case-insensitive compare per comparison. The
    // keys stand in one buffer and the names in another, each reserved for what the entries can
    // hold, so that they are not moved as they grow; an ASCII name is folded as it is read (its
    // folding is its lower case), and only a name beyond ASCII is decoded to be matched and folded.
    ScannedNames result;
    QByteArray &names = result.bytes_;
    names.reserve(qsizetype(entries.size()));
    std::string keys;
    keys.reserve(entries.size());
    std::vector<Found> found;
    found.reserve(entries.size() / DirectoryEntries::shortestEntry);
    entries.forEach([&](const dirent64 *entry) {
        if (entry->d_name[0] == '.')
            return;
        const QByteArrayView bytes(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        const bool ascii = isAscii(bytes);
        QString decoded;
        if (!(ascii && pattern.decidesAsciiNames() ? pattern.matchesAscii(bytes)
                                                   : pattern.matches(decoded = decodePath(bytes)))
            || !isRegularFile(fd, entry))
            return;
        Found f{{0, 0}, qsizetype(keys.size()), names.size(), 0, quint16(bytes.size()), ascii};
        names.append(bytes);
        if (ascii) {
            keys.resize(keys.size() + size_t(bytes.size()));
            std::transform(bytes.begin(), bytes.end(), keys.end() - bytes.size(),
                           asciiFolded);
        } else {
            for (const QChar c : decoded.toCaseFolded())
                appendKeyUnit(keys, c.unicode());
        }
        f.keySize = quint16(keys.size() - size_t(f.keyAt));
        // No name holds a NUL, so a shorter key's zero padding sorts it first, as its end does.
        for (qsizetype i = 0; i < qMin<qsizetype>(f.keySize, 16); ++i)
            f.head[i / 8] |= quint64(uchar(keys[size_t(f.keyAt + i)])) << (56 - 8 * (i % 8));
        found.push_back(f);
    });
    names.squeeze();

    auto key = [&](const Found &f) { return std::string_view(keys).substr(size_t(f.keyAt), f.keySize); };
    auto name = [&](const Found &f) { return QByteArrayView(names).sliced(f.nameAt, f.nameSize); };
    // Names of equal keys go in the order of their UTF-16 units; ASCII bytes are in that order already.
    auto nameBefore = [&](const Found &a, const Found &b) {
        if (a.ascii && b.ascii)
            return std::string_view(name(a).data(), size_t(a.nameSize))
                 < std::string_view(name(b).data(), size_t(b.nameSize));
        return decodePath(name(a)) < decodePath(name(b));
    };
    auto before = [&](const Found &a, const Found &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        if (const int c = key(a).compare(key(b)); c != 0)
            return c < 0;
        return nameBefore(a, b);
    };
    std::sort(found.begin(), found.end(), before);
    result.spans_.reserve(found.size());
    for (const Found &f : found)
        result.spans_.push_back({f.nameAt, f.nameSize});
    return result;
}

QStringList scanFiles(const QString &dir, const FilePattern &pattern)
{
    return scanNames(dir, pattern).toStringList();
}

} // namespace platform
