// Fuzzes the BDF font reader: the input is a font collection file. Its fonts
// are registered on a graphics screen, chosen by several requests, and text
// of every character code is drawn at and past the screen edges.
#include <cstdint>
#include <string>
#include <string_view>

#include "edge_text.h"
#include "plot/bdf_font.h"
#include "plot/graphics_screen.h"

namespace {

constexpr std::string_view kRequests[] = {
    "t'helv'h12w8b", "t'helv'h20w12b", "t'helv'h8b", "h200w1b", "b", "t'helv'", "t'x'h12",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Every font read at once, glyphs included.
    for (kelvorin::plot::BdfFont& font : kelvorin::plot::read_bdf_collection(text)) {
        for (int code = 0; code < 256; ++code) {
            if (const auto* glyph = font.glyph(static_cast<unsigned char>(code))) {
                for (int row = 0; row < glyph->height; ++row) {
                    for (int col = 0; col < glyph->width; ++col) (void)glyph->dot(col, row);
                }
            }
        }
    }

    // Headers first, glyphs when chosen, as the plot reads its fonts.
    kelvorin::plot::GraphicsScreen screen;
    screen.set_graphics_mode();
    screen.set_window(0, 0, 140, 100);
    if (screen.register_font_data(text) <= 0) return 0;
    const std::string sample = kelvorin::fuzz::every_character();
    for (const std::string_view request : kRequests) {
        if (screen.select_font(request) < 0) continue;
        (void)screen.text_width_pixels(sample);
        for (const auto& [x, y] : kelvorin::fuzz::kEdgePlaces) {
            screen.move_to(x, y);
            screen.out_text(sample);
        }
    }
    return 0;
}
