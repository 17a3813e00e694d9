/*
 * Packs the first 16 palette entries into r, g, b byte triples and passes them, with the index
 * bytes, to write_png_palette16, returning its result.
 */
#include "platform/plot_png.h"

#include "platform/png_file.h"

namespace kelvorin::platform {

bool PngPictureWriter::write_picture(const std::string& path, int width, int height, const std::uint8_t* indices,
                                     const plot::Rgb* palette) {
    std::uint8_t palette_rgb[16 * 3];
    for (int i = 0; i < 16; ++i) {
        palette_rgb[3 * i] = palette[i].r;
        palette_rgb[3 * i + 1] = palette[i].g;
        palette_rgb[3 * i + 2] = palette[i].b;
    }
    return write_png_palette16(path, width, height, indices, palette_rgb);
}

}  // namespace kelvorin::platform
