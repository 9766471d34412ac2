// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 control of the same value. Every other byte is Latin-1.
constexpr std::array<char16_t, 32> highTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

struct Reverse {
    char16_t ch;
    uint8_t byte;
};

// The characters of 0x80 to 0x9F that lie above U+00FF, sorted by character for a binary search.
constexpr auto reverseTable = [] {
    std::array<Reverse, 27> r{};
    size_t n = 0;
    for (size_t i = 0; i < highTable.size(); ++i) {
        if (highTable[i] > 0xFF)
            r[n++] = Reverse{highTable[i], uint8_t(0x80 + i)};
    }
    std::sort(r.begin(), r.end(), [](const Reverse &a, const Reverse &b) { return a.ch < b.ch; });
    return r;
}();

static_assert(reverseTable.front().ch == 0x0152 && reverseTable.back().ch == 0x2122);

// Which of U+0080 to U+009F have a byte: only the five unassigned bytes decode to them.
constexpr uint32_t c1Encodable = (1u << 0x01) | (1u << 0x0D) | (1u << 0x0F) | (1u << 0x10) | (1u << 0x1D);

// The byte of a UTF-16 unit, or -1 when the code page has none.
inline int byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c < 0xA0)
        return (c1Encodable >> (c - 0x80)) & 1u ? int(c) : -1;
    if (c < reverseTable.front().ch || c > reverseTable.back().ch)
        return -1;
    const auto it = std::lower_bound(reverseTable.begin(), reverseTable.end(), c,
                                     [](const Reverse &r, char16_t v) { return r.ch < v; });
    return (it != reverseTable.end() && it->ch == c) ? int(it->byte) : -1;
}

// True when the eight UTF-16 units at p are all below 0x80, the common case, handled eight at a time.
inline bool ascii8(const char16_t *p)
{
    quint64 w[2];
    std::memcpy(w, p, sizeof w);
    return ((w[0] | w[1]) & 0xFF80FF80FF80FF80ull) == 0;
}

// Copies the eight ASCII characters at in[i] as bytes to dst[o] and steps past them, when there are
// eight and all are ASCII; most batch text goes this way.
inline bool copyAscii8(const char16_t *in, qsizetype &i, qsizetype n, char *dst, qsizetype &o)
{
    if (i + 8 > n || !ascii8(in + i))
        return false;
    for (int k = 0; k < 8; ++k)
        dst[o + k] = char(in[i + k]);
    o += 8;
    i += 7; // the loop's own step makes it eight
    return true;
}

} // namespace

QString decode8bit(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QString out(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uint8_t *>(bytes.data());
    auto *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = in[i];
        dst[i] = (b >= 0x80 && b < 0xA0) ? highTable[b - 0x80] : char16_t(b);
    }
    return out;
}

QByteArray encode8bit(QStringView text)
{
    const qsizetype n = text.size();
    QByteArray out(n, Qt::Uninitialized);
    const char16_t *in = text.utf16();
    char *dst = out.data();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (copyAscii8(in, i, n, dst, o))
            continue;
        const char16_t c = in[i];
        if (c < 0x80) {
            dst[o++] = char(c);
            continue;
        }
        const int b = byteOf(c);
        if (b >= 0) {
            dst[o++] = char(b);
            continue;
        }
        // A character outside the BMP is one '?', not one for each half of its surrogate pair.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]))
            ++i;
        dst[o++] = '?';
    }
    out.truncate(o);
    return out;
}

bool encodable8bit(QStringView text)
{
    const char16_t *in = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        if (ascii8(in + i))
            continue;
        for (int k = 0; k < 8; ++k) {
            if (in[i + k] >= 0x80 && byteOf(in[i + k]) < 0)
                return false;
        }
    }
    for (; i < n; ++i) {
        if (in[i] >= 0x80 && byteOf(in[i]) < 0)
            return false;
    }
    return true;
}

bool appendEncoded8bit(QByteArray &out, QStringView text, QStringView asCrLf)
{
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    const char16_t *in = text.utf16();
    qsizetype o = start;
    // Grows as a CR LF needs; text of one byte a character fits at once.
    out.resize(start + n);
    char *dst = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (copyAscii8(in, i, n, dst, o))
            continue;
        const char16_t c = in[i];
        if (c >= 0x80 && asCrLf.contains(QChar(c))) {
            if (o + 2 > out.size() - (n - i - 1)) {
                out.resize(out.size() + 1);
                dst = out.data();
            }
            dst[o++] = '\r';
            dst[o++] = '\n';
            continue;
        }
        const int b = byteOf(c);
        if (b < 0) {
            out.truncate(start);
            return false;
        }
        dst[o++] = char(b);
    }
    out.truncate(o);
    return true;
}

} // namespace platform
