// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PCF, the X11 binary bitmap font format, written from glyphs held in memory. FreeType reads it far
// faster than BDF text. Plain C++: where the glyphs come from is the caller's business.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One glyph's metrics in pixels: its ink runs from `left` to `right` of the origin, `ascent` rows
// above the baseline and `descent` below; the pen then moves on by `advance`.
struct PcfMetrics {
    std::int16_t left = 0, right = 0, advance = 0, ascent = 0, descent = 0;
};

// A font's glyphs in glyph-number order. Each bitmap is ascent + descent rows of
// (right - left + 7) / 8 bytes, leftmost pixel in the top bit.
struct PcfGlyphs {
    std::vector<PcfMetrics> metrics;
    std::vector<std::uint32_t> offsets; // where each glyph's bitmap starts in `bits`
    std::string bits;

    void add(const PcfMetrics &m, const unsigned char *bitmap, std::size_t size);
};

// A string property when `isText`, a number otherwise.
struct PcfProperty {
    std::string name;
    std::string text;
    long number = 0;
    bool isText = false;
};

struct PcfCode {
    std::uint16_t code;  // two bytes: the row is the high one, the column the low one
    std::uint16_t glyph; // a glyph number
};

// The font needs at least one glyph and one code.
struct PcfFont {
    std::vector<PcfProperty> properties;
    int ascent = 0;
    int descent = 0;
    PcfGlyphs glyphs;
    std::vector<PcfCode> codes;
    std::uint16_t defaultChar = 0; // drawn for a code the font lacks
};

// The file's bytes: properties, accelerators, metrics, bitmaps and encodings, integers least
// significant byte first.
std::string writePcf(const PcfFont &font);

} // namespace platform
