// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to the platform's file classes: where a line that may begin with one of a few marks
// starts, many bytes a step, as the description's line search looks.

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace platform::detail {

inline bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The bytes a line must begin with to be looked at more closely: the marks' first bytes, the
// list filled up by repeating them.
struct Firsts {
    unsigned char byte[4] = {};
    int distinct = 0;

    explicit Firsts(const QList<QByteArray> &marks)
    {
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
qsizetype findCandidate(const unsigned char *d, qsizetype from, qsizetype n, const Firsts &firsts);

// The searches findCandidate chooses from, each giving the same answers: byte by byte, sixteen
// bytes a step, and thirty-two (AVX2). Named, so that tests and fuzzers hold them against each
// other; only those this processor can run are listed.
using CandidateSearch = qsizetype (*)(const unsigned char *d, qsizetype from, qsizetype n,
                                      const Firsts &firsts);
struct NamedSearch {
    const char *name;
    CandidateSearch search;
};
QList<NamedSearch> candidateSearches();

} // namespace platform::detail
