#include "platform/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "core/atomic_file.h"

namespace kelvorin::platform {
namespace {

// Writes rows produced by row_at(y) with the given PNG colour type and depth;
// configure(png, info) adds what the format needs before the header is written.
template <typename Configure, typename RowAt>
bool write_png(const std::string& path, int width, int height, int bit_depth, int color_type,
               Configure configure, RowAt row_at) {
    if (width <= 0 || height <= 0) return false;
    // The picture appears under its name only once it is complete; a failed
    // write leaves whatever had the name before, device nodes included.
    AtomicFileWriter file;
    if (!file.open(path)) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        file.discard();
        return false;
    }
    png_init_io(png, file.stream());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth,
                 color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    configure(png, info);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(row_at(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file.commit();
}

void no_configuration(png_structp, png_infop) {}

}  // namespace

bool write_png_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb) {
    const size_t stride = static_cast<size_t>(width) * 3;
    return write_png(path, width, height, 8, PNG_COLOR_TYPE_RGB, no_configuration,
                     [&](int y) { return rgb + stride * static_cast<size_t>(y); });
}

bool write_png_bitmap(const std::string& path, int width, int height, const std::uint8_t* rows,
                      int bytes_per_row) {
    // PNG greyscale has 1 = white; the page has 1 = black, so invert each row.
    std::vector<std::uint8_t> row(static_cast<size_t>((width + 7) / 8));
    return write_png(path, width, height, 1, PNG_COLOR_TYPE_GRAY, no_configuration, [&](int y) {
        const std::uint8_t* source = rows + static_cast<size_t>(bytes_per_row) * static_cast<size_t>(y);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(~source[i]);
        return row.data();
    });
}

}  // namespace kelvorin::platform
