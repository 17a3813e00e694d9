#include "render/picture_files.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/picture_deflate.h"
#include "render/png_writer.h"

namespace kelvorin::render {

namespace {

// The smooth picture as an 8-bit RGB PNG, drawn a band of rows at a time
// into one surface of about a large page (2 MiB) and deflated as it is
// drawn. A whole 1280 x 960 surface is three large pages of fresh memory
// for the kernel to clear, and the first touch of fresh memory is slow,
// above all on a virtual machine; the band's one page is cleared again by
// a memset while in the cache, and its rows are still in the cache when
// they are deflated. Each band leaves out the lines and text wholly outside its rows
// and draws the rest with the same geometry on the same pixel grid, so the
// pixels are those of the picture drawn whole, but that now and then Cairo
// steps an edge cut at a band's top by one sample differently, which
// changes one pixel's anti-aliased shade.
// libpng writes the signature, the header and the chunks; the image data
// comes from PictureDeflater, several times faster than libpng's rows
// through zlib for a plot, with the file smaller.
constexpr std::size_t kBandBytes = std::size_t{2} << 20;

bool write_banded_png(SmoothRenderer& renderer, const plot::PlotPicture& picture, int width, int height,
                      std::FILE* out) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    const std::vector<RowBand> bands = png_row_bands(width, height);
    if (stride <= 0 || bands.empty()) return false;
    const auto row_bytes = static_cast<std::size_t>(stride);
    const int band_height = bands.front().end - bands.front().first;
    cairo_surface_t* surface = create_picture_surface(width, band_height);
    if (surface == nullptr) return false;
    const std::shared_ptr<const PreparedPicture> prepared = renderer.prepare(picture, width, height);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    // The last row of the band before, as it went into the stream.
    std::vector<unsigned char> row_written(row_bytes);
    std::size_t next_band = 0;
    int first = 0;  // the picture's row at the top of the surface
    bool drawn = true;
    const auto row_at = [&](int y) -> const unsigned char* {
        if (next_band < bands.size() && y >= bands[next_band].first + (next_band > 0 ? 1 : 0)) {
            const RowBand band = bands[next_band++];
            if (y > 0) {
                std::memcpy(row_written.data(), pixels + static_cast<std::size_t>(y - 1 - first) * row_bytes, row_bytes);
                // Back to black for the next band; the fresh surface was black.
                cairo_surface_flush(surface);
                std::memset(pixels, 0, row_bytes * static_cast<std::size_t>(band_height));
                cairo_surface_mark_dirty(surface);
            }
            first = band.first;
            cairo_t* cr = cairo_create(surface);
            cairo_translate(cr, 0, -first);
            renderer.draw_rows(cr, *prepared, band.first, band.end);
            drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            // The band's top row is drawn again only to be compared with
            // the band's first row, and Cairo may shade it a step apart from
            // the row the band before wrote: the deflater must compare with
            // the row it wrote, or a row equal to the redrawn one would come
            // out as the written one.
            if (y > 0) std::memcpy(pixels, row_written.data(), row_bytes);
        }
        return pixels + static_cast<std::size_t>(y - first) * row_bytes;
    };
    PictureDeflater deflater;
    const PictureDeflater::Stream data = deflater.deflate_cairo(row_at, width, height, stride, RowFilterByte::png);
    cairo_surface_destroy(surface);
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    return drawn && write_png_deflated(out, layout, data.data, data.size);
}

cairo_status_t write_to_stream(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

bool draw_on(cairo_surface_t* surface, SmoothRenderer& renderer, const plot::PlotPicture& picture, int width,
             int height) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
    cairo_t* cr = cairo_create(surface);
    renderer.draw(cr, picture, width, height);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return drawn;
}

}  // namespace

std::vector<RowBand> png_row_bands(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    if (stride <= 0 || height <= 0) return {};
    const int band_height =
        std::clamp(static_cast<int>(kBandBytes / static_cast<std::size_t>(stride)), std::min(height, 2), height);
    std::vector<RowBand> bands{{0, band_height}};
    while (bands.back().end < height) {
        const int first = bands.back().end - 1;
        bands.push_back({first, std::min(height, first + band_height)});
    }
    return bands;
}

bool write_smooth_picture(SmoothRenderer& renderer, const plot::PlotPicture& picture, plot::PictureFormat format,
                          int width, int height, std::FILE* out) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) return false;
    if (format == plot::PictureFormat::png) return write_banded_png(renderer, picture, width, height, out);
    cairo_surface_t* surface = nullptr;
    if (format == plot::PictureFormat::svg) {
        surface = cairo_svg_surface_create_for_stream(write_to_stream, out, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    } else {
        surface = cairo_pdf_surface_create_for_stream(write_to_stream, out, width, height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Kelvorin");
    }
    const bool drawn = draw_on(surface, renderer, picture, width, height);
    cairo_surface_finish(surface);
    const bool written = drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && std::fflush(out) == 0 &&
                         !std::ferror(out);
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
