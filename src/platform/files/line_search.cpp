// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "line_search.h"

#include "open_file.h"
#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The bytes a line must begin with to be looked at more closely: the marks' first bytes, the
// list filled up by repeating them.
struct Firsts {
    unsigned char byte[4];
    int distinct;

    explicit Firsts(const QList<QByteArray> &marks)
    {
        distinct = 0;
        for (const QByteArray &mark : marks) {
            const auto c = static_cast<unsigned char>(mark.at(0));
            if (std::find(byte, byte + distinct, c) == byte + distinct && distinct < 4)
                byte[distinct++] = c;
        }
        for (int k = distinct; k < 4; ++k)
            byte[k] = byte[0];
    }
    bool contains(char c) const
    {
        const auto u = static_cast<unsigned char>(c);
        return u == byte[0] || u == byte[1] || u == byte[2] || u == byte[3];
    }
};

// Where a line that may begin with a mark starts: the first i from `from` on, below n - 1, whose
// byte is a line end and whose next byte is one of firsts; -1 when there is none.
using CandidateSearch = qsizetype (*)(const unsigned char *d, qsizetype from, qsizetype n, const Firsts &firsts);

qsizetype candidateTail(const unsigned char *d, qsizetype i, qsizetype n, const Firsts &firsts)
{
    for (; i + 1 < n; ++i) {
        if (isLineEnd(char(d[i])) && firsts.contains(char(d[i + 1])))
            return i;
    }
    return -1;
}

// Sixteen bytes a step, on any processor the compiler knows.
qsizetype candidateVector(const unsigned char *d, qsizetype from, qsizetype n, const Firsts &firsts)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    constexpr qsizetype width = sizeof(Bytes);
    const Bytes cr = Bytes{} + '\r', lf = Bytes{} + '\n';
    const Bytes f0 = Bytes{} + firsts.byte[0], f1 = Bytes{} + firsts.byte[1], f2 = Bytes{} + firsts.byte[2],
                f3 = Bytes{} + firsts.byte[3];
    qsizetype i = from;
    for (; i + width + 1 <= n; i += width) {
        Bytes here, next;
        std::memcpy(&here, d + i, width);
        std::memcpy(&next, d + i + 1, width);
        const auto hit = ((here == cr) | (here == lf)) & ((next == f0) | (next == f1) | (next == f2) | (next == f3));
        quint64 lanes[2];
        std::memcpy(lanes, &hit, sizeof lanes);
        if (lanes[0])
            return i + __builtin_ctzll(lanes[0]) / 8;
        if (lanes[1])
            return i + 8 + __builtin_ctzll(lanes[1]) / 8;
    }
    return candidateTail(d, i, n, firsts);
}

#if defined(__x86_64__)
// A bit for each of the 32 bytes at p that is a line end followed by one of firsts.
__attribute__((target("avx2"))) inline quint32 candidatesAvx2(const unsigned char *p, const Firsts &firsts)
{
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
    __m256i first = _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[0]))),
                                    _mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[1]))));
    if (firsts.distinct > 2)
        first = _mm256_or_si256(first, _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[2]))),
                                                       _mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[3])))));
    const __m256i end = _mm256_or_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r')),
                                        _mm256_cmpeq_epi8(here, _mm256_set1_epi8('\n')));
    return quint32(_mm256_movemask_epi8(_mm256_and_si256(end, first)));
}

// Sixty-four bytes a step where the processor has AVX2: a block is searched faster than the page
// cache can copy it.
__attribute__((target("avx2"))) qsizetype candidateAvx2(const unsigned char *d, qsizetype from, qsizetype n,
                                                        const Firsts &firsts)
{
    qsizetype i = from;
    for (; i + 65 <= n; i += 64) {
        const quint64 mask = quint64(candidatesAvx2(d + i, firsts)) | quint64(candidatesAvx2(d + i + 32, firsts)) << 32;
        if (mask)
            return i + __builtin_ctzll(mask);
    }
    return candidateVector(d, i, n, firsts);
}
#endif

CandidateSearch chooseCandidateSearch()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return candidateAvx2;
#endif
    return candidateVector;
}

const CandidateSearch findCandidate = chooseCandidateSearch();

} // namespace

LineSearch::LineSearch(const QString &path)
{
    const auto opened = detail::openForReading(path);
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

std::optional<QByteArray> LineSearch::findIn(qint64 begin, qint64 end, const QList<QByteArray> &marks,
                                             qsizetype keep, const std::function<bool()> &stop) const
{
    const qsizetype markLength = marks.first().size();
    const Firsts firsts(marks);
    const std::unique_ptr<char[]> block(new char[size_t(blockSize)]);
    qint64 offset = begin; // of the block's first byte in the file
    qsizetype n = 0;
    bool lastBlock = false; // the block holds the end of the file

    // Most candidates are looked at within the block, without a copy.
    auto beginsWithMark = [&](qint64 at) {
        char spill[16];
        const char *start = block.get() + (at - offset);
        if (at + markLength > offset + n) {
            if (markLength > qsizetype(sizeof spill) || readAt(spill, markLength, at) < markLength)
                return false;
            start = spill;
        }
        // Byte by byte: a mark is a few bytes, and most candidates differ in the first or second.
        return std::any_of(marks.cbegin(), marks.cend(), [&](const QByteArray &m) {
            const char *mark = m.constData();
            qsizetype k = 0;
            while (k < markLength && start[k] == mark[k])
                ++k;
            return k == markLength;
        });
    };
    // From the block where it holds the line's first bytes, or the file's last ones.
    auto lineAt = [&](qint64 at) {
        QByteArray line(keep, Qt::Uninitialized);
        const qsizetype inBlock = n - qsizetype(at - offset);
        if (inBlock >= keep || lastBlock)
            line = QByteArray(block.get() + (at - offset), qMin(inBlock, keep));
        else
            line.truncate(readAt(line.data(), keep, at));
        const auto lineEnd = std::find_if(line.cbegin(), line.cend(), isLineEnd);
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
        if (isLineEnd(before) && firsts.contains(block[0]) && beginsWithMark(offset))
            return lineAt(offset);
        const auto *d = reinterpret_cast<const unsigned char *>(block.get());
        for (qsizetype from = 0;;) {
            const qsizetype lineEnd = findCandidate(d, from, n, firsts);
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
                                           const std::atomic<bool> &abandoned, qint64 from, qint64 to)
{
    Q_ASSERT(!marks.isEmpty() && marks.size() <= 4 && !marks.first().isEmpty() && marks.first().size() <= 16);
    auto stop = [&] { return abandoned.load(std::memory_order_relaxed); };
    const qint64 span = qMin(to, size_) - from;
    const int parts = span < searchedInParts ? 1 : qBound(1, int(std::thread::hardware_concurrency()), maxParts);
    if (parts == 1)
        return findIn(from, to, marks, keep, stop);
    // The start alone first: a line near it is found without a thread or a block more.
    const qint64 head = from + searchedAlone;
    if (auto line = findIn(from, head, marks, keep, stop); line || stop())
        return line;
    return findInParts(head, to, parts, marks, keep, abandoned);
}

std::optional<QByteArray> LineSearch::findInParts(qint64 from, qint64 to, int parts, const QList<QByteArray> &marks,
                                                  qsizetype keep, const std::atomic<bool> &abandoned) const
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
            found[size_t(k)].line = findIn(bounds[size_t(k)], bounds[size_t(k) + 1], marks, keep, [&] {
                return abandoned.load(std::memory_order_relaxed) || earliest.load(std::memory_order_relaxed) < k;
            });
            if (found[size_t(k)].line) {
                int e = earliest.load();
                while (k < e && !earliest.compare_exchange_weak(e, k)) {
                }
            }
        } catch (const PlatformError &e) {
            found[size_t(k)].error = e.number();
        }
    };
    std::vector<std::thread> threads;
    int startedUpTo = 1; // parts from here on are searched here, one after another
    try {
        for (; startedUpTo < parts; ++startedUpTo)
            threads.emplace_back(search, startedUpTo);
    } catch (const std::system_error &) {
    }
    search(0);
    for (int k = startedUpTo; k < parts; ++k)
        search(k);
    for (std::thread &t : threads)
        t.join();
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
