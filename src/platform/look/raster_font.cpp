// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster_font.h"

#include "strike_faces.h"

#include <QFile>
#include <QFontDatabase>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

namespace {

// Turns a bitmap-only font file into PCF faces that Qt can register. readStrikes opens the file
// with FreeType and selects its strikes in turn; readStrike copies each one's glyphs and codes
// out, since the face has a single glyph slot that every load overwrites. facesOf then has
// strikeFaces make a regular and a bold face per strike and factor, and addRasterFaces hands them
// to Qt. FreeType's handles live only within readStrikes.
struct LibraryDone {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceDone {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

// Rounds 64ths of a pixel to the nearest whole one, a half going up: 90 gives 122 >> 6 = 1, 96
// gives 128 >> 6 = 2.
int pixels(FT_Pos v26_6)
{
    return int((v26_6 + 32) >> 6);
}

// What fontconfig calls the regular face's foundry, so that both weights sit under one foundry.
std::string foundryOf(FT_Face face)
{
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType sets version 0xFFFF when the font has no usable OS/2 table. The vendor ID fills
    // four bytes with no terminator, so the search for a zero stops there.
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

// The glyph in the slot as rows of bytes, leftmost pixel in the top bit; false when the slot
// holds no bitmap to work on.
bool monoRows(FT_GlyphSlot slot, std::vector<unsigned char> &rows)
{
    const FT_Bitmap &b = slot->bitmap;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP
        || (b.pixel_mode != FT_PIXEL_MODE_MONO && b.pixel_mode != FT_PIXEL_MODE_GRAY))
        return false;
    const int width = int(b.width);
    const int height = int(b.rows);
    const int rowBytes = (width + 7) / 8;
    rows.assign(size_t(rowBytes) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        // With a negative pitch the rows lie bottom-up in the buffer, so the top row is taken from
        // its end.
        const unsigned char *row =
            b.pitch >= 0 ? b.buffer + y * b.pitch : b.buffer + (height - 1 - y) * -b.pitch;
        unsigned char *out = rows.data() + size_t(y) * size_t(rowBytes);
        if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
            std::copy(row, row + rowBytes, out);
            // Clears the padding right of the glyph: a width of 10 takes two bytes, and the second
            // keeps only its top 10 & 7 = 2 bits.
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

// The strike the face has selected, each glyph read once however many characters share it.
RasterStrike readStrike(FT_Face face, const std::string &foundry)
{
    const FT_Size_Metrics &size = face->size->metrics;
    RasterStrike strike;
    strike.ascent = pixels(size.ascender);
    strike.descent = pixels(-size.descender);
    strike.family = face->family_name;
    strike.foundry = foundry;
    strike.glyphs.bits.reserve(16 * 1024);

    // Place of each of the file's glyphs in the strike, -1 until it is read. A glyph that fails to
    // load stays -1, and its characters get no code.
    std::vector<int> glyphOf(size_t(face->num_glyphs), -1);
    std::vector<unsigned char> rows;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index)) {
        if (!carriesCharacter(std::uint32_t(code)) || index >= glyphOf.size())
            continue;
        if (glyphOf[index] < 0) {
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || !monoRows(face->glyph, rows))
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const int height = int(slot->bitmap.rows);
            // The width is right - left and the height ascent + descent, which is the layout
            // monoRows packed: 10 rows with the top at 8 give a descent of 2. A glyph wholly above
            // the baseline has a negative descent.
            const PcfMetrics m{std::int16_t(slot->bitmap_left),
                               std::int16_t(slot->bitmap_left + int(slot->bitmap.width)),
                               std::int16_t(pixels(slot->advance.x)),
                               std::int16_t(slot->bitmap_top),
                               std::int16_t(height - slot->bitmap_top)};
            glyphOf[index] = int(strike.glyphs.metrics.size());
            strike.glyphs.add(m, rows.data(), rows.size());
        }
        strike.codes.push_back({std::uint16_t(code), std::uint16_t(glyphOf[index])});
    }
    return strike;
}

// The length is passed because PCF data contains zero bytes.
QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

std::vector<RasterStrike> readStrikes(const QString &fontFile)
{
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        return {};
    const Library library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), QFile::encodeName(fontFile).constData(), 0, &rawFace) != 0)
        return {};
    // Declared after the library so that it is released first; a face must not outlive its
    // library.
    const Face face(rawFace);
    if (FT_IS_SCALABLE(face.get()) || face->num_fixed_sizes == 0 || !face->family_name
        || FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0)
        return {};

    const std::string foundry = foundryOf(face.get());
    std::vector<RasterStrike> strikes;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        // Strikes that cannot be selected or yield no codes are left out, as a PCF font needs at
        // least one code.
        if (FT_Select_Size(face.get(), i) != 0)
            continue;
        RasterStrike strike = readStrike(face.get(), foundry);
        if (!strike.codes.empty())
            strikes.push_back(std::move(strike));
    }
    return strikes;
}

RasterFaces facesOf(const std::vector<RasterStrike> &strikes, int firstFactor, int lastFactor)
{
    RasterFaces faces;
    // Ranges can be joined: factors 1 to 2 followed by 3 to 3 equal 1 to 3. With three strikes,
    // the second at factor 2 is at index 3 + 1 = 4 in both lists.
    for (int factor = std::max(1, firstFactor); factor <= lastFactor; ++factor) {
        for (const RasterStrike &strike : strikes) {
            const StrikeFaces made = strikeFaces(strike, factor);
            faces.regular.append(bytes(made.regular));
            faces.bold.append(bytes(made.bold));
        }
    }
    return faces;
}

RasterFaces rasterFaces(const QString &fontFile, int maxFactor)
{
    return facesOf(readStrikes(fontFile), 1, std::max(1, maxFactor));
}

int addRasterFaces(const RasterFaces &faces)
{
    int added = 0;
    // A face Qt refuses gets a negative id and is not counted; the rest are still tried.
    for (const QList<QByteArray> *weight : {&faces.regular, &faces.bold})
        for (const QByteArray &pcf : *weight)
            if (QFontDatabase::addApplicationFontFromData(pcf) >= 0)
                ++added;
    return added;
}

} // namespace platform
