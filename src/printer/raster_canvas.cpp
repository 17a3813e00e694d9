// The page bitmap and its line rasteriser.
#include "printer/raster_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/messages.h"
#include "printer/line_walk.h"
#include "printer/segment_clip.h"

namespace kelvorin {
namespace {

// Bit of column c within its byte, indexed by c % 8, with the leftmost dot in the most significant
// bit.
constexpr std::array<std::uint8_t, 8> kDotMask{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// Start mask i covers dots i..7 of a byte, and end mask i covers dots 0..i. Example: a span from
// column 3 to 5 within one byte gives 0x1F & 0xFC = 0x1C.
constexpr std::array<std::uint8_t, 8> kSpanStartMask{0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
constexpr std::array<std::uint8_t, 8> kSpanEndMask{0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

// Lines are rasterised exactly while both ends lie within this many dots of
// the page; farther ends are first cut back to that margin, which keeps
// every loop short and every product inside 64-bit integers.
constexpr double kClipMargin = 2048.0;
// The current point is kept as an int within this range (far off the page).
constexpr double kFarAway = 1.0e9;
// Widths beyond this only paint the whole page; it bounds the corner maths.
constexpr int kMaxLineWidth = 1000;

// Ties round upward on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
int round_half_up(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Cuts the segment to the rectangle [lo_c, hi_c] x [lo_r, hi_r]; false
// when no part of it lies inside.
bool clip_segment(double& c1, double& r1, double& c2, double& r2, double lo_c, double hi_c,
                  double lo_r, double hi_r) {
    const double dc = c2 - c1;
    const double dr = r2 - r1;
    double t0 = 0, t1 = 1;
    if (!clip_to_box(c1, r1, dc, dr, lo_c, hi_c, lo_r, hi_r, t0, t1)) return false;
    // Both new ends are computed from the original c1, r1 before either is overwritten.
    const double nc1 = c1 + t0 * dc, nr1 = r1 + t0 * dr;
    const double nc2 = c1 + t1 * dc, nr2 = r1 + t1 * dr;
    c1 = nc1;
    r1 = nr1;
    c2 = nc2;
    r2 = nr2;
    return true;
}

}  // namespace

bool RasterCanvas::begin_page(int width_dots, int height_dots, int resolution_code) {
    // Clearing the failure first lets a print start again after an earlier page failed.
    failure_.reset();
    resolution_code_ = resolution_code;
    dpi_ = resolution_code == 1 ? 150 : 300;
    edge_points_.clear();
    // A page of no width or no height is an empty page: nothing is drawn on it.
    if (width_dots <= 0 || height_dots <= 0) width_dots = height_dots = 0;

    // New storage is needed only for a first page or a changed size; otherwise the bitmap is
    // cleared below.
    if (!allocated_ || width_dots != width_dots_ || height_dots != height_dots_) {
        width_dots_ = width_dots;
        height_dots_ = height_dots;
        bitmap_.clear();
        bitmap_.shrink_to_fit();
        band_sizes_.clear();
        band_count_ = 0;
        allocated_ = false;
        const long long bytes_per_row = (static_cast<long long>(width_dots) + 7) / 8;
        // Example: a 2400 x 3000 dot page has 300 bytes per row, 32368 / 300 = 107 rows per band,
        // and ceil(3000 / 107) = 29 bands. A row wider than a band gives 0 rows per band, and
        // kMaxBands + 1 forces the failure.
        const long long rows_per_band = bytes_per_row > 0 ? kMaxBandBytes / bytes_per_row : 0;
        const long long bands =
            height_dots == 0 ? 0
            : rows_per_band == 0 ? kMaxBands + 1
                                 : (height_dots + rows_per_band - 1) / rows_per_band;
        // The size is set to zero and allocated_ stays false, so the next begin_page allocates
        // again.
        if (bands > kMaxBands) {
            width_dots_ = height_dots_ = 0;
            failure_ = msg::kTooManyMemorySegments;
            return false;
        }
        bytes_per_row_ = static_cast<int>(bytes_per_row);
        rows_per_band_ = static_cast<int>(rows_per_band);
        // One block holds every band; rows are still addressed band by band.
        try {
            bitmap_.assign(static_cast<std::size_t>(bytes_per_row) * static_cast<std::size_t>(height_dots), 0);
        } catch (const std::bad_alloc&) {
            width_dots_ = height_dots_ = 0;
            failure_ = msg::kInsufficientMemory;
            return false;
        }
        long long remaining = height_dots;
        // Every band holds rows_per_band rows except the last, which takes the remainder: 3000 -
        // 28 * 107 = 4 rows, or 1200 bytes, in the example above.
        for (long long b = 0; b < bands; ++b) {
            const long long rows = std::min(rows_per_band, remaining);
            band_sizes_.push_back(static_cast<std::size_t>(rows * bytes_per_row));
            remaining -= rows;
        }
        band_count_ = static_cast<int>(bands);
        allocated_ = true;
        return true;
    }
    std::fill(bitmap_.begin(), bitmap_.end(), std::uint8_t{0});
    return true;
}

void RasterCanvas::set_window(double x_min, double x_max, double y_min, double y_max) {
    x_min_ = x_min;
    y_min_ = y_min;
    // The scales are dots per plot unit: a window from 0 to 10 across 2400 dots gives 240.
    x_scale_ = width_dots_ / (x_max - x_min);
    y_scale_ = height_dots_ / (y_max - y_min);
}

void RasterCanvas::map_point(double x, double y, double& col, double& row) const {
    // Rows count downward while y counts upward, so the row is flipped. Example: y equal to y_min
    // maps to row height_dots_, one row below the page, which clipping removes.
    row = height_dots_ - std::trunc((y - y_min_) * y_scale_);
    col = std::trunc((x - x_min_) * x_scale_);
}

// The exact value is kept as the start of the next line; the integer copy is clamped to ±1e9, and
// NaN is sent to -1e9, so that the conversion to int is always defined.
void RasterCanvas::set_current_point(double col, double row) {
    cur_col_exact_ = col;
    cur_row_exact_ = row;
    auto to_int = [](double v) {
        if (std::isnan(v)) return static_cast<int>(-kFarAway);
        return static_cast<int>(std::clamp(v, -kFarAway, kFarAway));
    };
    cur_col_ = to_int(col);
    cur_row_ = to_int(row);
}

void RasterCanvas::move_to(double x, double y) {
    double col = 0.0;
    double row = 0.0;
    map_point(x, y, col, row);
    set_current_point(col, row);
}

void RasterCanvas::draw_to(double x, double y) {
    double col = 0.0;
    double row = 0.0;
    map_point(x, y, col, row);
    // While a failure is recorded nothing is drawn, but the current point still moves.
    if (!failed()) draw_mapped_line(cur_col_exact_, cur_row_exact_, col, row);
    set_current_point(col, row);
}

void RasterCanvas::draw_mapped_line(double col1, double row1, double col2, double row2) {
    // A line with an infinite or NaN end is dropped without drawing anything.
    if (!std::isfinite(col1) || !std::isfinite(row1) || !std::isfinite(col2) || !std::isfinite(row2))
        return;
    const double lo_c = -kClipMargin, hi_c = width_dots_ - 1 + kClipMargin;
    const double lo_r = -kClipMargin, hi_r = height_dots_ - 1 + kClipMargin;
    auto inside = [&](double c, double r) { return c >= lo_c && c <= hi_c && r >= lo_r && r <= hi_r; };
    // Clipping is done only when an end lies beyond the margin. The part kept inside the margin
    // keeps the line's slope on the page, and the rounded ends stay small integers.
    if (!inside(col1, row1) || !inside(col2, row2)) {
        if (!clip_segment(col1, row1, col2, row2, lo_c, hi_c, lo_r, hi_r)) return;
    }
    const int c1 = round_half_up(col1), r1 = round_half_up(row1);
    const int c2 = round_half_up(col2), r2 = round_half_up(row2);
    // Widths below 1 draw the one-dot line; huge widths are capped.
    const int width = std::clamp(line_width_, 1, kMaxLineWidth);
    if (width == 1) {
        draw_line(c1, r1, c2, r2);
    } else {
        draw_thick_line(c1, r1, c2, r2, width);
    }
}

std::uint8_t* RasterCanvas::row_address(int row) {
    return const_cast<std::uint8_t*>(static_cast<const RasterCanvas*>(this)->row_address(row));
}

const std::uint8_t* RasterCanvas::row_address(int row) const {
    // A row off the page, or an empty bitmap, gives nullptr; the drawing routines check the bounds
    // before they call this.
    if (row < 0 || row >= height_dots_ || bitmap_.empty()) return nullptr;
    // The bands lie one after the other in the block, each of whole rows, so
    // band * rows_per_band + offset in the band is simply the row.
    return bitmap_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bytes_per_row_);
}

void RasterCanvas::plot_dot(int col, int row) {
    if (failed() || col < 0 || col >= width_dots_ || row < 0 || row >= height_dots_) return;
    row_address(row)[col / 8] |= kDotMask[static_cast<std::size_t>(col % 8)];
}

void RasterCanvas::fill_span(int row, int col_a, int col_b) {
    if (col_a > col_b) std::swap(col_a, col_b);
    if (failed() || row < 0 || row >= height_dots_) return;
    col_a = std::max(col_a, 0);
    col_b = std::min(col_b, width_dots_ - 1);
    // The span lies wholly to one side of the page.
    if (col_a > col_b) return;
    const int byte_a = col_a / 8;
    const int byte_b = col_b / 8;
    std::uint8_t* p = row_address(row);
    if (byte_a == byte_b) {
        p[byte_a] |= kSpanStartMask[static_cast<std::size_t>(col_a % 8)] &
                     kSpanEndMask[static_cast<std::size_t>(col_b % 8)];
        return;
    }
    p[byte_a] |= kSpanStartMask[static_cast<std::size_t>(col_a % 8)];
    // Whole bytes between the two partial end bytes are set with memset.
    if (byte_b - byte_a > 1) std::memset(p + byte_a + 1, 0xFF, static_cast<std::size_t>(byte_b - byte_a - 1));
    p[byte_b] |= kSpanEndMask[static_cast<std::size_t>(col_b % 8)];
}

void RasterCanvas::vertical_run(int col, int row_a, int row_b) {
    if (row_a > row_b) std::swap(row_a, row_b);
    if (failed() || col < 0 || col >= width_dots_) return;
    row_a = std::max(row_a, 0);
    row_b = std::min(row_b, height_dots_ - 1);
    const std::uint8_t mask = kDotMask[static_cast<std::size_t>(col % 8)];
    for (int r = row_a; r <= row_b; ++r) row_address(r)[col / 8] |= mask;
}

void RasterCanvas::draw_line(int col1, int row1, int col2, int row2) {
    const int adx = std::abs(col2 - col1);
    const int ady = std::abs(row2 - row1);
    // Horizontal and vertical lines take the span and run routines instead of the walk.
    if (ady == 0) {
        fill_span(row1, col1, col2);
        return;
    }
    if (adx == 0) {
        vertical_run(col1, row1, row2);
        return;
    }
    // Ties go to the larger row or column, so a line has the same dots
    // whichever end it is drawn from.
    walk_line(col1, row1, col2, row2, LineTies::toward_larger, [this](int col, int row) { plot_dot(col, row); });
}

void RasterCanvas::draw_thick_line(int col1, int row1, int col2, int row2, int width) {
    // The ends are put in row order, so the corner offsets below are worked out from the upper
    // end.
    if (row1 > row2) {
        std::swap(col1, col2);
        std::swap(row1, row2);
    }
    edge_points_.clear();
    // h is half the width beyond the centre dot: a width of 3 gives h = 1.
    const double h = (width - 1) / 2.0;
    const int dx = col2 - col1;
    const int dy = row2 - row1;
    if (dx == 0) {
        // An even width puts the extra column on the left: a width of 4 covers col - 2 to col + 1.
        fill_rect(col1 - width / 2, row1, col1 + (width - 1) / 2, row2);
        return;
    }
    if (dy == 0) {
        fill_rect(col1, row1 - width / 2, col2, row1 + (width - 1) / 2);
        return;
    }
    const double m = static_cast<double>(dy) / dx;
    // (a, -b) is h times the unit normal to the line. Example: width 3 at 45 degrees gives m = 1
    // and a = b ≈ 0.707, so each corner is one dot from its end.
    const double a = h * m / std::sqrt(1.0 + m * m);
    const double b = h / std::sqrt(1.0 + m * m);
    const int c1c = round_half_up(col1 + a), c1r = round_half_up(row1 - b);
    const int c2c = round_half_up(col2 + a), c2r = round_half_up(row2 - b);
    const int c3c = round_half_up(col2 - a), c3r = round_half_up(row2 + b);
    const int c4c = round_half_up(col1 - a), c4r = round_half_up(row1 + b);
    bool fits = true;
    // Because each end row is a whole number, c2r == c3r holds exactly when b rounds to nothing on
    // both sides, and then c1r == c4r as well. The shape is then two edges over the same rows,
    // each contributing one point per row.
    if (c2r == c3r) {
        if (c2c == c3c) {
            draw_line(c1c, c1r, c2c, c2r);
            return;
        }
        fits = walk_edge(c1c, c1r, c2c, c2r, true, true) && walk_edge(c4c, c4r, c3c, c3r, true, true);
    } else {
        // The side edges leave out their top row, which the long edges already supply, and the two
        // edges meeting at c3 both include its row. This gives each row two points to pair.
        fits = walk_edge(c1c, c1r, c2c, c2r, true, true) && walk_edge(c2c, c2r, c3c, c3r, false, true) &&
               walk_edge(c1c, c1r, c4c, c4r, true, true) && walk_edge(c4c, c4r, c3c, c3r, false, true);
    }
    // The list is cleared so that no partial pairing is filled.
    if (!fits) {
        // A full edge-point list abandons the line (a partial list pairs wrongly) and the print.
        failure_ = msg::kTooManyArrayPoints(static_cast<int>(kMaxEdgePoints));
        edge_points_.clear();
        return;
    }
    fill_edge_points();
}

void RasterCanvas::fill_rect(int col_a, int row_a, int col_b, int row_b) {
    const int top = std::max(std::min(row_a, row_b), 0);
    const int bottom = std::min(std::max(row_a, row_b), height_dots_ - 1);
    for (int row = top; row <= bottom; ++row) fill_span(row, col_a, col_b);
}

bool RasterCanvas::walk_edge(int col_a, int row_a, int col_b, int row_b, bool include_top,
                             bool include_bottom) {
    auto add = [&](int col, int row) {
        // Rows off the page are skipped without using up the list.
        if (row < 0 || row >= height_dots_) return true;
        if (edge_points_.size() >= kMaxEdgePoints) return false;
        edge_points_.push_back({col, row});
        return true;
    };
    if (row_a == row_b) {
        // A flat edge adds points only when both of its end rows are included.
        if (!(include_top && include_bottom)) return true;
        if (!add(col_a, row_a)) return false;
        if (col_b != col_a) return add(col_b, row_b);
        return true;
    }
    if (row_a > row_b) {
        std::swap(col_a, col_b);
        std::swap(row_a, row_b);
    }
    int first = include_top ? row_a : row_a + 1;
    int last = include_bottom ? row_b : row_b - 1;
    // Rows off the page would only give spans that are clipped away.
    first = std::max(first, 0);
    last = std::min(last, height_dots_ - 1);
    const long long ddy = row_b - row_a;
    const long long ddx = col_b - col_a;
    // The bias rounds each crossing to the nearest column. Example: ddy = 4, ddx = 1, two rows
    // down gives (2 + 2) / 4 = 1. With ddx negative the bias is negated, because the division
    // truncates toward zero.
    const long long bias = col_b >= col_a ? ddy / 2 : -(ddy / 2);
    for (int row = first; row <= last; ++row) {
        // The product is taken in long long so that large offsets cannot overflow an int.
        const long long col = col_a + ((row - row_a) * ddx + bias) / ddy;
        if (!add(static_cast<int>(col), row)) return false;
    }
    return true;
}

void RasterCanvas::fill_edge_points() {
    // After sorting, each row's points stand left to right, so consecutive points pair into spans.
    std::sort(edge_points_.begin(), edge_points_.end(), [](const EdgePoint& p, const EdgePoint& q) {
        return p.row != q.row ? p.row < q.row : p.col < q.col;
    });
    // An unpaired last point is left unfilled.
    for (std::size_t i = 0; i + 1 < edge_points_.size(); i += 2) {
        fill_span(edge_points_[i].row, edge_points_[i].col, edge_points_[i + 1].col);
    }
}

}  // namespace kelvorin
