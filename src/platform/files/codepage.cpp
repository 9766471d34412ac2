// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
constexpr uint32_t c1Encodable =
    (1u << 0x01) | (1u << 0x0D) | (1u << 0x0F) | (1u << 0x10) | (1u << 0x1D);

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

// True when the eight UTF-16 units of c are all below 0x80, the common case, handled eight at a time.
inline bool ascii8(const char16_t (&c)[8])
{
    char16_t any = 0;
    for (const char16_t u : c)
        any |= u;
    return any < 0x80;
}

// Writes the eight characters at in as eight bytes at dst when all are ASCII, the common case, and
// says whether it did.
inline bool asciiBytes8(const char16_t *in, char *dst)
{
#ifdef __SSE2__
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(-0x80));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), _mm_packus_epi16(units, units));
#else
    char16_t c[8];
    std::memcpy(c, in, sizeof c);
    if (!ascii8(c))
        return false;
    for (int k = 0; k < 8; ++k)
        dst[k] = char(c[k]);
#endif
    return true;
}

// Copies the eight characters at in[i] as bytes to dst[o] and steps past them, when there are eight
// and all are ASCII; most batch text goes this way.
inline bool copyAscii8(const char16_t *in, qsizetype &i, qsizetype n, char *dst, qsizetype &o)
{
    if (i + 8 > n || !asciiBytes8(in + i, dst + o))
        return false;
    o += 8;
    i += 7; // the loop's own step makes it eight
    return true;
}

// Where the first byte with its top bit set is among the n at d; n when there is none. Sixteen
// bytes a step: batch text is mostly ASCII.
qsizetype firstNonAscii(const char *d, qsizetype n)
{
    qsizetype i = 0;
#ifdef __SSE2__
    for (; i + 16 <= n; i += 16) {
        const int high =
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i)));
        if (high != 0)
            return i + __builtin_ctz(unsigned(high));
    }
#endif
    for (; i < n; ++i) {
        if (uint8_t(d[i]) >= 0x80)
            return i;
    }
    return n;
}

char16_t characterOf(uint8_t b)
{
    return (b >= 0x80 && b < 0xA0) ? highTable[b - 0x80] : char16_t(b);
}

// How many bytes of UTF-8 the character of each byte takes.
constexpr auto utf8Length = [] {
    std::array<uint8_t, 256> length{};
    for (size_t b = 0; b < length.size(); ++b) {
        const char16_t c = (b >= 0x80 && b < 0xA0) ? highTable[b - 0x80] : char16_t(b);
        length[b] = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return length;
}();

// Copies the run of ASCII bytes at in[i] to out[o] and steps both past it.
void copyAsciiRun(const char *in, qsizetype &i, qsizetype n, char *out, qsizetype &o)
{
    const qsizetype run = firstNonAscii(in + i, n - i);
    if (run == 0) // an empty text may have no storage at all
        return;
    std::memcpy(out + o, in + i, size_t(run));
    i += run;
    o += run;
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
        char16_t c[8];
        std::memcpy(c, in + i, sizeof c);
        if (ascii8(c))
            continue;
        for (const char16_t u : c) {
            if (u >= 0x80 && byteOf(u) < 0)
                return false;
        }
    }
    for (; i < n; ++i) {
        if (in[i] >= 0x80 && byteOf(in[i]) < 0)
            return false;
    }
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    return firstNonAscii(bytes.data(), bytes.size()) == bytes.size();
}

QByteArray utf8From8bit(const QByteArray &bytes)
{
    const char *in = bytes.constData();
    const qsizetype n = bytes.size();
    const qsizetype ascii = firstNonAscii(in, n);
    if (ascii == n)
        return bytes;
    qsizetype size = ascii;
    for (qsizetype i = ascii; i < n; ++i)
        size += utf8Length[uint8_t(in[i])];
    QByteArray out(size, Qt::Uninitialized);
    char *dst = out.data();
    qsizetype i = 0, o = 0;
    for (;;) {
        copyAsciiRun(in, i, n, dst, o);
        if (i == n)
            break;
        const char16_t c = characterOf(uint8_t(in[i++]));
        if (c < 0x800) {
            dst[o++] = char(0xC0 | (c >> 6));
        } else {
            dst[o++] = char(0xE0 | (c >> 12));
            dst[o++] = char(0x80 | ((c >> 6) & 0x3F));
        }
        dst[o++] = char(0x80 | (c & 0x3F));
    }
    return out;
}

std::optional<QByteArray> utf8To8bit(QByteArrayView utf8)
{
    const char *in = utf8.data();
    const qsizetype n = utf8.size();
    QByteArray out(n, Qt::Uninitialized); // one byte a character is never more than UTF-8
    char *dst = out.data();
    qsizetype i = 0, o = 0;
    for (;;) {
        copyAsciiRun(in, i, n, dst, o);
        if (i == n)
            break;
        // A character of two or three bytes; one of four lies outside the code page.
        const uint8_t lead = uint8_t(in[i]);
        const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > n)
            return std::nullopt;
        char32_t c = lead & (length == 2 ? 0x1F : 0x0F);
        for (int k = 1; k < length; ++k) {
            const uint8_t next = uint8_t(in[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < (length == 2 ? 0x80u : 0x800u)) // an overlong form
            return std::nullopt;
        const int b = byteOf(char16_t(c));
        if (b < 0)
            return std::nullopt;
        dst[o++] = char(b);
        i += length;
    }
    out.truncate(o);
    return out;
}

} // namespace platform
