// A picture as a kitty graphics protocol image: the RGB pixels compressed
// with zlib (run lengths only, the quickest), in base64 chunks of 4096 bytes, shown at the
// cursor over columns x rows cells. The terminal is asked not to answer
// (q=2), so no reply comes back among the keys.
#pragma once

#include <cstdint>
#include <string>

namespace kelvorin::platform {

// rgb: width x height pixels, 3 bytes each, rows top to bottom. Empty when
// the picture is empty or cannot be compressed.
std::string kitty_image(const std::uint8_t* rgb, int width, int height, int columns, int rows);

}  // namespace kelvorin::platform
