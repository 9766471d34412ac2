// SPDX-License-Identifier: GPL-3.0-or-later
#include "path_codec.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

constexpr char16_t escapeBase = 0xDC00; // byte b >= 0x80 escapes to U+DC00 + b
constexpr char16_t replacement = 0xFFFD;

// The length of the valid UTF-8 sequence at in[i], or 0 when the byte there does not start one.
// Overlong forms, encoded surrogates and code points above U+10FFFF are not valid.
int sequenceLength(const uint8_t *in, qsizetype i, qsizetype n)
{
    // Unsigned bytes keep these range tests correct where plain char is signed. A return of 0
    // tells decodePath to escape this one byte.
    const uint8_t b = in[i];
    int len;
    uint8_t lo = 0x80, hi = 0xBF; // the range of the second byte
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms, so
    // both fall through to 0.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        // After 0xE0 a second byte below 0xA0 would spell a code point under U+0800. After 0xED
        // one above 0x9F would spell a surrogate: ED B2 80 would give U+DC80, which encodes back
        // as the single byte 0x80, so the name would change.
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the input is refused without
    // reading past it.
    if (i + len > n || in[i + 1] < lo || in[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k) {
        if ((in[i + k] & 0xC0) != 0x80)
            return 0;
    }
    return len;
}

void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

bool pairAt(const char16_t *in, qsizetype i, qsizetype n)
{
    return QChar::isHighSurrogate(in[i]) && i + 1 < n && QChar::isLowSurrogate(in[i + 1]);
}

} // namespace

QString decodePath(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const uint8_t *>(bytes.data());
    const qsizetype n = bytes.size();
    // Most names are ASCII, which is its own UTF-8.
    if (std::all_of(in, in + n, [](uint8_t b) { return b < 0x80; }))
        return QString::fromLatin1(bytes);
    QString out;
    // Enough for any input: an escaped byte takes one unit, and a four-byte sequence takes two.
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const uint8_t b = in[i];
        if (b < 0x80) {
            out.append(QChar(b));
            ++i;
            continue;
        }
        const int len = sequenceLength(in, i, n);
        if (len == 0) {
            // Only this byte is escaped; the bytes after it are looked at afresh.
            out.append(QChar(char16_t(escapeBase + b)));
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 for lengths 2, 3 and 4. For E2 82 AC
        // the mask is 0x0F, and cp goes 0x2, 0x82, 0x20AC.
        char32_t cp = b & (0xFF >> (len + 1));
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (in[i + k] & 0x3F);
        if (QChar::requiresSurrogates(cp)) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += len;
    }
    return out;
}

QByteArray encodePath(QStringView path, bool *ok)
{
    const char16_t *in = path.utf16();
    const qsizetype n = path.size();
    QByteArray out;
    out.reserve(n);
    bool clean = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        // Pairs go first because their low half may lie in the escape range: U+10480 is D801 DC80,
        // and its second unit must not become byte 0x80.
        if (pairAt(in, i, n)) {
            appendUtf8(out, QChar::surrogateToUcs4(c, in[i + 1]));
            ++i;
        } else if (c >= escapeBase + 0x80 && c <= escapeBase + 0xFF) {
            out.append(char(c - escapeBase));
        } else if (QChar::isSurrogate(c)) {
            appendUtf8(out, replacement);
            clean = false;
        } else {
            appendUtf8(out, c);
        }
    }
    if (ok)
        *ok = clean;
    return out;
}

QString displayPath(QStringView path)
{
    const char16_t *in = path.utf16();
    const qsizetype n = path.size();
    // One unit replaces one unit, so indexes into the path also fit the copy.
    QString out = path.toString();
    for (qsizetype i = 0; i < n; ++i) {
        if (pairAt(in, i, n))
            ++i;
        else if (QChar::isSurrogate(in[i]))
            out[i] = QChar(replacement);
    }
    return out;
}

} // namespace platform
