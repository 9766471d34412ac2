// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_candidates.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::detail {

namespace {

// Steps one byte at a time over what is too short for a vector. A hit needs the byte after it too,
// so the last byte is never tested as a line end; with n of 0 or 1 the answer is -1.
qsizetype candidateTail(const unsigned char *d, qsizetype i, qsizetype n, const Firsts &firsts)
{
    for (; i + 1 < n; ++i) {
        // In CR LF followed by a mark, the CR is passed over, as marks hold no LF, and the LF is
        // the hit.
        if (isLineEnd(char(d[i])) && firsts.contains(char(d[i + 1])))
            return i;
    }
    return -1;
}

// Sixteen bytes a step, on any processor the compiler knows, in either byte order: the lanes are
// read as integers only to ask whether any is set, and the first is found lane by lane.
qsizetype candidateVector(const unsigned char *d, qsizetype from, qsizetype n, const Firsts &firsts)
{
    using Bytes = unsigned char __attribute__((vector_size(16)));
    constexpr qsizetype width = sizeof(Bytes);
    const Bytes cr = Bytes{} + '\r', lf = Bytes{} + '\n';
    const Bytes f0 = Bytes{} + firsts.byte[0], f1 = Bytes{} + firsts.byte[1],
                f2 = Bytes{} + firsts.byte[2], f3 = Bytes{} + firsts.byte[3];
    qsizetype i = from;
    for (; i + width + 1 <= n; i += width) {
        Bytes here, next;
        std::memcpy(&here, d + i, width);
        std::memcpy(&next, d + i + 1, width);
        const auto hit = ((here == cr) | (here == lf))
                         & ((next == f0) | (next == f1) | (next == f2) | (next == f3));
        quint64 lanes[2];
        std::memcpy(lanes, &hit, sizeof lanes);
        if (lanes[0] | lanes[1]) {
            for (qsizetype k = 0;; ++k) {
                if (hit[k])
                    return i + k;
            }
        }
    }
    return candidateTail(d, i, n, firsts);
}

#if defined(__x86_64__)
// A bit for each of the 32 bytes at p that is a line end followed by one of firsts.
__attribute__((target("avx2"))) inline quint32 candidatesAvx2(const unsigned char *p,
                                                              const Firsts &firsts)
{
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 1));
    __m256i first =
        _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[0]))),
                        _mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[1]))));
    if (firsts.distinct > 2)
        first = _mm256_or_si256(
            first,
            _mm256_or_si256(_mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[2]))),
                            _mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(firsts.byte[3])))));
    const __m256i end = _mm256_or_si256(_mm256_cmpeq_epi8(here, _mm256_set1_epi8('\r')),
                                        _mm256_cmpeq_epi8(here, _mm256_set1_epi8('\n')));
    return quint32(_mm256_movemask_epi8(_mm256_and_si256(end, first)));
}

// Sixty-four bytes a step where the processor has AVX2: a block is searched faster than the page
// cache can copy it.
__attribute__((target("avx2"))) qsizetype candidateAvx2(const unsigned char *d, qsizetype from,
                                                        qsizetype n, const Firsts &firsts)
{
    qsizetype i = from;
    for (; i + 65 <= n; i += 64) {
        const quint64 mask = quint64(candidatesAvx2(d + i, firsts))
                             | quint64(candidatesAvx2(d + i + 32, firsts)) << 32;
        if (mask)
            return i + __builtin_ctzll(mask);
    }
    return candidateVector(d, i, n, firsts);
}
#endif

// AVX2 code may run only where the processor reports it, so this is asked at run time.
CandidateSearch chooseCandidateSearch()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return candidateAvx2;
#endif
    return candidateVector;
}

const CandidateSearch chosenSearch = chooseCandidateSearch();

} // namespace

qsizetype findCandidate(const unsigned char *d, qsizetype from, qsizetype n, const Firsts &firsts)
{
    return chosenSearch(d, from, n, firsts);
}

QList<NamedSearch> candidateSearches()
{
    QList<NamedSearch> searches{{"byte by byte", candidateTail},
                                {"sixteen bytes a step", candidateVector}};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        searches.append({"AVX2", candidateAvx2});
#endif
    return searches;
}

} // namespace platform::detail
