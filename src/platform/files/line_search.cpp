// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "line_search.h"

#include "background.h"
#include "line_candidates.h"
#include "open_file.h"
#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

namespace platform {

LineSearch::LineSearch(const QString &path)
{
    const auto opened = detail::openForReading(NativePath(path));
    fd_ = opened.fd;
    size_ = opened.size;
    // Read ahead further than usual: the file is read from its start on, once.
    (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

LineSearch::~LineSearch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Up to n bytes at offset; fewer only at the end of the file.
qsizetype LineSearch::readAt(char *to, qsizetype n, qint64 offset) const
{
    qsizetype got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd_, to + got, size_t(n - got), off_t(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            raiseFromErrno(errno);
        }
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

std::optional<QByteArray> LineSearch::findIn(qint64 begin, qint64 end,
                                             const QList<QByteArray> &marks, qsizetype keep,
                                             Accepts accepts,
                                             const std::function<bool()> &stop) const
{
    const qsizetype markLength = marks.first().size();
    const detail::Firsts firsts(marks);
    const std::unique_ptr<char[]> block(new char[size_t(blockSize)]);
    qint64 offset = begin; // of the block's first byte in the file
    qsizetype n = 0;
    bool lastBlock = false; // the block holds the end of the file

    // Most candidates are looked at within the block, without a copy: the mark, then the byte
    // after it, which accepts judges with the mark.
    const qsizetype headLength = markLength + 1;
    auto beginsWithMark = [&](qint64 at) {
        char spill[17];
        const char *start = block.get() + (at - offset);
        qsizetype have = qsizetype(offset + n - at);
        if (have < headLength && !lastBlock) {
            if (headLength > qsizetype(sizeof spill))
                return false;
            have = readAt(spill, headLength, at);
            start = spill;
        }
        have = qMin(have, headLength);
        if (have < markLength)
            return false;
        // Byte by byte: a mark is a few bytes, and most candidates differ in the first or second.
        const bool marked = std::any_of(marks.cbegin(), marks.cend(), [&](const QByteArray &m) {
            const char *mark = m.constData();
            qsizetype k = 0;
            while (k < markLength && start[k] == mark[k])
                ++k;
            return k == markLength;
        });
        if (have > markLength && detail::isLineEnd(start[markLength]))
            have = markLength;
        return marked && accepts(QByteArrayView(start, have));
    };
    // From the block where it holds the line's first bytes, or the file's last ones.
    auto lineAt = [&](qint64 at) {
        QByteArray line(keep, Qt::Uninitialized);
        const qsizetype inBlock = n - qsizetype(at - offset);
        if (inBlock >= keep || lastBlock)
            line = QByteArray(block.get() + (at - offset), qMin(inBlock, keep));
        else
            line.truncate(readAt(line.data(), keep, at));
        const auto lineEnd = std::find_if(line.cbegin(), line.cend(), detail::isLineEnd);
        line.truncate(lineEnd - line.cbegin());
        return line;
    };

    // The file's first byte starts a line; elsewhere the byte before the part tells.
    char before = '\n';
    if (begin > 0 && readAt(&before, 1, begin - 1) < 1)
        return std::nullopt;
    for (qsizetype want = begin == 0 ? firstBlock : blockSize;; want = blockSize) {
        if (stop())
            return std::nullopt;
        want = qsizetype(qMin<qint64>(want, end - offset));
        n = readAt(block.get(), want, offset);
        if (n == 0)
            return std::nullopt;
        lastBlock = n < want;
        if (detail::isLineEnd(before) && firsts.contains(block[0]) && beginsWithMark(offset))
            return lineAt(offset);
        const auto *d = reinterpret_cast<const unsigned char *>(block.get());
        for (qsizetype from = 0;;) {
            const qsizetype lineEnd = detail::findCandidate(d, from, n, firsts);
            if (lineEnd < 0)
                break;
            if (beginsWithMark(offset + lineEnd + 1))
                return lineAt(offset + lineEnd + 1);
            from = lineEnd + 1;
        }
        if (lastBlock || offset + n >= end)
            return std::nullopt;
        before = block[n - 1];
        offset += n;
    }
}

std::optional<QByteArray> LineSearch::find(const QList<QByteArray> &marks, qsizetype keep,
                                           Accepts accepts, const std::atomic<bool> &abandoned,
                                           qint64 from, qint64 to)
{
    Q_ASSERT(!marks.isEmpty() && marks.size() <= 4 && !marks.first().isEmpty()
             && marks.first().size() <= 16);
    auto stop = [&] { return abandoned.load(std::memory_order_relaxed); };
    const qint64 span = qMin(to, size_) - from;
    const int parts =
        span < searchedInParts ? 1 : qBound(1, int(std::thread::hardware_concurrency()), maxParts);
    if (parts == 1)
        return findIn(from, to, marks, keep, accepts, stop);
    // The start alone first: a line near it is found without a thread or a block more.
    const qint64 head = from + searchedAlone;
    if (auto line = findIn(from, head, marks, keep, accepts, stop); line || stop())
        return line;
    return findInParts(head, to, parts, marks, keep, accepts, abandoned);
}

std::optional<QByteArray> LineSearch::findInParts(qint64 from, qint64 to, int parts,
                                                  const QList<QByteArray> &marks, qsizetype keep,
                                                  Accepts accepts,
                                                  const std::atomic<bool> &abandoned) const
{
    // Each part on a thread of its own: the first line found in the earliest part is the one. A
    // part stops once an earlier one has found its line.
    const qint64 span = qMin(to, size_) - from;
    std::vector<qint64> bounds(static_cast<size_t>(parts) + 1);
    bounds[0] = from;
    for (int k = 1; k < parts; ++k)
        bounds[size_t(k)] = from + span * k / parts / blockSize * blockSize;
    // The last part reads on to the end of a file that has grown.
    bounds[size_t(parts)] = to;
    struct Found {
        std::optional<QByteArray> line;
        int error = 0;
    };
    std::vector<Found> found(static_cast<size_t>(parts));
    std::atomic<int> earliest{parts};
    auto search = [&](int k) {
        try {
            found[size_t(k)].line =
                findIn(bounds[size_t(k)], bounds[size_t(k) + 1], marks, keep, accepts, [&] {
                    return abandoned.load(std::memory_order_relaxed)
                           || earliest.load(std::memory_order_relaxed) < k;
                });
            if (found[size_t(k)].line) {
                int e = earliest.load();
                while (k < e && !earliest.compare_exchange_weak(e, k)) { }
            }
        } catch (const PlatformError &e) {
            found[size_t(k)].error = e.number();
        }
    };
    // Waited for on every way out: the parts refer to this frame. The last first: the pool starts
    // them in order, so those still waiting are searched here rather than waited for.
    struct Parts {
        std::vector<background::Job> jobs;
        ~Parts()
        {
            for (auto job = jobs.rbegin(); job != jobs.rend(); ++job)
                job->wait();
        }
    };
    {
        Parts started;
        for (int k = 1; k < parts; ++k)
            started.jobs.push_back(
                background::run([&search, k](const std::atomic<bool> &) { search(k); }));
        search(0);
    }
    if (abandoned.load())
        return std::nullopt;
    for (const Found &f : found) {
        // A part that failed before the line found might have held an earlier one.
        if (f.error)
            raise(f.error);
        if (f.line)
            return f.line;
    }
    return std::nullopt;
}

} // namespace platform
