// RasterCanvas: the one-bit page bitmap that a printed plot is drawn into.
//
// The page is width_dots x height_dots dots, row 0 at the top, column 0 at the
// left; a set bit is a black dot, the most significant bit of a byte is the
// leftmost dot. Rows are grouped in bands of whole rows of at most 32,368
// bytes; at most 30 bands exist. The bands are slices of one block, addressed
// exactly as separate bands would be (band r / rows_per_band, offset
// (r mod rows_per_band) * bytes_per_row).
//
// Plot code uses begin_page, set_window, move_to, draw_to, set_line_width and
// reads cur_col/cur_row, x_scale/y_scale. Coordinates are plot units; all
// drawing after the window mapping is in whole dots.
//
// Failures never end the program: begin_page returns false and failure()
// holds the message text (no trailing line feed) when the page cannot be had;
// a line too long for the edge-point list also records a failure. While a
// failure is recorded, every drawing operation does nothing; the caller shows
// failure() on the first message line and abandons that print. The next
// begin_page starts afresh. Dots that fall off the page are clipped: no
// operation writes outside the bitmap, and an off-page point is not an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/message_catalogue.h"

namespace kelvorin {

struct EdgePoint {
    int col;
    int row;
};

class RasterCanvas {
public:
    static constexpr int kMaxBands = 30;
    static constexpr int kMaxBandBytes = 32368;
    static constexpr std::size_t kMaxEdgePoints = 2500;

    // Starts a page: sets the resolution (code 1 = 150 dpi, anything else
    // 300 dpi), empties the edge-point list, reallocates the bitmap only when
    // the size differs from the current one, then clears every dot. Keeps
    // line_width, the window and the current point. Returns false (and records
    // the failure) when the page needs more than 30 bands or its memory
    // cannot be had.
    bool begin_page(int width_dots, int height_dots, int resolution_code);

    // Maps the plot window x_min..x_max, y_min..y_max onto the whole page.
    void set_window(double x_min, double x_max, double y_min, double y_max);

    // Moves the current point / draws a line of line_width from it, in plot
    // units. Parts off the page are clipped.
    void move_to(double x, double y);
    void draw_to(double x, double y);
    void set_line_width(int width) { line_width_ = width; }

    // The failure that stopped this page, if any.
    const std::optional<Message>& failure() const { return failure_; }
    bool failed() const { return failure_.has_value(); }

    // --- Page geometry and state -------------------------------------------
    int width_dots() const { return width_dots_; }
    int height_dots() const { return height_dots_; }
    int bytes_per_row() const { return bytes_per_row_; }
    int rows_per_band() const { return rows_per_band_; }
    int band_count() const { return band_count_; }
    // Size in bytes of band b (rows in the band x bytes_per_row).
    std::size_t band_size(int band) const { return band_sizes_.at(static_cast<std::size_t>(band)); }
    int resolution_code() const { return resolution_code_; }
    int dpi() const { return dpi_; }
    double x_min() const { return x_min_; }
    double y_min() const { return y_min_; }
    double x_scale() const { return x_scale_; }
    double y_scale() const { return y_scale_; }
    int line_width() const { return line_width_; }
    // The current point in dots: the line start and the text pen (cur_row is
    // the text baseline). It may lie off the page.
    int cur_col() const { return cur_col_; }
    int cur_row() const { return cur_row_; }
    void set_cur_col(int col) { cur_col_ = col; }

    // --- Dot-level operations (used by the soft fonts and the PCL output) ----
    // First byte of row r, 0 <= r < height_dots; nullptr for any other row.
    std::uint8_t* row_address(int row);
    const std::uint8_t* row_address(int row) const;

    // Sets one dot; a dot off the page is dropped.
    void plot_dot(int col, int row);
    // Sets the dots of one row between two columns inclusive (either order),
    // clipped to the page.
    void fill_span(int row, int col_a, int col_b);
    // Sets column col in every row between row_a and row_b inclusive, clipped.
    void vertical_run(int col, int row_a, int row_b);
    // The one-dot line, both end points included.
    void draw_line(int col1, int row1, int col2, int row2);
    // A line of width w >= 2 as one filled quadrilateral with square ends.
    void draw_thick_line(int col1, int row1, int col2, int row2, int width);
    // fill_span for every row between row_a and row_b inclusive.
    void fill_rect(int col_a, int row_a, int col_b, int row_b);
    // Adds the crossing of an edge with each of its rows to the edge-point
    // list (rows off the page are left out, they would be clipped anyway).
    // Returns false when the list is full.
    bool walk_edge(int col_a, int row_a, int col_b, int row_b, bool include_top,
                   bool include_bottom);
    // Sorts the edge points by row, then column, and fills each pair's span.
    void fill_edge_points();
    const std::vector<EdgePoint>& edge_points() const { return edge_points_; }

private:
    // The line from the current point (in exact mapped dots) to (col, row).
    void draw_mapped_line(double col1, double row1, double col2, double row2);
    void map_point(double x, double y, double& col, double& row) const;
    void set_current_point(double col, double row);

    int width_dots_ = 0;
    int height_dots_ = 0;
    int bytes_per_row_ = 0;
    int rows_per_band_ = 0;
    int band_count_ = 0;
    bool allocated_ = false;
    std::vector<std::uint8_t> bitmap_;
    std::vector<std::size_t> band_sizes_;
    int resolution_code_ = 1;
    int dpi_ = 150;
    double x_min_ = 0.0;
    double y_min_ = 0.0;
    double x_scale_ = 1.0;
    double y_scale_ = 1.0;
    // The current point as mapped (whole dots, possibly far off the page)
    // and its clamped integer form.
    double cur_col_exact_ = 0.0;
    double cur_row_exact_ = 0.0;
    int cur_col_ = 0;
    int cur_row_ = 0;
    int line_width_ = 1;
    std::vector<EdgePoint> edge_points_;
    std::optional<Message> failure_;
};

}  // namespace kelvorin
