#include "platform/plot_png.h"

#include "platform/png_file.h"

namespace kelvorin::platform {

bool PngPictureWriter::write_picture(const std::string& path, int width, int height, const std::uint8_t* rgb) {
    return write_png_rgb(path, width, height, rgb);
}

}  // namespace kelvorin::platform
