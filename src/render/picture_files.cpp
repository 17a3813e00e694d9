#include "render/picture_files.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <vector>

#include "render/picture_deflate.h"
#include "render/png_writer.h"

namespace kelvorin::render {

namespace {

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
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    return write_png_deflated(out, layout, data.data, data.size);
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
    png_color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bit_depth = 4;
    layout.color_type = PNG_COLOR_TYPE_PALETTE;
    layout.palette = colours;
    layout.palette_size = 16;
    layout.unfiltered_rows = true;
    // Two pixels a byte, the left one in the high nibble.
    std::vector<png_byte> row(static_cast<size_t>((std::max(width, 0) + 1) / 2));
    return write_png_rows(out, layout, [&](int y) {
        const std::uint8_t* source = indices + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; x += 2) {
            const int right = x + 1 < width ? (source[x + 1] & 15) : 0;
            row[static_cast<size_t>(x / 2)] = static_cast<png_byte>(((source[x] & 15) << 4) | right);
        }
        return row.data();
    });
}

}  // namespace kelvorin::render
