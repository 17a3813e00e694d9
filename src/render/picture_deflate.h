// PictureDeflater: 8-bit RGB picture rows as a zlib stream, made quickly
// for plots. The rows come either as Cairo's 32-bit 0x??RRGGBB pixels (the
// top byte is ignored) or as packed RGB bytes, optionally each preceded by
// a PNG filter-type-0 byte (PNG image data) or not (raw pixels, as kitty's
// o=z wants). A plot is long runs of one colour and rows much like the row
// above, so each position is matched only against the pixel to its left
// and the same place in the row above (rows longer than deflate's 32 KiB
// window are matched only to the left), the longer match taken, else the
// byte goes as a literal; a row equal to the one before is written with
// that row's symbols without being matched again. Each block of symbols
// gets its own Huffman codes, or the fixed ones when those are smaller.
// Any inflater reads back exactly the rows given; a noisy picture grows to
// at most about 9/8 of its bytes. The returned stream lives in a buffer
// kept from one picture to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kelvorin::render {

enum class RowFilterByte { none, png };

// Whether the AVX2 instructions are used where the processor has them, or
// only those every x86-64 has (SSE2, and SSSE3 where present): the stream
// is the same either way.
enum class VectorUse { best, baseline };

class PictureDeflater {
public:
    struct Stream {
        const std::uint8_t* data;
        std::size_t size;
    };

    explicit PictureDeflater(VectorUse vectors = VectorUse::best) : vectors_(vectors) {}

    // Cairo RGB24/ARGB32 pixels: height rows of width pixels, stride bytes
    // apart. Empty stream when the picture is empty.
    Stream deflate_cairo(const unsigned char* pixels, int width, int height, int stride, RowFilterByte filter);
    // The same with the rows asked for as they are needed: row_at(y) is
    // called for y = 0, 1, ... height - 1 in turn and gives row y, with row
    // y - 1 still readable stride bytes before it.
    using CairoRows = std::function<const unsigned char*(int y)>;
    Stream deflate_cairo(const CairoRows& row_at, int width, int height, int stride, RowFilterByte filter);
    // Packed RGB: height rows of width * 3 bytes, one after another.
    Stream deflate_rgb(const std::uint8_t* rgb, int width, int height, RowFilterByte filter);

    // A picture of packed RGB rows (no filter bytes) can also be deflated
    // in bands of rows, each by a deflater of its own, side by side, and
    // the bands joined in order into one zlib stream (join_deflated_bands):
    // deflate_rgb_band deflates rows [first, end) of rgb as raw deflate
    // blocks that go on from the band before (its first row is matched
    // against the row above it, which the stream holds just before) and end
    // on a whole byte, the last band ending the stream. It gives its blocks
    // with the Adler-32 sums of its bytes (a from 1, b from 0) and their number.
    struct Band {
        Stream data{nullptr, 0};
        std::uint32_t adler_a = 1, adler_b = 0;
        std::uint64_t bytes = 0;
    };
    Band deflate_rgb_band(const std::uint8_t* rgb, int width, int first, int end, bool last);

    // Bytes never cleared first, so a page of a fresh allocation is touched
    // only once it is written. grow() keeps the first keep bytes and never
    // shrinks.
    class StreamBytes {
    public:
        std::uint8_t* data() { return bytes_.get(); }
        std::size_t size() const { return size_; }
        std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
        void grow(std::size_t size, std::size_t keep);

    private:
        std::unique_ptr<std::uint8_t[]> bytes_;
        std::size_t size_ = 0;
    };

private:
    template <class RowReader>
    Stream deflate(int width, int height, RowFilterByte filter, RowReader& read_row);

    VectorUse vectors_ = VectorUse::best;
    StreamBytes buffer_;                        // the stream
    std::vector<std::uint8_t> rows_;            // two rows converted for the stream
    std::vector<std::uint32_t> row_symbols_;    // the last row's deflate symbols
    std::unique_ptr<std::uint32_t[]> symbols_;
};

// Rows of Cairo's 0x??RRGGBB pixels (stride bytes apart) as packed R, G, B
// bytes at out, with the conversion the deflater uses. Nothing is written
// past room bytes from out (bytes after them may be another thread's).
void cairo_rows_to_rgb(const unsigned char* data, int stride, int width, int rows, std::uint8_t* out,
                       std::size_t room);

// The zlib stream of bands deflated in order, first to last, into out.
void join_deflated_bands(const std::vector<PictureDeflater::Band>& bands, std::vector<std::uint8_t>& out);

}  // namespace kelvorin::render
