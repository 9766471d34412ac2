#include "directory_scan.h"

#include "path_codec.h"
#include "platform/errors.h"
#include "posix_path.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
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

    // Sorting on a folded key once per name beats a case-insensitive compare per comparison; the
    // key's first eight units, packed into two integers, settle most comparisons without reading
    // the strings at all.
    struct Found {
        quint64 head[2];
        QString folded;
        QString name;
        bool operator<(const Found &o) const
        {
            if (head[0] != o.head[0])
                return head[0] < o.head[0];
            if (head[1] != o.head[1])
                return head[1] < o.head[1];
            if (const int c = QStringView(folded).compare(o.folded); c != 0)
                return c < 0;
            return name < o.name;
        }
    };
    std::vector<Found> found;
    errno = 0;
    while (const dirent *entry = readdir(d)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = decodePath(entry->d_name);
        if (pattern.matches(name) && isRegularFile(fd, entry)) {
            Found f{{0, 0}, name.toCaseFolded(), name};
            // No name holds U+0000, so a shorter key's zero padding sorts it first, as its end does.
            const qsizetype units = qMin<qsizetype>(f.folded.size(), 8);
            for (qsizetype i = 0; i < units; ++i)
                f.head[i / 4] |= quint64(f.folded.at(i).unicode()) << (48 - 16 * (i % 4));
            found.push_back(std::move(f));
        }
        errno = 0;
    }
    if (errno != 0)
        raiseFromErrno(errno, true);

    std::sort(found.begin(), found.end());
    QStringList names;
    names.reserve(qsizetype(found.size()));
    for (auto &f : found)
        names.append(std::move(f.name));
    return names;
}

} // namespace platform
