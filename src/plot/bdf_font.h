// Screen fonts read from a BDF collection (KELVORIN.FON): one or more
// standard BDF 2.1 fonts one after the other in one file. Of each font the
// reader keeps the typeface (FAMILY_NAME), PIXEL_SIZE, AVERAGE_WIDTH (tenths
// of a pixel), FONT_ASCENT, FONT_DESCENT and the glyphs of codes 0..255
// (ENCODING, DWIDTH, BBX, BITMAP). A font whose header or glyphs are damaged
// is left out; reading never goes past the text and sizes are bounded. The
// glyphs of a font may be read only when it is first used.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvorin::plot {

struct BdfGlyph {
    int advance = 0;                 // DWIDTH x
    int width = 0, height = 0;       // BBX
    int x_offset = 0, y_offset = 0;  // BBX: left edge and bottom row relative to the origin
    std::vector<std::uint8_t> rows;  // height rows of (width + 7) / 8 bytes, top row first
    int bytes_per_row() const { return (width + 7) / 8; }
    bool dot(int col, int row) const {
        return (rows[static_cast<size_t>(row * bytes_per_row() + col / 8)] & (0x80 >> (col % 8))) != 0;
    }
};

struct BdfFont {
    std::string family;
    int pixel_size = 0;
    int average_width = 0;  // tenths of a pixel
    int ascent = 0;
    int descent = 0;
    // Indexed by code once any glyph is loaded, empty before.
    std::vector<std::optional<BdfGlyph>> glyphs;
    int glyph_count = 0;
    const BdfGlyph* glyph(unsigned char code) const {
        return code < glyphs.size() && glyphs[code] ? &*glyphs[code] : nullptr;
    }
    // Until the glyphs are loaded: their text, STARTCHAR to ENDFONT (a view
    // into text that the owner keeps).
    std::string_view glyph_text;
};

// Every sound font of the text, in file order, glyphs included.
std::vector<BdfFont> read_bdf_collection(std::string_view text);

// The headers of the fonts, with their glyphs left for load_bdf_glyphs; the
// text must outlive the fonts until then.
std::vector<BdfFont> scan_bdf_collection(std::string_view text);

// Reads the glyphs that scan_bdf_collection left; false (and no glyphs) when
// they are damaged or there are none.
bool load_bdf_glyphs(BdfFont& font);

}  // namespace kelvorin::plot
