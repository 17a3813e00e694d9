// Helpers for the printer tests: pictures of canvas regions as text and a
// builder for small hand-made soft-font files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer/raster_canvas.h"

namespace kelvorin::test {

// Rows of '#' (black) and '.' (white), one line per row, each ended by '\n'.
inline std::string picture(const RasterCanvas& canvas, int cols, int rows) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* p = canvas.row_address(r);
        for (int c = 0; c < cols; ++c) out.push_back((p[c / 8] & (0x80 >> (c % 8))) ? '#' : '.');
        out.push_back('\n');
    }
    return out;
}

inline int black_dots(const RasterCanvas& canvas) {
    int count = 0;
    for (int r = 0; r < canvas.height_dots(); ++r) {
        const std::uint8_t* p = canvas.row_address(r);
        for (int i = 0; i < canvas.bytes_per_row(); ++i) count += __builtin_popcount(p[i]);
    }
    return count;
}

// Builds a PCL soft-font download stream piece by piece.
class FontFile {
public:
    FontFile& raw(const std::string& bytes) {
        data_ += bytes;
        return *this;
    }
    FontFile& command(const std::string& letters, long value, char terminator) {
        data_ += '\x1b' + letters + std::to_string(value) + terminator;
        return *this;
    }
    // A font descriptor of `size` bytes with pitch and height in quarter dots.
    FontFile& font(int pitch_quarters, int height_quarters, int size = 64) {
        command(")s", size, 'W');
        std::string d(static_cast<std::size_t>(size), '\0');
        put16(d, 0, 64);
        if (size >= 20) {
            put16(d, 16, pitch_quarters);
            put16(d, 18, height_quarters);
        }
        data_ += d;
        return *this;
    }
    // ESC *c<code>E, ESC (s<n>W, the 16-byte descriptor and the rows.
    FontFile& glyph(int code, int left, int top, int width, int height, int delta_x_quarters,
                    const std::vector<std::uint8_t>& rows) {
        command("*c", code, 'E');
        return glyph_block(left, top, width, height, delta_x_quarters, rows);
    }
    FontFile& glyph_block(int left, int top, int width, int height, int delta_x_quarters,
                          const std::vector<std::uint8_t>& rows) {
        command("(s", 16 + static_cast<long>(rows.size()), 'W');
        std::string d(16, '\0');
        d[0] = 4;
        d[2] = 14;
        d[3] = 1;
        put16(d, 6, left);
        put16(d, 8, top);
        put16(d, 10, width);
        put16(d, 12, height);
        put16(d, 14, delta_x_quarters);
        data_ += d;
        data_.append(rows.begin(), rows.end());
        return *this;
    }
    const std::string& bytes() const { return data_; }

private:
    static void put16(std::string& d, std::size_t at, int v) {
        d[at] = static_cast<char>((v >> 8) & 0xFF);
        d[at + 1] = static_cast<char>(v & 0xFF);
    }
    std::string data_;
};

}  // namespace kelvorin::test
