// SPDX-License-Identifier: GPL-3.0-or-later
#include "pcf_writer.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Serialises a font held in memory into the bytes of a PCF file. Each table is built as a string
// of its own, and pcfFile then joins them behind a table of contents giving type, format, size and
// offset. The put helpers only append, so the order of calls is the file layout. Glyph numbers are
// positions in the metrics and offsets lists, which therefore have to stay in step.
enum PcfTable : std::uint32_t {
    pcfProperties = 1 << 0,
    pcfAccelerators = 1 << 1,
    pcfMetrics = 1 << 2,
    pcfBitmaps = 1 << 3,
    pcfEncodings = 1 << 5,
};
// Integers least significant byte first; bitmap rows padded to bytes, leftmost pixel in the top
// bit.
constexpr std::uint32_t pcfLsbFirst = 0;
constexpr std::uint32_t pcfBitmapFormat = 1 << 3;

void put8(std::string &out, unsigned v)
{
    out += char(v & 0xFF);
}
void put16(std::string &out, unsigned v)
{
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::string &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void padTo4(std::string &out)
{
    // Rounds up to a multiple of four: 13 becomes 16, while 16 stays.
    out.resize((out.size() + 3) & ~size_t(3), '\0');
}

void putMetrics(std::string &out, const PcfMetrics &m)
{
    // The last value fills the attributes field. A negative metric keeps its two's complement
    // form, as put16 writes only the low 16 bits: -1 becomes FF FF.
    for (int v : {m.left, m.right, m.advance, m.ascent, m.descent, std::int16_t(0)})
        put16(out, unsigned(v));
}

std::string propertiesTable(const std::vector<PcfProperty> &props)
{
    std::string strings;
    std::string out;
    put32(out, pcfLsbFirst);
    put32(out, std::uint32_t(props.size()));
    for (const PcfProperty &p : props) {
        // Offsets count from the start of the string pool and are taken before the append, so they
        // point at the first character. The closing zero byte ends each string for the reader.
        put32(out, std::uint32_t(strings.size()));
        strings.append(p.name).push_back('\0');
        put8(out, p.isText);
        if (p.isText) {
            put32(out, std::uint32_t(strings.size()));
            strings.append(p.text).push_back('\0');
        } else {
            put32(out, std::uint32_t(p.number));
        }
    }
    // A property record takes 9 bytes, so the records seldom end on a multiple of four: three of
    // them end at 8 + 27 = 35, and one byte of padding follows.
    padTo4(out);
    put32(out, std::uint32_t(strings.size()));
    out += strings;
    return out;
}

std::string acceleratorsTable(int ascent, int descent, const std::vector<PcfMetrics> &metrics)
{
    // Starting from a real glyph, not from zeros, keeps a minimum such as the smallest advance
    // from being stuck at 0. This needs at least one glyph. The bounds are taken field by field,
    // so no single glyph has to match them.
    PcfMetrics lo = metrics.front(), hi = metrics.front();
    int overlap = 0;
    for (const PcfMetrics &m : metrics) {
        lo = {std::min(lo.left, m.left), std::min(lo.right, m.right),
              std::min(lo.advance, m.advance), std::min(lo.ascent, m.ascent),
              std::min(lo.descent, m.descent)};
        hi = {std::max(hi.left, m.left), std::max(hi.right, m.right),
              std::max(hi.advance, m.advance), std::max(hi.ascent, m.ascent),
              std::max(hi.descent, m.descent)};
        // How far ink reaches past the next pen position: right 7 with advance 6 gives 1. It stays
        // 0 when no glyph does so.
        overlap = std::max(overlap, m.right - m.advance);
    }
    std::string out;
    put32(out, pcfLsbFirst);
    // No overlap, constant metrics, terminal font, constant width, ink inside, ink metrics, left
    // to right: all no.
    out.append(8, '\0');
    put32(out, std::uint32_t(ascent));
    put32(out, std::uint32_t(descent));
    put32(out, std::uint32_t(overlap));
    putMetrics(out, lo);
    putMetrics(out, hi);
    return out;
}

std::string metricsTable(const std::vector<PcfMetrics> &metrics)
{
    std::string out;
    put32(out, pcfLsbFirst);
    put32(out, std::uint32_t(metrics.size()));
    for (const PcfMetrics &m : metrics)
        putMetrics(out, m);
    return out;
}

std::string bitmapsTable(const PcfGlyphs &glyphs)
{
    std::string out;
    put32(out, pcfBitmapFormat);
    put32(out, std::uint32_t(glyphs.metrics.size()));
    for (std::uint32_t offset : glyphs.offsets)
        put32(out, offset);
    // The size the bitmaps would take with rows padded to 1, 2, 4 and 8 bytes.
    for (int pad : {1, 2, 4, 8}) {
        // For a glyph 9 pixels wide and 16 rows high, padding to 1 byte gives 2 bytes a row and 32
        // in all; padding to 4 gives 64. The first total describes the bytes in `bits`.
        std::uint32_t size = 0;
        for (const PcfMetrics &m : glyphs.metrics)
            size += std::uint32_t((m.right - m.left + 8 * pad - 1) / (8 * pad) * pad
                                  * (m.ascent + m.descent));
        put32(out, size);
    }
    out += glyphs.bits;
    return out;
}

// Codes split into a row (high byte) and a column (low byte), one glyph number for every cell of
// the rectangle they span.
std::string encodingsTable(const std::vector<PcfCode> &codes, std::uint16_t defaultChar)
{
    // The bounds start inverted so that the first code sets both ends; at least one code is
    // needed.
    unsigned firstRow = 0xFF, lastRow = 0, firstCol = 0xFF, lastCol = 0;
    for (const auto &[code, glyph] : codes) {
        firstRow = std::min(firstRow, unsigned(code >> 8));
        lastRow = std::max(lastRow, unsigned(code >> 8));
        firstCol = std::min(firstCol, unsigned(code & 0xFF));
        lastCol = std::max(lastCol, unsigned(code & 0xFF));
    }
    std::string out;
    put32(out, pcfLsbFirst);
    for (unsigned v : {firstCol, lastCol, firstRow, lastRow, unsigned(defaultChar)})
        put16(out, v);
    const size_t start = out.size();
    const unsigned cols = lastCol - firstCol + 1;
    out.resize(start + 2 * size_t(lastRow - firstRow + 1) * cols, char(0xFF)); // no glyph
    for (const auto &[code, glyph] : codes) {
        // With rows from 0 and columns 0x20 to 0xFF there are 224 columns, so code 0x0141 lands in
        // cell 224 + 0x41 - 0x20 = 257. If a code occurs twice, the later entry wins.
        const size_t cell = size_t((code >> 8) - firstRow) * cols + (code & 0xFF) - firstCol;
        const size_t at = start + 2 * cell;
        out[at] = char(glyph & 0xFF);
        out[at + 1] = char(glyph >> 8);
    }
    return out;
}

// Each table starts with its format, which the table of contents repeats.
std::string pcfFile(const std::vector<std::pair<std::uint32_t, std::string>> &tables)
{
    std::string head;
    put8(head, 1);
    head += "fcp";
    put32(head, std::uint32_t(tables.size()));
    // The first table follows the 8-byte header and 16 bytes per entry: 88 for five tables.
    std::uint32_t offset = std::uint32_t(8 + 16 * tables.size());
    for (const auto &[type, table] : tables) {
        std::uint32_t format = 0;
        // Reads the four format bytes from the highest down, because they are stored lowest first.
        // The unsigned cast stops a byte above 0x7F from spreading its sign.
        for (int i = 3; i >= 0; --i)
            format = format << 8 | std::uint8_t(table[size_t(i)]);
        // Has to agree with the padding appended below, or later offsets would point into the
        // wrong place.
        const std::uint32_t size = std::uint32_t((table.size() + 3) & ~size_t(3));
        put32(head, type);
        put32(head, format);
        put32(head, size);
        put32(head, offset);
        offset += size;
    }
    // One allocation of the final size: the fonts are large enough for each copy to cost.
    std::string out;
    out.reserve(offset);
    out += head;
    for (const auto &[type, table] : tables) {
        out += table;
        // The outer remainder makes a table that is already aligned get no padding instead of four
        // bytes.
        out.append((4 - table.size() % 4) % 4, '\0');
    }
    return out;
}

} // namespace

void PcfGlyphs::add(const PcfMetrics &m, const unsigned char *bitmap, std::size_t size)
{
    // Taken before the append, so it marks where this glyph begins. A glyph without pixels shares
    // its offset with the next one.
    offsets.push_back(std::uint32_t(bits.size()));
    metrics.push_back(m);
    bits.append(reinterpret_cast<const char *>(bitmap), size);
}

std::string writePcf(const PcfFont &font)
{
    return pcfFile({
        {pcfProperties, propertiesTable(font.properties)},
        {pcfAccelerators, acceleratorsTable(font.ascent, font.descent, font.glyphs.metrics)},
        {pcfMetrics, metricsTable(font.glyphs.metrics)},
        {pcfBitmaps, bitmapsTable(font.glyphs)},
        {pcfEncodings, encodingsTable(font.codes, font.defaultChar)},
    });
}

} // namespace platform
