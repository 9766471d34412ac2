// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the first line of a file that begins with one of a few marks: the file is read in large
// blocks and searched for line starts a vector at a time, and nothing of the lines before that
// line is kept, however long they are. Of the line found, only its first bytes are read.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <limits>
#include <optional>

namespace platform {

class LineSearch {
public:
    // Opens path for reading, without waiting on it; throws PlatformError (53 for a missing file,
    // 75 for anything but a regular file, ...; see detail::openFile).
    explicit LineSearch(const QString &path);
    ~LineSearch();
    LineSearch(const LineSearch &) = delete;
    LineSearch &operator=(const LineSearch &) = delete;

    // The file's size in bytes when it was opened.
    qint64 size() const { return size_; }

    // Whether a line that begins with a mark is the one looked for, from its first bytes: the mark
    // and the byte after it, fewer where the line or the file ends first (no line end included).
    using Accepts = bool (*)(QByteArrayView lineStart);

    // The first line that begins with one of marks (one to four, all of one length up to 16, none
    // holding CR or LF) and that accepts takes, without its line end and cut to its first keep
    // bytes; nullopt when no line does. Only lines that begin at from or later, and before to, are
    // looked at. A line ends at CR LF, LF or a lone CR. abandoned is looked at before each block:
    // once it is true, the search ends with nullopt. Throws PlatformError when the file cannot be
    // read. Any thread may search, one at a time.
    static constexpr qint64 toTheEnd = std::numeric_limits<qint64>::max();
    std::optional<QByteArray> find(const QList<QByteArray> &marks, qsizetype keep, Accepts accepts,
                                   const std::atomic<bool> &abandoned, qint64 from = 0,
                                   qint64 to = toTheEnd);

    // The first block is small, so that a line near the start costs little; the others are large,
    // yet small enough to be searched while they are still in the processor's cache.
    static constexpr qsizetype firstBlock = 64 * 1024;
    static constexpr qsizetype blockSize = 256 * 1024;
    // A file of this size or more is searched in up to maxParts parts at once, one a processor,
    // after its first searchedAlone bytes.
    static constexpr qint64 searchedInParts = 32 * 1024 * 1024;
    static constexpr qint64 searchedAlone = 1024 * 1024;
    static constexpr int maxParts = 4;

private:
    qsizetype readAt(char *to, qsizetype n, qint64 offset) const;
    // The line found among those that begin in [begin, end); stop() is asked before each block.
    std::optional<QByteArray> findIn(qint64 begin, qint64 end, const QList<QByteArray> &marks,
                                     qsizetype keep, Accepts accepts,
                                     const std::function<bool()> &stop) const;
    std::optional<QByteArray> findInParts(qint64 from, qint64 to, int parts,
                                          const QList<QByteArray> &marks, qsizetype keep,
                                          Accepts accepts,
                                          const std::atomic<bool> &abandoned) const;

    int fd_ = -1;
    qint64 size_ = 0;
};

} // namespace platform
