// Plot pictures as file bytes on a stdio stream: the smooth picture as PNG
// (through libpng, quickly compressed), SVG (lines as paths; Cairo writes
// the letters as glyph outlines) or PDF (lines as paths, text as text with
// the font embedded), and the 640 x 480 screen as a 4-bit palette PNG. For
// SVG the size is in pixels, for PDF in points. Every writer returns false
// when anything could not be written; the caller owns the stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "plot/graphics_screen.h"
#include "plot/picture_output.h"
#include "render/smooth_renderer.h"

namespace kelvorin::render {

// The bands of rows a smooth PNG of width x height is drawn in, top to
// bottom, each on a surface of about a large page: [first, end) of each,
// every band after the first starting on the last row of the band before
// (drawn again for the deflater to compare the band's first row with).
struct RowBand {
    int first, end;
};
std::vector<RowBand> png_row_bands(int width, int height);

bool write_smooth_picture(SmoothRenderer& renderer, const plot::PlotPicture& picture, plot::PictureFormat format,
                          int width, int height, std::FILE* out);

// indices: width x height palette indexes 0..15, rows top to bottom.
bool write_palette_png(std::FILE* out, int width, int height, const std::uint8_t* indices,
                       const plot::Rgb* palette);

}  // namespace kelvorin::render
