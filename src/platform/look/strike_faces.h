// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two faces made of one bitmap strike, the way Windows treated raster fonts: sized by em
// height, the cell less its internal leading, so that the point size picks the strike Windows
// would pick; and made bold by overstriking, every glyph drawn twice one pixel apart. Plain C++.

#include "pcf_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One strike as the font file holds it.
struct RasterStrike {
    std::string family;
    std::string foundry; // may be empty
    int ascent = 0;
    int descent = 0;
    PcfGlyphs glyphs;           // as drawn, each glyph once
    std::vector<PcfCode> codes; // the characters and their glyphs, in code order
};

// Whether the faces carry a character. PCF encodes two bytes, and raster fonts never went past
// them; no code page maps to the private use area, and the few glyphs there would make the code
// table seven times larger.
bool carriesCharacter(std::uint32_t code);

// The cell less the room above the plain capitals that accents take; the full cell when the strike
// has no capitals to tell.
int emHeight(const RasterStrike &strike);

// PCF fonts of the strike's family and foundry, with its ascent, descent and characters and the
// em height as their pixel size: `regular` holds the glyphs unchanged, `bold` holds them
// overstruck. The strike needs at least one glyph and one character.
//
// For a screen of `factor` times 96 dpi, every pixel becomes a square of factor x factor pixels
// and every size grows by the factor, the pixel size and resolution included but not the point
// size; the bold face is overstruck first, so each face is the 96 dpi one enlarged.
struct StrikeFaces {
    std::string regular;
    std::string bold;
};
StrikeFaces strikeFaces(RasterStrike strike, int factor = 1);

} // namespace platform
