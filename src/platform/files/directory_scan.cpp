// SPDX-License-Identifier: GPL-3.0-or-later
#include "directory_scan.h"

#include "path_codec.h"
#include "platform/errors.h"
#include "posix_path.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

FilePattern::FilePattern(const QString &pattern) : pattern_(pattern)
{
    const QStringView rest = QStringView(pattern).mid(1);
    if (pattern.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*'))
        && !rest.contains(QLatin1Char('?'))) {
        suffix_ = rest.toString();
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

namespace {

struct DirCloser {
    DIR *d;
    ~DirCloser() { closedir(d); }
};

bool isRegularFile(int dirFd, const dirent *entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

} // namespace

QStringList scanFiles(const QString &dir, const FilePattern &pattern)
{
    const QByteArray native = detail::nativePath(dir.isEmpty() ? QStringLiteral(".") : dir);
    DIR *d = opendir(native.constData());
    if (!d)
        raiseFromErrno(errno, true);
    DirCloser closer{d};
    const int fd = dirfd(d);

    // Sorting on a folded key once per name beats a case-insensitive compare per comparison. The
    // keys stand in one buffer, an ASCII name folded in place there (its folding is its lower
    // case), and the key's first eight units, packed into two integers, settle most comparisons
    // without reading the keys at all.
    std::u16string keys;
    struct Found {
        quint64 head[2];
        qsizetype at, size; // the folded key in keys
        QString name;
    };
    std::vector<Found> found;
    errno = 0;
    while (const dirent *entry = readdir(d)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = decodePath(entry->d_name);
        if (!pattern.matches(name) || !isRegularFile(fd, entry))
            continue;
        Found f{{0, 0}, qsizetype(keys.size()), name.size(), name};
        const auto *units = reinterpret_cast<const char16_t *>(name.utf16());
        if (std::all_of(units, units + name.size(), [](char16_t c) { return c < 0x80; })) {
            for (const char16_t c : std::u16string_view(units, size_t(name.size())))
                keys.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
        } else {
            const QString folded = name.toCaseFolded();
            keys.append(reinterpret_cast<const char16_t *>(folded.utf16()), size_t(folded.size()));
            f.size = folded.size();
        }
        // No name holds U+0000, so a shorter key's zero padding sorts it first, as its end does.
        for (qsizetype i = 0; i < qMin<qsizetype>(f.size, 8); ++i)
            f.head[i / 4] |= quint64(keys[size_t(f.at + i)]) << (48 - 16 * (i % 4));
        found.push_back(std::move(f));
        errno = 0;
    }
    if (errno != 0)
        raiseFromErrno(errno, true);

    auto key = [&](const Found &f) { return std::u16string_view(keys).substr(size_t(f.at), size_t(f.size)); };
    auto before = [&](const Found &a, const Found &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        if (const int c = key(a).compare(key(b)); c != 0)
            return c < 0;
        return a.name < b.name;
    };
    std::sort(found.begin(), found.end(), before);
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (auto &f : found)
        names.append(std::move(f.name));
    return names;
}

} // namespace platform
