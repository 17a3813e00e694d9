// Decoding a PCL raster stream, as Kelvorin writes it, back into page
// pictures: the page viewer and the tests use it.
//
// Understood: ESC E (reset), ESC *t#R (raster resolution), ESC *p#X / #Y
// (cursor position in 1/300 inch), ESC *r#A (start raster; 1 = at the cursor,
// otherwise at the left edge), ESC *b#W with its data (one raster row),
// ESC *rB / *rC (end raster), form feed (ends the page), combined sequences
// with lower-case letters (ESC *p525x1018Y). Other sequences are skipped,
// with the data block of any other ...W sequence. Damaged input never reads
// past the data: a cut-off sequence or block ends the reading, and the pages
// decoded so far are kept.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvorin {

struct PclPage {
    int dpi = 300;        // raster resolution
    int left_dots = 0;    // picture position in raster dots
    int top_dots = 0;
    // One entry per raster row, as transferred (trailing zeros dropped).
    std::vector<std::vector<std::uint8_t>> rows;

    // The widest row in bytes.
    int widest_row_bytes() const;
    // Dot of the picture (column, row), false outside the transferred data.
    bool dot(int col, int row) const;
};

struct PclDocument {
    std::vector<PclPage> pages;
    bool damaged = false;  // the stream ended inside a sequence or block
};

PclDocument read_pcl(std::string_view data);

}  // namespace kelvorin
