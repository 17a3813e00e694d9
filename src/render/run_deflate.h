// The zlib stream of a PNG's image data for 8-bit RGB rows taken from 32-bit
// 0x??RRGGBB pixels (Cairo's RGB24 layout; the top byte is ignored). Every
// row is written with PNG filter type 0. A run of equal pixels within a row
// becomes copies of the pixel before it (deflate matches at distance 3); all
// else is literals. Nothing is searched: each block of symbols is counted
// and written with its own Huffman codes, or deflate's fixed codes when
// those come out smaller. That suits plots, which are long runs of flat
// colour. Any picture gives a valid stream; a noisy one is at most about
// 9/8 of its bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvorin::render {

// Appends to out the zlib stream (header, deflate data, Adler-32) of the
// height rows of width pixels that start stride bytes apart at pixels.
void deflate_pixel_rows(const unsigned char* pixels, int width, int height, int stride,
                        std::vector<std::uint8_t>& out);

}  // namespace kelvorin::render
