#include "render/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>

namespace kelvorin::render {

namespace {

// Sets up a writer for out, writes the header the layout describes, runs
// body(png) for the image data and the end of the file. libpng reports
// errors by longjmp back here, so body must own nothing with a destructor.
template <typename Body>
bool write_png(std::FILE* out, const PngLayout& layout, Body body) {
    if (layout.width <= 0 || layout.height <= 0) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 layout.bit_depth, layout.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.palette != nullptr) png_set_PLTE(png, info, layout.palette, layout.palette_size);
    if (layout.unfiltered_rows) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    body(png);
    png_destroy_write_struct(&png, &info);
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

bool write_png_rows(std::FILE* out, const PngLayout& layout, const PngRowSource& row_at) {
    return write_png(out, layout, [&](png_structp png) {
        for (int y = 0; y < layout.height; ++y) png_write_row(png, const_cast<png_bytep>(row_at(y)));
        png_write_end(png, nullptr);
    });
}

bool write_png_deflated(std::FILE* out, const PngLayout& layout, const std::uint8_t* zlib_stream,
                        std::size_t size) {
    return write_png(out, layout, [&](png_structp png) {
        // IDAT chunks of at most 1 MiB, then the end chunk.
        constexpr std::size_t kChunk = std::size_t{1} << 20;
        for (std::size_t at = 0; at < size; at += kChunk)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), zlib_stream + at,
                            std::min(kChunk, size - at));
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    });
}

}  // namespace kelvorin::render
