// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PCF bytes read back through FreeType, the reader Qt itself uses: properties, font metrics, and
// glyphs with their bitmaps drawn as rows of '#' and '.'. And such rows packed as PCF keeps them.

#include <QString>
#include <QStringList>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <optional>
#include <string>

// Rows of '#' (ink) and '.', packed into bytes row by row, leftmost pixel in the top bit.
inline std::string packedRows(const QStringList &rows)
{
    std::string bits;
    for (const QString &row : rows) {
        std::string bytes(size_t((row.size() + 7) / 8), '\0');
        for (int x = 0; x < row.size(); ++x)
            if (row[x] == u'#')
                bytes[size_t(x / 8)] = char(bytes[size_t(x / 8)] | (0x80 >> (x % 8)));
        bits += bytes;
    }
    return bits;
}

class PcfReader {
public:
    struct Glyph {
        int left = 0, top = 0, advance = 0;
        QStringList rows;
    };

    explicit PcfReader(const std::string &bytes) : bytes_(bytes)
    {
        if (FT_Init_FreeType(&library_) != 0)
            return;
        if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte *>(bytes_.data()),
                               FT_Long(bytes_.size()), 0, &face_)
            != 0) {
            face_ = nullptr;
            return;
        }
        if (face_->num_fixed_sizes != 1 || FT_Select_Size(face_, 0) != 0) {
            FT_Done_Face(face_);
            face_ = nullptr;
        }
    }
    ~PcfReader()
    {
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    PcfReader(const PcfReader &) = delete;
    PcfReader &operator=(const PcfReader &) = delete;

    bool isValid() const { return face_ != nullptr; }
    FT_Face face() const { return face_; }

    std::optional<QString> text(const char *property) const
    {
        BDF_PropertyRec prop;
        if (FT_Get_BDF_Property(face_, property, &prop) != 0 || prop.type != BDF_PROPERTY_TYPE_ATOM)
            return std::nullopt;
        return QString::fromLatin1(prop.u.atom ? prop.u.atom : "");
    }

    std::optional<long> number(const char *property) const
    {
        BDF_PropertyRec prop;
        if (FT_Get_BDF_Property(face_, property, &prop) != 0)
            return std::nullopt;
        if (prop.type == BDF_PROPERTY_TYPE_INTEGER)
            return long(prop.u.integer);
        if (prop.type == BDF_PROPERTY_TYPE_CARDINAL)
            return long(prop.u.cardinal);
        return std::nullopt;
    }

    // The glyph FreeType draws for a character; for one the font lacks, its default character's.
    std::optional<Glyph> glyph(char32_t code) const
    {
        return glyphAt(FT_Get_Char_Index(face_, code));
    }

    std::optional<Glyph> glyphAt(FT_UInt index) const
    {
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0)
            return std::nullopt;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap &b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_MONO && b.rows > 0)
            return std::nullopt;
        Glyph g{slot->bitmap_left, slot->bitmap_top, int(slot->advance.x >> 6), {}};
        for (unsigned y = 0; y < b.rows; ++y) {
            QString row;
            for (unsigned x = 0; x < b.width; ++x)
                row += b.buffer[int(y) * b.pitch + int(x >> 3)] & (0x80 >> (x & 7)) ? u'#' : u'.';
            g.rows << row;
        }
        return g;
    }

private:
    std::string bytes_; // FreeType reads from it for the face's lifetime
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};
