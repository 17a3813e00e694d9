#include "render/png_file.h"

#include <cstdio>
#include <vector>

#include "core/atomic_file.h"
#include "render/png_writer.h"

namespace kelvorin::render {
namespace {

// Writes the picture through a temporary file: it appears under its name
// only once it is complete, and a failed write leaves whatever had the name
// before, device nodes included.
bool write_png(const std::string& path, const render::PngLayout& layout, const render::PngRowSource& row_at) {
    if (layout.width <= 0 || layout.height <= 0) return false;
    AtomicFileWriter file;
    if (!file.open(path)) return false;
    // A writer dropped uncommitted removes its temporary file.
    return render::write_png_rows(file.stream(), layout, row_at) && file.commit();
}

render::PngLayout layout_of(int width, int height, int bit_depth, int color_type) {
    render::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bit_depth = bit_depth;
    layout.color_type = color_type;
    return layout;
}

}  // namespace

bool write_png_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb) {
    const size_t stride = static_cast<size_t>(width) * 3;
    return write_png(path, layout_of(width, height, 8, PNG_COLOR_TYPE_RGB),
                     [&](int y) { return rgb + stride * static_cast<size_t>(y); });
}

bool write_png_bitmap(const std::string& path, int width, int height, const std::uint8_t* rows,
                      int bytes_per_row) {
    // PNG greyscale has 1 = white; the page has 1 = black, so invert each row.
    std::vector<std::uint8_t> row(static_cast<size_t>((width + 7) / 8));
    return write_png(path, layout_of(width, height, 1, PNG_COLOR_TYPE_GRAY), [&](int y) {
        const std::uint8_t* source = rows + static_cast<size_t>(bytes_per_row) * static_cast<size_t>(y);
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(~source[i]);
        return row.data();
    });
}

}  // namespace kelvorin::render
