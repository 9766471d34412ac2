// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_ends.h"

#include <cstring>

namespace line_ends {

namespace {

// Tallies CR, LF and CR LF in one pass over raw bytes, from which the commonest line end follows
// by subtraction. To walk a text, add lineEndLength to what lineEndFrom returns, giving the next
// line's start.
struct Counts {
    qint64 cr = 0, lf = 0, crLf = 0;
};

// Sixteen bytes a step: a file of many megabytes is counted in a few milliseconds while the editor
// opens it. Counts add up the same in any byte order.
Counts countLineEnds(const unsigned char *d, qsizetype n)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    constexpr qsizetype width = sizeof(Bytes);
    const Bytes cr = Bytes{} + '\r', lf = Bytes{} + '\n';
    Counts counts;
    qsizetype i = 0;
    // Loading next reads one byte past the block, so 17 bytes must remain; the last 16 or fewer go
    // to the loop below.
    while (i + width + 1 <= n) {
        // Each lane counts up to 255 before the lanes are added up.
        Bytes crs{}, lfs{}, pairs{};
        for (int step = 0; step < 255 && i + width + 1 <= n; ++step, i += width) {
            Bytes here, next;
            std::memcpy(&here, d + i, width);
            std::memcpy(&next, d + i + 1, width);
            const Bytes isCr = Bytes(here == cr), isLf = Bytes(here == lf),
                        nextLf = Bytes(next == lf);
            // A matching lane holds 0xFF, which is -1 modulo 256, so subtracting it adds one.
            crs -= isCr;
            lfs -= isLf;
            pairs -= isCr & nextLf;
        }
        for (qsizetype k = 0; k < width; ++k) {
            counts.cr += crs[k];
            counts.lf += lfs[k];
            counts.crLf += pairs[k];
        }
    }
    for (; i < n; ++i) {
        counts.cr += d[i] == '\r';
        counts.lf += d[i] == '\n';
        counts.crLf += d[i] == '\r' && i + 1 < n && d[i + 1] == '\n';
    }
    return counts;
}

} // namespace

QByteArrayView commonestIn(QByteArrayView text)
{
    const Counts c =
        countLineEnds(reinterpret_cast<const unsigned char *>(text.data()), text.size());
    // A pair was counted as a CR and as an LF too: "a\r\nb\n" gives cr 1, lf 2, crLf 1, so one
    // lone LF, a tie that CR LF wins.
    const qint64 loneCr = c.cr - c.crLf, loneLf = c.lf - c.crLf;
    if (c.crLf >= loneLf && c.crLf >= loneCr)
        return crLf;
    return loneLf >= loneCr ? QByteArrayView("\n") : QByteArrayView("\r");
}

qsizetype lineEndFrom(QByteArrayView text, qsizetype from)
{
    const char *d = text.data();
    const qsizetype n = text.size();
    if (from >= n)
        return n;
    const auto *lf = static_cast<const char *>(std::memchr(d + from, '\n', size_t(n - from)));
    const qsizetype lfAt = lf ? lf - d : n;
    // Only a CR before that LF can end the line sooner: in "a\rb\n" from 0, lfAt is 3 and the CR
    // at 1 wins.
    const auto *cr = static_cast<const char *>(std::memchr(d + from, '\r', size_t(lfAt - from)));
    return cr ? cr - d : lfAt;
}

qsizetype lineEndLength(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

} // namespace line_ends
