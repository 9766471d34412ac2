#include "raster_font.h"

#include <QFile>
#include <QFontDatabase>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

namespace {

// Raster fonts were drawn for a 96 dpi screen; their strikes are sized in its pixels.
constexpr int dpi = 96;

// PCF, the X11 binary bitmap font format: FreeType reads it far faster than BDF text, and start-up
// pays for that once for every strike.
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

struct LibraryDone {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDone {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

int pixels(FT_Pos v26_6)
{
    return int((v26_6 + 32) >> 6);
}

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
    out.resize((out.size() + 3) & ~size_t(3), '\0');
}

// What fontconfig calls the regular face's foundry, so that both weights sit under one foundry.
std::string foundryOf(FT_Face face)
{
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->achVendID[0] != 0) {
        const auto *id = reinterpret_cast<const char *>(os2->achVendID);
        return std::string(id, std::find(id, id + 4, '\0'));
    }
    BDF_PropertyRec prop;
    if (FT_Get_BDF_Property(face, "FOUNDRY", &prop) == 0 && prop.type == BDF_PROPERTY_TYPE_ATOM
        && prop.u.atom)
        return prop.u.atom;
    return {};
}

// One glyph's PCF metrics; its bitmap is `ascent + descent` rows of (right - left + 7) / 8 bytes.
struct Metrics {
    std::int16_t left = 0, right = 0, advance = 0, ascent = 0, descent = 0;
};

void putMetrics(std::string &out, const Metrics &m)
{
    for (int v : {m.left, m.right, m.advance, m.ascent, m.descent, std::int16_t(0)})
        put16(out, unsigned(v));
}

// The glyph in the slot as rows of bytes, leftmost pixel in the top bit; false when the slot
// holds no bitmap to work on.
bool monoRows(FT_GlyphSlot slot, std::vector<unsigned char> &rows, int &rowBytes)
{
    const FT_Bitmap &b = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP
        || (b.pixel_mode != FT_PIXEL_MODE_MONO && b.pixel_mode != FT_PIXEL_MODE_GRAY))
        return false;
    const int width = int(b.width);
    const int height = int(b.rows);
    rowBytes = (width + 7) / 8;
    rows.assign(size_t(rowBytes) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = b.pitch >= 0 ? b.buffer + y * b.pitch
                                                : b.buffer + (height - 1 - y) * -b.pitch;
        unsigned char *out = rows.data() + size_t(y) * size_t(rowBytes);
        if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
            std::copy(row, row + rowBytes, out);
            if (width & 7)
                out[rowBytes - 1] &= 0xFF << (8 - (width & 7));
        } else {
            for (int x = 0; x < width; ++x)
                if (row[x] >= 128)
                    out[x >> 3] |= 0x80 >> (x & 7);
        }
    }
    return true;
}

// One weight's glyphs as PCF wants them: metrics, and bitmaps with their offsets.
struct Glyphs {
    std::vector<Metrics> metrics;
    std::vector<std::uint32_t> offsets;
    std::string bits;
};

void addGlyph(Glyphs &g, const Metrics &m, const std::vector<unsigned char> &rows)
{
    g.offsets.push_back(std::uint32_t(g.bits.size()));
    g.metrics.push_back(m);
    g.bits.append(reinterpret_cast<const char *>(rows.data()), rows.size());
}

// Each pixel also inks its right-hand neighbour, so the bitmap and the advance grow by one.
void addOverstruckGlyph(Glyphs &g, Metrics m, const std::vector<unsigned char> &rows,
                        int rowBytes)
{
    g.offsets.push_back(std::uint32_t(g.bits.size()));
    ++m.right;
    ++m.advance;
    g.metrics.push_back(m);
    const int outBytes = (m.right - m.left + 7) / 8;
    for (int y = 0; y < m.ascent + m.descent; ++y) {
        const unsigned char *row = rows.data() + size_t(y) * size_t(rowBytes);
        unsigned carry = 0;
        for (int i = 0; i < outBytes; ++i) {
            const unsigned in = i < rowBytes ? row[i] : 0u;
            put8(g.bits, in | (in >> 1) | carry);
            carry = (in & 1u) << 7;
        }
    }
}

struct Property {
    const char *name;
    std::string text; // a string property when `isText`
    long number = 0;
    bool isText = false;
};

std::string propertiesTable(const std::vector<Property> &props)
{
    std::string strings;
    std::string out;
    put32(out, pcfLsbFirst);
    put32(out, std::uint32_t(props.size()));
    for (const Property &p : props) {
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
    padTo4(out);
    put32(out, std::uint32_t(strings.size()));
    out += strings;
    return out;
}

std::string acceleratorsTable(int ascent, int descent, const std::vector<Metrics> &metrics)
{
    Metrics lo = metrics.front(), hi = metrics.front();
    int overlap = 0;
    for (const Metrics &m : metrics) {
        lo = {std::min(lo.left, m.left), std::min(lo.right, m.right),
              std::min(lo.advance, m.advance), std::min(lo.ascent, m.ascent),
              std::min(lo.descent, m.descent)};
        hi = {std::max(hi.left, m.left), std::max(hi.right, m.right),
              std::max(hi.advance, m.advance), std::max(hi.ascent, m.ascent),
              std::max(hi.descent, m.descent)};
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

std::string metricsTable(const std::vector<Metrics> &metrics)
{
    std::string out;
    put32(out, pcfLsbFirst);
    put32(out, std::uint32_t(metrics.size()));
    for (const Metrics &m : metrics)
        putMetrics(out, m);
    return out;
}

std::string bitmapsTable(const std::vector<Metrics> &metrics,
                         const std::vector<std::uint32_t> &offsets, const std::string &bits)
{
    std::string out;
    put32(out, pcfBitmapFormat);
    put32(out, std::uint32_t(metrics.size()));
    for (std::uint32_t offset : offsets)
        put32(out, offset);
    // The size the bitmaps would take with rows padded to 1, 2, 4 and 8 bytes.
    for (int pad : {1, 2, 4, 8}) {
        std::uint32_t size = 0;
        for (const Metrics &m : metrics)
            size += std::uint32_t((m.right - m.left + 8 * pad - 1) / (8 * pad) * pad
                                  * (m.ascent + m.descent));
        put32(out, size);
    }
    out += bits;
    return out;
}

// Code points split into a row (high byte) and a column (low byte), one glyph number for every
// cell of the rectangle they span.
std::string encodingsTable(const std::vector<std::pair<std::uint16_t, std::uint16_t>> &codeToGlyph,
                           std::uint16_t defaultChar)
{
    unsigned firstRow = 0xFF, lastRow = 0, firstCol = 0xFF, lastCol = 0;
    for (const auto &[code, glyph] : codeToGlyph) {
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
    for (const auto &[code, glyph] : codeToGlyph) {
        const size_t cell = size_t((code >> 8) - firstRow) * cols + (code & 0xFF) - firstCol;
        const size_t at = start + 2 * cell;
        out[at] = char(glyph & 0xFF);
        out[at + 1] = char(glyph >> 8);
    }
    return out;
}

// Each table starts with its format, which the table of contents repeats.
QByteArray pcfFile(const std::vector<std::pair<std::uint32_t, std::string>> &tables)
{
    std::string head;
    put8(head, 1);
    head += "fcp";
    put32(head, std::uint32_t(tables.size()));
    std::uint32_t offset = std::uint32_t(8 + 16 * tables.size());
    for (const auto &[type, table] : tables) {
        std::uint32_t format = 0;
        for (int i = 3; i >= 0; --i)
            format = format << 8 | std::uint8_t(table[size_t(i)]);
        const std::uint32_t size = std::uint32_t((table.size() + 3) & ~size_t(3));
        put32(head, type);
        put32(head, format);
        put32(head, size);
        put32(head, offset);
        offset += size;
    }
    // One allocation of the final size: the fonts are large enough for each copy to cost.
    QByteArray out;
    out.reserve(offset);
    out.append(head.data(), qsizetype(head.size()));
    for (const auto &[type, table] : tables) {
        out.append(table.data(), qsizetype(table.size()));
        out.append(qsizetype((4 - table.size() % 4) % 4), '\0');
    }
    return out;
}

bool isPrivateUse(FT_ULong code)
{
    return code >= 0xE000 && code <= 0xF8FF;
}

using CodeMap = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// What both weights of a strike have in common.
struct Strike {
    int emHeight = 0;
    int ascent = 0;
    int descent = 0;
    std::string family;
    std::string foundry;
    CodeMap codeToGlyph;
    std::uint16_t defaultChar = 0;
};

// Windows sizes raster fonts by em height: the cell less its internal leading, which is the room
// above the plain capitals that accents take. The strike records only the full cell.
int emHeight(int ascent, int descent, int capitalHeight)
{
    const int leading = capitalHeight > 0 ? std::max(0, ascent - capitalHeight) : 0;
    return ascent + descent - leading;
}

QByteArray pcfFace(const Strike &strike, const Glyphs &glyphs, bool bold)
{
    long advances = 0;
    for (const Metrics &m : glyphs.metrics)
        advances += m.advance;
    std::vector<Property> props = {
        {"FAMILY_NAME", strike.family, 0, true},
        {"WEIGHT_NAME", bold ? "Bold" : "Regular", 0, true},
        {"SLANT", "R", 0, true},
        {"SETWIDTH_NAME", "Normal", 0, true},
        {"ADD_STYLE_NAME", "", 0, true},
        {"PIXEL_SIZE", {}, strike.emHeight},
        {"POINT_SIZE", {}, std::lround(strike.emHeight * 720.0 / dpi)},
        {"RESOLUTION_X", {}, dpi},
        {"RESOLUTION_Y", {}, dpi},
        {"SPACING", "P", 0, true},
        {"AVERAGE_WIDTH", {}, std::lround(advances * 10.0 / double(glyphs.metrics.size()))},
        {"CHARSET_REGISTRY", "ISO10646", 0, true},
        {"CHARSET_ENCODING", "1", 0, true},
        {"FONT_ASCENT", {}, strike.ascent},
        {"FONT_DESCENT", {}, strike.descent},
    };
    if (!strike.foundry.empty())
        props.push_back({"FOUNDRY", strike.foundry, 0, true});
    return pcfFile({
        {pcfProperties, propertiesTable(props)},
        {pcfAccelerators, acceleratorsTable(strike.ascent, strike.descent, glyphs.metrics)},
        {pcfMetrics, metricsTable(glyphs.metrics)},
        {pcfBitmaps, bitmapsTable(glyphs.metrics, glyphs.offsets, glyphs.bits)},
        {pcfEncodings, encodingsTable(strike.codeToGlyph, strike.defaultChar)},
    });
}

// The regular and bold PCF fonts for the strike the face has selected; false if no glyph could be
// made. Each glyph is read once for both weights.
bool strikeFaces(FT_Face face, const std::string &foundry, QByteArray &regular, QByteArray &bold)
{
    const FT_Size_Metrics &size = face->size->metrics;
    Strike strike;
    strike.ascent = pixels(size.ascender);
    strike.descent = pixels(-size.descender);
    strike.family = face->family_name;
    strike.foundry = foundry;

    // Several code points may share a glyph; it is converted once.
    std::vector<int> glyphOf(size_t(face->num_glyphs), -1);
    Glyphs plain, overstruck;
    plain.bits.reserve(16 * 1024);
    overstruck.bits.reserve(32 * 1024);
    std::vector<unsigned char> rows;
    int capitalHeight = 0;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index)) {
        // PCF encodes two bytes; raster fonts never went past them. No code page maps to the
        // private use area, and the few glyphs there would make the code table seven times larger.
        if (code > 0xFFFF || isPrivateUse(code) || index >= glyphOf.size())
            continue;
        if (glyphOf[index] < 0) {
            int rowBytes = 0;
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0
                || !monoRows(face->glyph, rows, rowBytes))
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const int height = int(slot->bitmap.rows);
            const Metrics m{std::int16_t(slot->bitmap_left),
                            std::int16_t(slot->bitmap_left + int(slot->bitmap.width)),
                            std::int16_t(pixels(slot->advance.x)),
                            std::int16_t(slot->bitmap_top),
                            std::int16_t(height - slot->bitmap_top)};
            glyphOf[index] = int(plain.metrics.size());
            addGlyph(plain, m, rows);
            addOverstruckGlyph(overstruck, m, rows, rowBytes);
        }
        const Metrics &m = plain.metrics[size_t(glyphOf[index])];
        if (code >= 'A' && code <= 'Z')
            capitalHeight = std::max<int>(capitalHeight, m.ascent);
        strike.codeToGlyph.emplace_back(std::uint16_t(code), std::uint16_t(glyphOf[index]));
    }
    if (plain.metrics.empty())
        return false;

    strike.emHeight = emHeight(strike.ascent, strike.descent, capitalHeight);
    // FreeType draws the default character for missing ones: a blank, if there is one.
    const bool hasSpace = std::any_of(strike.codeToGlyph.begin(), strike.codeToGlyph.end(),
                                      [](const auto &c) { return c.first == ' '; });
    strike.defaultChar = hasSpace ? ' ' : strike.codeToGlyph.front().first;
    regular = pcfFace(strike, plain, false);
    bold = pcfFace(strike, overstruck, true);
    return true;
}

} // namespace

RasterFaces rasterFaces(const QString &fontFile)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        return {};
    const Library library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), QFile::encodeName(fontFile).constData(), 0, &rawFace) != 0)
        return {};
    const Face face(rawFace);
    if (FT_IS_SCALABLE(face.get()) || face->num_fixed_sizes == 0 || !face->family_name
        || FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0)
        return {};

    const std::string foundry = foundryOf(face.get());
    RasterFaces faces;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        QByteArray regular, bold;
        if (FT_Select_Size(face.get(), i) == 0
            && strikeFaces(face.get(), foundry, regular, bold)) {
            faces.regular.append(std::move(regular));
            faces.bold.append(std::move(bold));
        }
    }
    return faces;
}

int addRasterFont(const QString &fontFile)
{
    const RasterFaces faces = rasterFaces(fontFile);
    int added = 0;
    for (const QList<QByteArray> *weight : {&faces.regular, &faces.bold})
        for (const QByteArray &pcf : *weight)
            if (QFontDatabase::addApplicationFontFromData(pcf) >= 0)
                ++added;
    return added;
}

} // namespace platform
