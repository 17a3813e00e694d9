// PictureDeflater: pixel rows as a zlib stream, made quickly for plots.
//
// A plot is long runs of one colour and rows that repeat the row above, so
// each position is matched only against the pixel to its left and the pixel
// above, the longer match taken, else the byte goes as a literal; the whole
// picture is one block of fixed Huffman codes. Any inflater (zlib, the
// terminal's) reads back exactly the bytes given. The output buffer is kept
// from one picture to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelvorin::platform {

class PictureDeflater {
public:
    // data: size bytes, rows of row_bytes, pixels of pixel_bytes. Returns
    // the zlib stream, valid until the next call.
    struct Stream {
        const std::uint8_t* data;
        std::size_t size;
    };
    Stream deflate(const std::uint8_t* data, std::size_t size, std::size_t row_bytes, std::size_t pixel_bytes);

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
};

}  // namespace kelvorin::platform
