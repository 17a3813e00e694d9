// FreeType rendering of monochrome glyphs.
#include "glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

namespace fontgen {
namespace {
// The class keeps its FreeType handles as void*, so these two casts turn them back into FreeType
// types wherever they are used.
FT_Library lib(void* p) { return static_cast<FT_Library>(p); }
FT_Face face(void* p) { return static_cast<FT_Face>(p); }
}  // namespace

GlyphRasterizer::GlyphRasterizer(const std::string& font_path) {
    FT_Library library = nullptr;
    // library_ is stored before the face is opened, so a face that fails to open still leaves the
    // library for the destructor to free, while face_ stays null and ok() reports false.
    if (FT_Init_FreeType(&library) != 0) return;
    library_ = library;
    FT_Face f = nullptr;
    if (FT_New_Face(library, font_path.c_str(), 0, &f) != 0) return;
    face_ = f;
}

GlyphRasterizer::~GlyphRasterizer() {
    if (face_ != nullptr) FT_Done_Face(face(face_));
    if (library_ != nullptr) FT_Done_FreeType(lib(library_));
}

double GlyphRasterizer::line_height_per_em() const {
    const FT_Face f = face(face_);
    // The descender is negative, so the difference is the whole line: an ascender of 800 and a
    // descender of -200 over 1000 units gives 1.0.
    return static_cast<double>(f->ascender - f->descender) / f->units_per_EM;
}

bool GlyphRasterizer::render(int em_64, int first, int last, SizedFace& out, int width_64) {
    const FT_Face f = face(face_);
    // At 72 dpi one point is one pixel, so the 26.6 values em_64 and width_64 are pixels times 64,
    // and a char_width of 0 means FreeType uses the height for both.
    if (FT_Set_Char_Size(f, width_64, em_64, 72, 72) != 0) return false;
    // Size metrics are 26.6 fixed point; shifting by 6 keeps whole dots, and the negative
    // descender is negated so descent counts down as a positive number.
    out.ascent = static_cast<int>(f->size->metrics.ascender >> 6);
    out.descent = static_cast<int>(-(f->size->metrics.descender >> 6));
    out.glyphs.clear();
    for (int code = first; code <= last; ++code) {
        if (FT_Load_Char(f, static_cast<FT_ULong>(code),
                         FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
            // One failing code aborts the whole render and leaves out holding only the glyphs
            // rendered so far.
            return false;
        }
        const FT_GlyphSlot slot = f->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        MonoGlyph g;
        g.code = code;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance_64 = static_cast<int>(slot->advance.x);
        // Only the packed bytes are copied because FreeType's pitch may pad each row; a width of
        // 10 dots gives 2 bytes per row.
        const int row_bytes = (g.width + 7) / 8;
        g.rows.assign(static_cast<std::size_t>(row_bytes) * g.height, 0);
        for (int r = 0; r < g.height; ++r) {
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
            std::memcpy(g.rows.data() + static_cast<std::size_t>(r) * row_bytes, src,
                        static_cast<std::size_t>(row_bytes));
        }
        // Empty bitmaps, such as the space's, keep their advance but carry no rows.
        if (g.width == 0 || g.height == 0) {
            g.width = g.height = 0;
            g.rows.clear();
        }
        out.glyphs.push_back(std::move(g));
    }
    return true;
}

}  // namespace fontgen
