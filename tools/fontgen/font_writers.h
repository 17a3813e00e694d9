// Writers for the two bundled font files: PCL bitmap soft fonts for the
// printer (one font per cell height) and a BDF 2.1 collection for the screen.
#pragma once

#include <string>
#include <vector>

#include "glyph_raster.h"

namespace fontgen {

// One printer font: its cell height in dots (the height the program chooses
// by) and the glyphs rendered for it.
struct PrinterFont {
    int cell_height = 0;
    SizedFace face;
};

// PCL download stream: per font ESC *c#D, ESC )s64W with a format-0
// descriptor (pitch and height in quarter dots), then per character
// ESC *c#E and ESC (s#W with a format-4 class-1 descriptor and its rows.
std::string pcl_soft_fonts(const std::vector<PrinterFont>& fonts);

// One screen font.
struct ScreenFont {
    int pixel_size = 0;     // em size in pixels
    int average_tenths = 0; // AVERAGE_WIDTH: the mean advance of running text, in tenths of a pixel
    SizedFace face;
};

// The mean advance in pixels of the characters of text (codes of the face).
double mean_advance(const SizedFace& face, const char* text);

// BDF 2.1 fonts, one STARTFONT..ENDFONT each, concatenated.
std::string bdf_collection(const std::vector<ScreenFont>& fonts, const std::string& family,
                           const std::string& copyright);

}  // namespace fontgen
