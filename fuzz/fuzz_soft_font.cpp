// Fuzzes the PCL soft-font reader: the input is a soft-font file. Each font
// it reads has its glyphs built; fonts are chosen for several text sizes on
// a small page and text of every character code is drawn at and past the
// page edges.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/messages.h"
#include "edge_text.h"
#include "printer/raster_canvas.h"
#include "printer/soft_font.h"

namespace {

constexpr double kSizes[] = {0.5, 2.0, 3.5, 6.0, 40.0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelvorin::MessageLog messages;
    kelvorin::SoftFontSet fonts;
    if (!fonts.load_font_data(std::string_view(reinterpret_cast<const char*>(data), size), messages)) return 0;
    for (std::size_t i = 0; i < fonts.fonts().size(); ++i) (void)fonts.font(i);

    kelvorin::RasterCanvas canvas;
    if (!canvas.begin_page(420, 300, 1)) return 0;
    canvas.set_window(0, 140, 0, 100);
    // Every font is in memory already: the file is never opened.
    const kelvorin::FontFileOpener no_file = [](const std::string&) -> std::FILE* { return nullptr; };
    const std::string sample = kelvorin::fuzz::every_character();
    for (const double text_size : kSizes) {
        if (fonts.select_text_size(text_size, canvas, no_file, messages) <= 0.0) continue;
        (void)fonts.text_width(sample, canvas, false);
        for (const auto& [x, y] : kelvorin::fuzz::kEdgePlaces) {
            canvas.move_to(x, y);
            fonts.draw_text(sample, canvas, false);
        }
    }
    return 0;
}
