// TextCellPicture: a plot drawn in a grid of text cells, for terminals that
// show no images. It is a PictureDevice that a recorded PlotPicture is
// replayed to: one laid out for these cells covers the whole grid, one
// unit a braille dot; a classic picture keeps its 4:3 shape (cells are
// taken as cell_aspect wide for one high) and is centred in the grid.
// Lines are drawn in braille dots, 2 x 4 in a cell. A cell shows one
// colour: a curve's wins over the axes', which wins over the grid's; within
// a layer the last line drawn wins. On a dark terminal curves, axes and
// text are shown in bright colours, on a light one (a light theme) in the
// dark shades of their hues, black for white and grey; the grid is dotted
// in dark grey, dimmer than all of them. Texts are written as characters
// centred where their box says, over the dots, never over an earlier text
// (a later one moves right instead). A box (the legend's) clears the dots
// under it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plot/picture_device.h"

namespace kelvorin::plot {

struct TextCell {
    char32_t character = U' ';
    // The palette colour to show it in (0..15), -1 for an empty cell.
    int color = -1;
    bool operator==(const TextCell&) const = default;
};

// The colour a curve, axis or text of palette colour index is shown in:
// the bright shade of its hue; black becomes white, dark grey light grey.
int bright_cell_color(int index);
// The same on a light background: the dark shade of its hue; black, grey
// and white become black.
int dark_cell_color(int index);
// The grid's colour in cells, whatever its palette colour: dark grey.
inline constexpr int kGridCellColor = 8;

class TextCellPicture : public PictureDevice {
public:
    // cell_aspect: a cell's width over its height (0.5 when not known).
    TextCellPicture(int columns, int rows, double cell_aspect = 0.5);
    // Empties the picture for a grid of this size, keeping its memory.
    void reset(int columns, int rows, double cell_aspect = 0.5);

    void begin_picture(const PictureGeometry& geometry) override;
    void set_part(PicturePart part) override { part_ = part; }
    void set_color(int index) override { color_ = static_cast<std::uint8_t>(index & 15); }
    void set_line_weight(int) override {}
    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void text(std::string_view text, TextRole role, const TextAnchor& anchor, const TextBox& screen_box) override;
    void box(double left, double bottom, double right, double top) override;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The cells the plot covers: left column, top row, columns, rows.
    int plot_left() const { return left_; }
    int plot_top() const { return top_; }
    int plot_columns() const { return plot_columns_; }
    int plot_rows() const { return plot_rows_; }

    TextCell cell(int row, int column) const;

private:
    struct Layer {
        std::uint8_t dots = 0;
        std::uint8_t color = 0;
    };
    struct RawCell {
        Layer layers[3];
        char32_t text = 0;
        std::uint8_t text_color = 0;
    };
    static constexpr int kDotsAcross = 2;
    static constexpr int kDotsDown = 4;

    double dot_x(double x) const;
    double dot_y(double y) const;
    void set_dot(int x, int y);
    void draw_dots(double x0, double y0, double x1, double y1);
    RawCell& raw(int row, int column) { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    const RawCell& raw(int row, int column) const {
        return cells_[static_cast<std::size_t>(row * columns_ + column)];
    }

    // The plot's cells for a classic picture, and for a fitted one (all).
    void fit_classic();
    void fit_all();

    int columns_ = 0, rows_ = 0;
    double cell_aspect_ = 0.5;
    int left_ = 0, top_ = 0, plot_columns_ = 0, plot_rows_ = 0;
    // The picture's units across and down.
    double units_across_ = 140.0, units_down_ = 100.0;
    bool light_ = false;
    std::vector<RawCell> cells_;
    PicturePart part_ = PicturePart::curves;
    std::uint8_t color_ = 15;
    double cur_x_ = 0, cur_y_ = 0;
};

}  // namespace kelvorin::plot
