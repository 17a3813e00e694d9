// PNG files through libpng: the one place that sets up libpng's writer, its
// error handling and the stream checks. Each writer writes a complete PNG to
// out and returns false when libpng or the stream reports an error; the
// caller decides what becomes of a partial file.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace kelvorin::render {

struct PngLayout {
    int width = 0;
    int height = 0;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB;
    // A palette picture's colours, or none.
    const png_color* palette = nullptr;
    int palette_size = 0;
    // Only filter type 0 on every row, which suits palette indices.
    bool unfiltered_rows = false;
};

// Row y of the picture in the layout's packing; the pointer stays valid
// until the next call.
using PngRowSource = std::function<const std::uint8_t*(int y)>;

// Rows compressed by libpng at zlib's quickest level: a plot picture is
// mostly flat colour, which that level already packs well.
bool write_png_rows(std::FILE* out, const PngLayout& layout, const PngRowSource& row_at);

// Image data already deflated: a zlib stream of the filtered rows, written
// as the file's IDAT chunks.
bool write_png_deflated(std::FILE* out, const PngLayout& layout, const std::uint8_t* zlib_stream,
                        std::size_t size);

}  // namespace kelvorin::render
