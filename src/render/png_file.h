// Writing pictures as PNG files (libpng). Every writer returns false when the
// file cannot be written completely, and then leaves no partial file behind.
#pragma once

#include <cstdint>
#include <string>

namespace kelvorin::render {

// An 8-bit RGB picture: 3 bytes a pixel, rows top to bottom, no padding.
bool write_png_rgb(const std::string& path, int width, int height, const std::uint8_t* rgb);

// A one-bit page: rows of bytes_per_row bytes, most significant bit the
// leftmost dot, a set bit black. Written as a 1-bit greyscale PNG.
bool write_png_bitmap(const std::string& path, int width, int height, const std::uint8_t* rows,
                      int bytes_per_row);

}  // namespace kelvorin::render
