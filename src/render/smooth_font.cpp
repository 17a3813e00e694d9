#include "render/smooth_font.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace kelvorin::render {

struct SmoothFont::Loaded {
    cairo_font_face_t* face = nullptr;
    // The FreeType face Cairo draws from, which lives as long as face.
    FT_Face ft_face = nullptr;
    ~Loaded() { cairo_font_face_destroy(face); }
};

SmoothFont::SmoothFont(FontFinder find_font) : find_font_(std::move(find_font)) {}

SmoothFont::~SmoothFont() = default;

const SmoothFont::Loaded* SmoothFont::load() {
    if (tried_) return loaded_.get();
    tried_ = true;
    const std::optional<std::string> path = find_font_ ? find_font_() : std::nullopt;
    if (!path) {
        failure_ = msg::kUnableToOpenFontFile(kSmoothFontFile);
        return nullptr;
    }
    // The FreeType face must outlive Cairo's face, which Cairo may keep in
    // its caches: both go with the last reference, through the user data.
    struct FreeTypeFace {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        ~FreeTypeFace() {
            if (face != nullptr) FT_Done_Face(face);
            if (library != nullptr) FT_Done_FreeType(library);
        }
    };
    auto freetype = std::make_unique<FreeTypeFace>();
    if (FT_Init_FreeType(&freetype->library) != 0 ||
        FT_New_Face(freetype->library, path->c_str(), 0, &freetype->face) != 0 || freetype->face->units_per_EM == 0) {
        failure_ = msg::kUnableToReadFontFile(path->c_str());
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(freetype->face, 0);
    static const cairo_user_data_key_t kFreeTypeKey{};
    const cairo_status_t status = cairo_font_face_set_user_data(
        face, &kFreeTypeKey, freetype.get(), [](void* data) { delete static_cast<FreeTypeFace*>(data); });
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        failure_ = msg::kUnableToReadFontFile(path->c_str());
        return nullptr;
    }
    loaded_ = std::make_unique<Loaded>();
    loaded_->face = face;
    loaded_->ft_face = freetype.release()->face;
    return loaded_.get();
}

cairo_font_face_t* SmoothFont::face() {
    const Loaded* font = load();
    return font ? font->face : nullptr;
}

// Read from the font's metrics table, without loading (and hinting) each
// glyph's outline as Cairo's text extents would at every size.
double SmoothFont::advance(std::string_view text) {
    const Loaded* font = load();
    if (font == nullptr) return 0;
    FT_Pos total = 0;
    for (unsigned char c : text) {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(font->ft_face, FT_Get_Char_Index(font->ft_face, c), FT_LOAD_NO_SCALE, &advance) == 0)
            total += advance;
    }
    return static_cast<double>(total) / font->ft_face->units_per_EM;
}

double SmoothFont::ascent() {
    const Loaded* font = load();
    return font ? static_cast<double>(font->ft_face->ascender) / font->ft_face->units_per_EM : 0.0;
}

double SmoothFont::descent() {
    const Loaded* font = load();
    return font ? -static_cast<double>(font->ft_face->descender) / font->ft_face->units_per_EM : 0.0;
}

}  // namespace kelvorin::render
