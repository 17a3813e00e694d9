#include "render/picture_files.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "render/picture_deflate.h"

namespace kelvorin::render {

namespace {

// Writes height rows given by row_at(y) as a PNG; configure(png, info) sets
// the header and transforms. Fast settings: a plot picture is mostly flat
// colour, which the quickest compression already packs well.
template <typename Configure, typename RowAt>
bool write_png_rows(std::FILE* out, int height, Configure configure, RowAt row_at) {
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
    configure(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row_at(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(out) == 0 && !std::ferror(out);
}

// The smooth picture as an 8-bit RGB PNG. libpng writes the signature, the
// header and the chunks; the image data comes from PictureDeflater, which
// reads Cairo's pixels a row at a time. Measured at 1920 x 1440 (four
// curves, grid, title): about 14 ms of CPU through libpng's rows and zlib,
// even at level 1 with run-length matching (converting rows, sliding the
// window, the checksum over every byte and a Huffman tree every 2048
// symbols), and about 2 ms this way, with the file smaller (77 KB against
// 106 KB).
bool write_image_png(cairo_surface_t* surface, std::FILE* out) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    PictureDeflater deflater;
    const PictureDeflater::Stream data = deflater.deflate_cairo(
        cairo_image_surface_get_data(surface), width, height, cairo_image_surface_get_stride(surface),
        RowFilterByte::png);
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // IDAT chunks of at most 1 MiB, then the end chunk.
    constexpr size_t kChunk = size_t{1} << 20;
    for (size_t at = 0; at < data.size; at += kChunk)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data.data + at, std::min(kChunk, data.size - at));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return std::fflush(out) == 0 && !std::ferror(out);
}

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

bool draw_on(cairo_surface_t* surface, SmoothRenderer& renderer, const plot::PlotPicture& picture, int width,
             int height, bool fresh_picture_surface) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_t* cr = cairo_create(surface);
    renderer.draw(cr, picture, width, height, fresh_picture_surface);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn;
}

}  // namespace

bool write_smooth_picture(SmoothRenderer& renderer, const plot::PlotPicture& picture, plot::PictureFormat format,
                          int width, int height, std::FILE* out) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return false;
    cairo_surface_t* surface = nullptr;
    switch (format) {
        case plot::PictureFormat::png:
            surface = create_picture_surface(width, height);
            if (surface == nullptr) return false;
            break;
        case plot::PictureFormat::svg:
            surface = cairo_svg_surface_create_for_stream(write_to_stream, out, width, height);
            cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
            break;
        case plot::PictureFormat::pdf:
            surface = cairo_pdf_surface_create_for_stream(write_to_stream, out, width, height);
            cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Kelvorin");
            break;
    }
    bool written = draw_on(surface, renderer, picture, width, height, format == plot::PictureFormat::png);
    if (format == plot::PictureFormat::png) {
        cairo_surface_flush(surface);
        written = written && write_image_png(surface, out);
    } else {
        cairo_surface_finish(surface);
        written = written && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && std::fflush(out) == 0 &&
                  !std::ferror(out);
    }
    cairo_surface_destroy(surface);
    return written;
}

bool write_palette_png(std::FILE* out, int width, int height, const std::uint8_t* indices,
                       const plot::Rgb* palette) {
    if (width <= 0 || height <= 0) return false;
    auto configure = [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_color colours[16];
        for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
        png_set_PLTE(png, info, colours, 16);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_write_info(png, info);
    };
    // Two pixels a byte, the left one in the high nibble.
    std::vector<png_byte> row(static_cast<size_t>((width + 1) / 2));
    return write_png_rows(out, height, configure, [&](int y) {
        const std::uint8_t* source = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; x += 2) {
            const int right = x + 1 < width ? (source[x + 1] & 15) : 0;
            row[static_cast<size_t>(x / 2)] = static_cast<png_byte>(((source[x] & 15) << 4) | right);
        }
        return row.data();
    });
}

}  // namespace kelvorin::render
