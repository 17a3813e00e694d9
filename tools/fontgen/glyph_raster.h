// Renders characters of a TrueType face with FreeType as one-bit bitmaps,
// hinted for monochrome output, at a chosen pixel size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontgen {

struct MonoGlyph {
    int code = 0;
    int width = 0;        // dots
    int height = 0;       // rows
    int left = 0;         // pen to the left column
    int top = 0;          // baseline up to the top row
    int advance_64 = 0;   // horizontal advance in 1/64 dot
    // height rows of (width + 7) / 8 bytes, most significant bit leftmost.
    std::vector<std::uint8_t> rows;
};

struct SizedFace {
    int ascent = 0;   // dots above the baseline
    int descent = 0;  // dots below it
    std::vector<MonoGlyph> glyphs;  // one per requested code, in order
};

class GlyphRasterizer {
public:
    // Opens the face; ok() tells whether that worked.
    explicit GlyphRasterizer(const std::string& font_path);
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    bool ok() const { return face_ != nullptr; }
    // Ascender minus descender of the face, over its em size.
    double line_height_per_em() const;
    // Renders codes first..last with an em of em_64 / 64 dots; a width_64
    // other than 0 stretches the glyphs to an em that wide.
    bool render(int em_64, int first, int last, SizedFace& out, int width_64 = 0);

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
};

}  // namespace fontgen
