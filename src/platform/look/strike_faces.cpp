// SPDX-License-Identifier: GPL-3.0-or-later
#include "strike_faces.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Raster fonts were drawn for a 96 dpi screen; their strikes are sized in its pixels.
constexpr int dpi = 96;

bool isPrivateUse(std::uint32_t code)
{
    return code >= 0xE000 && code <= 0xF8FF;
}

// Each pixel also inks its right-hand neighbour, so the bitmap and the advance grow by one.
PcfGlyphs overstruck(const PcfGlyphs &plain)
{
    PcfGlyphs bold;
    bold.metrics.reserve(plain.metrics.size());
    bold.offsets.reserve(plain.offsets.size());
    bold.bits.reserve(2 * plain.bits.size());
    std::vector<unsigned char> rows;
    for (size_t g = 0; g < plain.metrics.size(); ++g) {
        PcfMetrics m = plain.metrics[g];
        const int rowBytes = (m.right - m.left + 7) / 8;
        ++m.right;
        ++m.advance;
        // Rows are padded to whole bytes, so one more pixel lengthens a row only when the old
        // width filled its last byte: 8 pixels take 1 byte and 9 take 2, while 5 and 6 both take
        // 1.
        const int outBytes = (m.right - m.left + 7) / 8;
        const auto *in =
            reinterpret_cast<const unsigned char *>(plain.bits.data()) + plain.offsets[g];
        rows.clear();
        for (int y = 0; y < m.ascent + m.descent; ++y) {
            const unsigned char *row = in + size_t(y) * size_t(rowBytes);
            unsigned carry = 0;
            for (int i = 0; i < outBytes; ++i) {
                // The leftmost pixel is the high bit. Shifting right inks the neighbour, and the
                // low bit that falls out returns as the high bit of the next byte: an 8-pixel row
                // 0x81 becomes 0xC1 0x80. The added byte counts as 0 on input, since row[i] would
                // already belong to the next row.
                const unsigned byte = i < rowBytes ? row[i] : 0u;
                rows.push_back(static_cast<unsigned char>(byte | (byte >> 1) | carry));
                carry = (byte & 1u) << 7;
            }
        }
        // Added in the old order, so glyph g keeps its number and the strike's character codes fit
        // the bold glyphs too.
        bold.add(m, rows.data(), rows.size());
    }
    return bold;
}

// The bold ellipsis as three bold full stops: overstruck, the one-pixel gaps between its dots would
// close into a bar that reads as an underscore where text is cut short. Glyph numbers are kept.
void spaceBoldEllipsis(PcfGlyphs &bold, std::vector<PcfCode> &codes)
{
    const auto find = [&codes](std::uint16_t code) {
        const auto it = std::find_if(codes.begin(), codes.end(),
                                     [code](const PcfCode &c) { return c.code == code; });
        return it == codes.end() ? nullptr : &*it;
    };
    const PcfCode *stop = find('.');
    PcfCode *ellipsis = find(0x2026);
    if (!stop || !ellipsis)
        return;
    const PcfMetrics dot = bold.metrics[stop->glyph];
    const int dotWidth = dot.right - dot.left;
    const int height = dot.ascent + dot.descent;
    PcfMetrics m = dot;
    // The last dot starts two advances after the first, and the left edge stays the dot's own. A
    // dot with left 1, right 3 and advance 4 gives right 11 and advance 12: a bitmap 10 pixels
    // wide with dots in columns 0-1, 4-5 and 8-9.
    m.right = std::int16_t(dot.right + 2 * dot.advance);
    m.advance = std::int16_t(3 * dot.advance);
    const int dotBytes = (dotWidth + 7) / 8;
    const int rowBytes = (m.right - m.left + 7) / 8;
    const auto *in =
        reinterpret_cast<const unsigned char *>(bold.bits.data()) + bold.offsets[stop->glyph];
    std::vector<unsigned char> rows(size_t(rowBytes) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < dotWidth; ++x)
            if (in[y * dotBytes + x / 8] & (0x80 >> (x % 8)))
                for (int copy = 0; copy < 3; ++copy) {
                    const int bx = x + copy * dot.advance;
                    rows[size_t(y * rowBytes + bx / 8)] |=
                        static_cast<unsigned char>(0x80 >> (bx % 8));
                }
    // The number is taken before add, which puts the new glyph at the end. The overstruck ellipsis
    // stays in its old place so that no other glyph shifts; only this entry of the code table
    // points elsewhere.
    ellipsis->glyph = std::uint16_t(bold.metrics.size());
    bold.add(m, rows.data(), rows.size());
}

// Each pixel a square of factor x factor pixels, each size factor times as large.
PcfGlyphs enlarged(const PcfGlyphs &glyphs, int factor)
{
    if (factor == 1)
        return glyphs;
    PcfGlyphs big;
    big.metrics.reserve(glyphs.metrics.size());
    big.offsets.reserve(glyphs.offsets.size());
    std::vector<unsigned char> rows;
    for (size_t g = 0; g < glyphs.metrics.size(); ++g) {
        const PcfMetrics &m = glyphs.metrics[g];
        const int width = m.right - m.left;
        const int height = m.ascent + m.descent;
        const int rowBytes = (width + 7) / 8;
        // Counted from the pixels, not as factor times rowBytes: a 3-pixel row doubled is 6 pixels
        // and still fits 1 byte.
        const int bigRowBytes = (width * factor + 7) / 8;
        const auto *in =
            reinterpret_cast<const unsigned char *>(glyphs.bits.data()) + glyphs.offsets[g];
        rows.assign(size_t(bigRowBytes) * size_t(height * factor), 0);
        for (int y = 0; y < height; ++y) {
            unsigned char *out = rows.data() + size_t(y * factor) * size_t(bigRowBytes);
            for (int x = 0; x < width; ++x) {
                if (!(in[y * rowBytes + x / 8] & (0x80 >> (x % 8))))
                    continue;
                // Pixel x covers factor columns: pixel 3 at factor 2 inks columns 6 and 7. The
                // remaining rows of the square are copied from this one once it is complete.
                for (int bx = x * factor; bx < (x + 1) * factor; ++bx)
                    out[bx / 8] |= static_cast<unsigned char>(0x80 >> (bx % 8));
            }
            for (int copy = 1; copy < factor; ++copy)
                std::copy(out, out + bigRowBytes, out + size_t(copy) * size_t(bigRowBytes));
        }
        // Left and right are scaled separately, yet their difference is still width * factor, the
        // width the rows were built for. The results must fit 16 bits.
        const auto times = [factor](std::int16_t v) { return std::int16_t(v * factor); };
        big.add(
            {times(m.left), times(m.right), times(m.advance), times(m.ascent), times(m.descent)},
            rows.data(), rows.size());
    }
    return big;
}

std::vector<PcfProperty> properties(const RasterStrike &strike, int em, const PcfGlyphs &glyphs,
                                    bool bold, int factor)
{
    long advances = 0;
    for (const PcfMetrics &m : glyphs.metrics)
        advances += m.advance;
    // Point size is in tenths of a point and leaves factor out, because pixel size and resolution
    // grow together: an em of 16 gives 120, or 12 points, both as 16 pixels at 96 dpi and as 32 at
    // 192. The average width, in tenths of a pixel, already has the factor in it, since the glyphs
    // arrive enlarged.
    std::vector<PcfProperty> props = {
        {"FAMILY_NAME", strike.family, 0, true},
        {"WEIGHT_NAME", bold ? "Bold" : "Regular", 0, true},
        {"SLANT", "R", 0, true},
        {"SETWIDTH_NAME", "Normal", 0, true},
        {"ADD_STYLE_NAME", "", 0, true},
        {"PIXEL_SIZE", {}, em * factor},
        {"POINT_SIZE", {}, std::lround(em * 720.0 / dpi)},
        {"RESOLUTION_X", {}, dpi * factor},
        {"RESOLUTION_Y", {}, dpi * factor},
        {"SPACING", "P", 0, true},
        {"AVERAGE_WIDTH", {}, std::lround(advances * 10.0 / double(glyphs.metrics.size()))},
        {"CHARSET_REGISTRY", "ISO10646", 0, true},
        {"CHARSET_ENCODING", "1", 0, true},
        {"FONT_ASCENT", {}, strike.ascent * factor},
        {"FONT_DESCENT", {}, strike.descent * factor},
    };
    if (!strike.foundry.empty())
        props.push_back({"FOUNDRY", strike.foundry, 0, true});
    return props;
}

} // namespace

bool carriesCharacter(std::uint32_t code)
{
    return code <= 0xFFFF && !isPrivateUse(code);
}

int emHeight(const RasterStrike &strike)
{
    // Only A to Z are measured, since an accented capital reaches into the very room being sought.
    // Ascent 13, descent 3 and capitals 10 high leave 3 of leading and an em of 13.
    int capitalHeight = 0;
    for (const PcfCode &c : strike.codes)
        if (c.code >= 'A' && c.code <= 'Z')
            capitalHeight = std::max<int>(capitalHeight, strike.glyphs.metrics[c.glyph].ascent);
    // Capitals taller than the strike's ascent count as no leading, so the em does not exceed the
    // cell.
    const int leading = capitalHeight > 0 ? std::max(0, strike.ascent - capitalHeight) : 0;
    return strike.ascent + strike.descent - leading;
}

StrikeFaces strikeFaces(RasterStrike strike, int factor)
{
    const int em = emHeight(strike);
    PcfFont regular;
    regular.ascent = strike.ascent * factor;
    regular.descent = strike.descent * factor;
    // FreeType draws the default character for missing ones: a blank, if there is one.
    const bool hasSpace = std::any_of(strike.codes.begin(), strike.codes.end(),
                                      [](const PcfCode &c) { return c.code == ' '; });
    regular.defaultChar = hasSpace ? ' ' : strike.codes.front().code;

    PcfFont bold = regular;
    PcfGlyphs boldGlyphs = overstruck(strike.glyphs);
    bold.codes = strike.codes;
    // Between overstriking and enlarging: it needs the bold full stop, and its new glyph must be
    // there to be enlarged with the rest.
    spaceBoldEllipsis(boldGlyphs, bold.codes);
    bold.glyphs = enlarged(boldGlyphs, factor);
    bold.properties = properties(strike, em, bold.glyphs, true, factor);
    // The strike's glyphs can be moved out now that the bold face has been made from them, and the
    // codes likewise below. properties still reads the strike afterwards, but only its family,
    // foundry, ascent and descent.
    regular.glyphs = factor == 1 ? std::move(strike.glyphs) : enlarged(strike.glyphs, factor);
    regular.properties = properties(strike, em, regular.glyphs, false, factor);
    regular.codes = std::move(strike.codes);
    return {writePcf(regular), writePcf(bold)};
}

} // namespace platform
