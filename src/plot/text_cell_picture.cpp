#include "plot/text_cell_picture.h"

#include <algorithm>
#include <cmath>

#include "core/cp437.h"
#include "plot/plot_frame.h"
#include "printer/line_walk.h"
#include "printer/segment_clip.h"

namespace kelvorin::plot {
namespace {

// The braille bit of each dot of a cell, [row][column].
constexpr std::uint8_t kBrailleBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
constexpr char32_t kBrailleBlank = 0x2800;

// Cuts the segment to the box [0, w] x [0, h]; false when nothing of it is
// inside or an end is not a finite number.
bool clip_segment(double& x0, double& y0, double& x1, double& y1, double w, double h) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0, t1 = 1;
    if (!clip_to_box(x0, y0, dx, dy, 0, w, 0, h, t0, t1)) return false;
    const double sx = x0, sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

std::size_t layer_of(PicturePart part) {
    switch (part) {
        case PicturePart::grid: return 0;
        case PicturePart::axes: return 1;
        case PicturePart::curves: break;
    }
    return 2;
}

}  // namespace

int bright_cell_color(int index) {
    index &= 15;
    if (index == 0) return 15;
    if (index == 8) return 7;
    return index < 8 ? index + 8 : index;
}

int dark_cell_color(int index) {
    index &= 15;
    if (index == 0 || index == 7 || index == 15) return 0;
    if (index == 8) return 8;
    return index & 7;
}

TextCellPicture::TextCellPicture(int columns, int rows, double cell_aspect) { reset(columns, rows, cell_aspect); }

void TextCellPicture::reset(int columns, int rows, double cell_aspect) {
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    cell_aspect_ = cell_aspect > 0.05 && cell_aspect < 20 ? cell_aspect : 0.5;
    fit_classic();
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), RawCell{});
    part_ = PicturePart::curves;
    color_ = 15;
    units_across_ = 140.0;
    units_down_ = 100.0;
    light_ = false;
}

void TextCellPicture::begin_picture(const PictureGeometry& geometry) {
    light_ = geometry.theme == Theme::light;
    units_across_ = geometry.width;
    units_down_ = geometry.height;
    if (geometry.fitted) fit_all();
    else fit_classic();
}

void TextCellPicture::fit_all() {
    left_ = top_ = 0;
    plot_columns_ = columns_;
    plot_rows_ = rows_;
}

void TextCellPicture::fit_classic() {
    const double cell_aspect = cell_aspect_;
    // The widest 4:3 plot that fits: width in cells times the cell's width
    // over height in cells times its height is 4 / 3.
    const double columns_for_all_rows = rows_ * (4.0 / 3.0) / cell_aspect;
    if (columns_for_all_rows <= columns_) {
        plot_rows_ = rows_;
        plot_columns_ = std::max(1, static_cast<int>(std::lround(columns_for_all_rows)));
    } else {
        plot_columns_ = columns_;
        plot_rows_ = std::max(1, static_cast<int>(std::lround(columns_ * cell_aspect * 0.75)));
    }
    plot_columns_ = std::min(plot_columns_, columns_);
    plot_rows_ = std::min(plot_rows_, rows_);
    left_ = (columns_ - plot_columns_) / 2;
    top_ = (rows_ - plot_rows_) / 2;
}

double TextCellPicture::dot_x(double x) const {
    return left_ * kDotsAcross + x / units_across_ * plot_columns_ * kDotsAcross;
}

double TextCellPicture::dot_y(double y) const {
    return top_ * kDotsDown + (units_down_ - y) / units_down_ * plot_rows_ * kDotsDown;
}

void TextCellPicture::move_to(double x, double y) {
    cur_x_ = x;
    cur_y_ = y;
}

void TextCellPicture::line_to(double x, double y) {
    draw_dots(dot_x(cur_x_), dot_y(cur_y_), dot_x(x), dot_y(y));
    cur_x_ = x;
    cur_y_ = y;
}

void TextCellPicture::set_dot(int x, int y) {
    RawCell& cell = raw(y / kDotsDown, x / kDotsAcross);
    Layer& layer = cell.layers[layer_of(part_)];
    layer.dots |= kBrailleBit[y % kDotsDown][x % kDotsAcross];
    layer.color = color_;
}

void TextCellPicture::draw_dots(double x0, double y0, double x1, double y1) {
    // The plot covers exactly the window, so lines are clipped at the plot's
    // edges as the graphics screen clips them at its own. Dot i covers
    // [i, i + 1); the far edge still belongs to the last dot.
    const int left = left_ * kDotsAcross, top = top_ * kDotsDown;
    const int width = plot_columns_ * kDotsAcross, height = plot_rows_ * kDotsDown;
    if (width == 0 || height == 0) return;
    x0 -= left, x1 -= left, y0 -= top, y1 -= top;
    // A curve of thousands of points is mostly segments within one dot,
    // inside the plot: those need neither clipping nor a walk.
    const bool inside = x0 >= 0 && x0 < width && y0 >= 0 && y0 < height && x1 >= 0 && x1 < width && y1 >= 0 &&
                        y1 < height;
    if (!inside && !clip_segment(x0, y0, x1, y1, width, height)) return;
    auto dot = [](double v, int size) { return std::clamp(static_cast<int>(std::floor(v)), 0, size - 1); };
    const int ax = dot(x0, width), ay = dot(y0, height);
    const int bx = dot(x1, width), by = dot(y1, height);
    // The grid is dotted, every other dot, so that at a few dots between
    // its lines it still reads as a grid and not as a solid fill.
    const bool dotted = part_ == PicturePart::grid;
    if (ax == bx && ay == by) {
        if (!dotted || (ax + ay) % 2 == 0) set_dot(left + ax, top + ay);
        return;
    }
    walk_line(ax, ay, bx, by, LineTies::toward_end, [&](int x, int y) {
        if (!dotted || (x + y) % 2 == 0) set_dot(left + x, top + y);
    });
}

void TextCellPicture::text(std::string_view text, TextRole, const TextAnchor&, const TextBox& box) {
    if (text.empty() || columns_ == 0 || rows_ == 0) return;
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(columns_)));
    const double centre_x = dot_x(box.left + box.width / 2) / kDotsAcross;
    const double centre_y = dot_y(box.top - box.height / 2) / kDotsDown;
    if (!std::isfinite(centre_x) || !std::isfinite(centre_y)) return;
    const int row = std::clamp(static_cast<int>(std::floor(centre_y)), 0, rows_ - 1);
    int start = static_cast<int>(std::lround(centre_x - length / 2.0));
    // Never over an earlier text on the row: past it, with a blank between.
    for (int c = std::max(start - 1, 0); c < columns_ && c < start + length + 1; ++c) {
        if (raw(row, c).text != 0) start = c + 2;
    }
    start = std::clamp(start, 0, columns_ - length);
    for (int i = 0; i < length; ++i) {
        RawCell& cell = raw(row, start + i);
        cell.text = console::cp437_to_unicode(static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
        if (cell.text == 0) cell.text = U' ';
        cell.text_color = color_;
    }
}

void TextCellPicture::box(double left, double bottom, double right, double top) {
    const double c0 = dot_x(left) / kDotsAcross, c1 = dot_x(right) / kDotsAcross;
    const double r0 = dot_y(top) / kDotsDown, r1 = dot_y(bottom) / kDotsDown;
    if (!std::isfinite(c0) || !std::isfinite(c1) || !std::isfinite(r0) || !std::isfinite(r1)) return;
    const int first_column = std::clamp(static_cast<int>(std::lround(c0)), 0, columns_);
    const int end_column = std::clamp(static_cast<int>(std::lround(c1)), 0, columns_);
    const int first_row = std::clamp(static_cast<int>(std::lround(r0)), 0, rows_);
    const int end_row = std::clamp(static_cast<int>(std::lround(r1)), 0, rows_);
    for (int row = first_row; row < end_row; ++row)
        for (int column = first_column; column < end_column; ++column) raw(row, column) = RawCell{};
}

TextCell TextCellPicture::cell(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return {};
    const RawCell& c = raw(row, column);
    const auto shade = light_ ? dark_cell_color : bright_cell_color;
    if (c.text != 0) return {c.text, shade(c.text_color)};
    const Layer& grid = c.layers[0];
    const Layer& axes = c.layers[1];
    const Layer& curves = c.layers[2];
    if (curves.dots != 0)
        return {kBrailleBlank + (curves.dots | axes.dots), shade(curves.color)};
    if (axes.dots != 0) return {kBrailleBlank + (axes.dots | grid.dots), shade(axes.color)};
    if (grid.dots != 0) return {kBrailleBlank + grid.dots, kGridCellColor};
    return {};
}

}  // namespace kelvorin::plot
