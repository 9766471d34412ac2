// SPDX-License-Identifier: GPL-3.0-or-later
// The line-start searches held against each other on any bytes: byte by byte, sixteen bytes a
// step and AVX2 (where the processor has it) find the same line starts. The input's first byte
// says how many of the next bytes are the marks' first bytes (one to four), its second where the
// second walk starts; the rest is the block searched.

#include "platform/files/line_candidates.h"
#include "scratch.h"

#include <cstdint>
#include <vector>

using platform::detail::candidateSearches;
using platform::detail::Firsts;

namespace {

std::vector<qsizetype> lineStarts(platform::detail::CandidateSearch search, const unsigned char *d,
                                  qsizetype from, qsizetype n, const Firsts &firsts)
{
    std::vector<qsizetype> found;
    for (qsizetype at = from; (at = search(d, at, n, firsts)) >= 0; ++at) {
        fuzz::check(at >= from && at + 1 < n, "a line start within the block");
        fuzz::check(platform::detail::isLineEnd(char(d[at])) && firsts.contains(char(d[at + 1])),
                    "a line end followed by a first byte");
        fuzz::check(found.empty() || at > found.back(), "line starts in order");
        found.push_back(at);
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t count = 1 + data[0] % 4;
    if (size < 2 + count)
        return 0;
    QList<QByteArray> marks;
    for (size_t k = 0; k < count; ++k)
        marks << QByteArray(1, char(data[2 + k]));
    const Firsts firsts(marks);
    // The block in a buffer of its own size, so that a read past its end is caught.
    const std::vector<unsigned char> block(data + 2 + count, data + size);
    const auto n = qsizetype(block.size());
    const unsigned char *d = block.data();
    const qsizetype second = n ? data[1] % (n + 1) : 0;

    const auto searches = candidateSearches();
    for (const qsizetype from : {qsizetype(0), second}) {
        const std::vector<qsizetype> reference =
            lineStarts(searches.first().search, d, from, n, firsts);
        for (const auto &[name, search] : searches)
            fuzz::check(lineStarts(search, d, from, n, firsts) == reference, name);
    }
    return 0;
}
