/*
 * Lays out a plot to fit a target of a given width and height, in free units or in text cells, and
 * then draws that layout into a PlotPicture. lay_out_fitted takes each axis range from the view,
 * the settings or the data with a margin, and can even out the two scales. It repeats the tick
 * choice, because the width of the labels sets the plotting area that the ticks are chosen for. It
 * then keeps only the tick labels that collide with nothing placed earlier, and puts the legend in
 * the corner the curves cover least. draw_fitted replays the layout as grid, axes, text, curves,
 * legend and trace marker, in that order, so later parts lie on top.
 */
#include "plot/fitted_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "plot/plot_curves.h"
#include "plot/plot_picture.h"
#include "plot/tick_labels.h"
#include "plot/trace_marker.h"

namespace kelvorin::plot {

namespace {

// The share of a fitted range added at each end, so that the extremes do
// not run along the axes.
constexpr double kMargin = 0.04;
// The trace marker's half size, in classic screen pixels.
constexpr double kMarkerHalfPixels = 10.0;

bool is_polar(const PlotSettings& s) { return s.plot_kind == kKindPolar || s.plot_kind == kKindPolarParametric; }

// Strips leading and trailing spaces only; a text of nothing but spaces becomes empty.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A range that can be divided by: an empty one becomes one unit wide
// around its value (or a millionth of it where a unit is lost in rounding).
ValueRange usable(ValueRange r) {
    // The negated test also catches a NaN span. Example: {3, 3} becomes {2.5, 3.5}, and {1e9, 1e9}
    // gets a half-width of 1000, a millionth of its value.
    if (!(r.max - r.min > 1e-290 * std::max(1.0, std::fabs(r.min)))) {
        const double half = std::max(0.5, std::fabs(r.min) * 1e-6);
        r = {r.min - half, r.min + half};
    }
    // Ends of opposite sign near the double limit can give an infinite span; halving both ends
    // keeps the middle, so -1e308..1e308 becomes -5e307..5e307.
    if (!std::isfinite(r.max - r.min)) r = {r.min / 2, r.max / 2};
    return r;
}

ValueRange with_margin(ValueRange r) {
    r = usable(r);
    // Example: 0..10 gets 0.4 at each end and becomes -0.4..10.4; a margin that would overflow is
    // left off.
    const double m = (r.max - r.min) * kMargin;
    if (std::isfinite(r.min - m) && std::isfinite(r.max + m)) r = {r.min - m, r.max + m};
    return r;
}

// The fixed flags mark ranges taken from the view or the settings, which get no margin.
struct Ranges {
    ValueRange x, y;
    bool x_fixed = false, y_fixed = false;
};

Ranges axis_ranges(const PlotRequest& request, const DataRanges& data) {
    const PlotSettings& s = request.settings;
    Ranges r;
    // Polar kinds always include the origin in a fitted range, as origin_on does for the others.
    const bool origin = s.origin_on || is_polar(s);
    // Precedence per axis: an explored view, then the settings (the Cartesian domain for x, YRANGE
    // for y), then the data's extent with a margin.
    if (request.view.x) {
        r.x = *request.view.x;
        r.x_fixed = true;
    } else if (s.plot_kind == kKindCartesian) {
        r.x = {s.domain_min, s.domain_max};
        r.x_fixed = true;
    } else {
        r.x = {data.xmin, data.xmax};
        if (origin) r.x = {std::min(r.x.min, 0.0), std::max(r.x.max, 0.0)};
        r.x = with_margin(r.x);
    }
    if (request.view.y) {
        r.y = *request.view.y;
        r.y_fixed = true;
    } else if (s.yrange_on) {
        r.y = {s.yrange_min, s.yrange_max};
        r.y_fixed = true;
    } else {
        r.y = {data.ymin, data.ymax};
        if (origin) r.y = {std::min(r.y.min, 0.0), std::max(r.y.max, 0.0)};
        r.y = with_margin(r.y);
    }
    // Every path, the fixed ones included, ends with a positive and finite span, so the mapping
    // scales can divide by it.
    r.x = usable(r.x);
    r.y = usable(r.y);
    return r;
}

// Widens one range about its middle so that a data unit is as long on
// both axes (width and height measured alike, unit_aspect counted in).
void common_scale(Ranges& r, double width, double height, double unit_aspect) {
    // sx and sy are target units per data unit along each axis, with x scaled by unit_aspect. The
    // axis with more units per data unit is widened about its middle to the smaller scale when it
    // is not fixed. Example: width 200, height 100, unit_aspect 1, both axes 0..10: sx 20 > sy 10,
    // so x becomes 20 data units wide, -5..15.
    if ((r.x_fixed && r.y_fixed) || !(width > 0) || !(height > 0)) return;
    const double sx = width * unit_aspect / (r.x.max - r.x.min);
    const double sy = height / (r.y.max - r.y.min);
    auto widen = [](ValueRange& v, double span) {
        const double middle = 0.5 * (v.min + v.max);
        if (std::isfinite(span)) v = {middle - span / 2, middle + span / 2};
    };
    const bool widen_x = sx > sy ? !r.x_fixed : r.y_fixed;
    if (widen_x) widen(r.x, width * unit_aspect / std::min(sx, sy));
    else widen(r.y, height / std::min(sx, sy));
}

// A grid of 0 (free units) leaves values unchanged. The 1e-9 slack keeps a value already on the
// grid from moving a cell: snap_up(6, 2) stays 6, while snap_up(5, 2) gives 6.
double snap_up(double v, double grid) { return grid > 0 ? std::ceil(v / grid - 1e-9) * grid : v; }
double snap_down(double v, double grid) { return grid > 0 ? std::floor(v / grid + 1e-9) * grid : v; }
double snap_near(double v, double grid) { return grid > 0 ? std::round(v / grid) * grid : v; }

struct Rect {
    double left, bottom, right, top;
    // Rectangles that only touch, within 1e-9, do not overlap, so adjacent labels may abut.
    bool overlaps(const Rect& o) const {
        return left < o.right - 1e-9 && o.left < right - 1e-9 && bottom < o.top - 1e-9 && o.bottom < top - 1e-9;
    }
};

// Boxes are held by their top edge, so the rectangle's bottom is the top minus the height.
Rect rect_of(const TextBox& box) { return {box.left, box.top - box.height, box.left + box.width, box.top}; }

// The length of the segment inside the rectangle.
double length_inside(double x0, double y0, double x1, double y1, const Rect& r) {
    // Clips with the Liang–Barsky method: each edge narrows the parameter interval [t0, t1], and a
    // segment parallel to an edge and outside it gives 0. Example: (0,0) to (10,0) against left 5,
    // right 20, bottom -1, top 1 clips to t 0.5..1, a length of 5.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.left, r.right - x0, y0 - r.bottom, r.top - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return 0;
        } else {
            const double t = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
    }
    return t1 > t0 ? (t1 - t0) * std::hypot(dx, dy) : 0;
}

// How much of the curves lies in each of the four rectangles, in one pass
// over the points: each segment is mapped once and measured only against
// the rectangles its bounds meet.
std::array<double, 4> coverages(const PlotRequest& request, const PointBuffer& points, const PlotMapping& map,
                                const std::array<Rect, 4>& rects) {
    const PlotSettings& s = request.settings;
    std::array<double, 4> covered{};
    auto polyline = [&](int count, std::size_t xc, std::size_t yc) {
        double x0 = 0, y0 = 0;
        for (int i = 0; i < count; ++i) {
            const auto row = static_cast<std::size_t>(i);
            const double x1 = map.to_x(points.x_values[row][xc]), y1 = map.to_y(points.y_values[row][yc]);
            // A segment that touches a non-finite point is skipped, so gaps add nothing, but that
            // point still becomes the next segment's start.
            if (i > 0 && std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) {
                const double low_x = std::min(x0, x1), high_x = std::max(x0, x1);
                const double low_y = std::min(y0, y1), high_y = std::max(y0, y1);
                for (std::size_t k = 0; k < rects.size(); ++k) {
                    const Rect& r = rects[k];
                    // A cheap bounding-box test before the exact clip.
                    if (high_x < r.left || low_x > r.right || high_y < r.bottom || low_y > r.top) continue;
                    covered[k] += length_inside(x0, y0, x1, y1, r);
                }
            }
            x0 = x1;
            y0 = y1;
        }
    };
    // Data uses column 0 for both coordinates. Functions of X share x column 0; the other kinds
    // read x from their own slot's column.
    if (s.plot_kind == kKindData) {
        polyline(std::clamp(s.data_count, 0, kMaxPoints), 0, 0);
        return covered;
    }
    const int count = std::clamp(s.numpoints, 0, kMaxPoints);
    for (int k = 0; k < kFunctionSlots; ++k) {
        if (!s.functions[static_cast<std::size_t>(k)].defined()) continue;
        polyline(count, s.plot_kind == kKindCartesian ? 0 : static_cast<std::size_t>(k), static_cast<std::size_t>(k));
    }
    return covered;
}

// The text cut (with "...") to fit the width; empty when nothing fits.
std::string fitted_text(std::string text, TextRole role, double width, const TextMeasure& measure) {
    // Drops one character at a time until the rest plus "..." fits. If even "..." is too wide the
    // result is empty, and callers then leave the text out.
    if (measure.size(text, role).width <= width) return text;
    while (!text.empty()) {
        text.pop_back();
        if (measure.size(text + "...", role).width <= width) return text + "...";
    }
    return {};
}

PlacedText place(std::string text, TextRole role, int color, double left, double top, const TextSize& size,
                 const TextMeasure& measure) {
    return {std::move(text), role, color, TextBox{left, top, size.width, size.height, size.ascent, measure.em(role)}};
}

}  // namespace

std::vector<LegendEntry> legend_entries(const PlotSettings& s) {
    std::vector<LegendEntry> entries;
    // A data plot has one entry: the trimmed data file name, in function 1's colour and width.
    if (s.plot_kind == kKindData) {
        entries.push_back({trimmed(s.data_file_name), s.function_color[0], s.function_width[0]});
        return entries;
    }
    const bool two_parts = s.plot_kind == kKindParametric || s.plot_kind == kKindPolarParametric;
    for (int k = 0; k < kFunctionSlots; ++k) {
        const FunctionSlot& slot = s.functions[static_cast<std::size_t>(k)];
        if (!slot.defined()) continue;
        std::string text = trimmed(slot.primary_text);
        // For the two-part kinds, the second expression is appended after two spaces when it
        // exists.
        if (two_parts && slot.secondary_code) text += "  " + trimmed(slot.secondary_text);
        entries.push_back({text, s.function_color[static_cast<std::size_t>(k)],
                           s.function_width[static_cast<std::size_t>(k)]});
    }
    return entries;
}

FittedLayout lay_out_fitted(const PlotRequest& request, const DataRanges& data, const PointBuffer& points,
                            const PlotTarget& target) {
    const PlotSettings& s = request.settings;
    const TextMeasure& m = *target.measure;
    const double W = target.width, H = target.height;
    const double gx = m.grid_across(), gy = m.grid_down();
    // A positive grid_across marks a text-cell target, where paddings and gaps are zero and
    // positions snap to the cell grid.
    const bool cells = gx > 0;
    FittedLayout layout;
    // Turning on the grid also turns on tick labelling, and labelling turns on the axes.
    layout.labelled = s.label_on || s.grid_on;
    layout.axes = s.axes_on || layout.labelled;

    const double em = m.em(TextRole::label);
    const double label_height = m.size("0", TextRole::label).height;
    const double pad = cells ? 0 : 0.6 * em;
    const double gap = cells ? 0 : 0.35 * em;
    // Y labels stand a blank cell away from the axis in text cells.
    const double y_label_gap = cells ? gx : gap;
    // In cells a tick is one dot long.
    layout.tick_length = cells ? 1 : 0.4 * em;
    // Where the data's ends lie inside the area's edges: half a dot in
    // cells, so that the edges' lines fall on the first and last dots.
    const double inset = cells ? 0.5 : 0;

    // The title across the top.
    double top_band = layout.labelled && !cells ? pad + label_height / 2 : pad;
    // Outside cells, a labelled plot first reserves half a label height above pad for the topmost
    // y label, which is centred on its tick. A title that fits widens the band to its own height
    // plus half an em.
    if (!s.title.empty()) {
        const std::string title = fitted_text(s.title, TextRole::title, W - 2 * pad, m);
        if (!title.empty()) {
            const TextSize size = m.size(title, TextRole::title);
            // The title is centred across the whole width, snapped to a cell, with its top pad
            // below the top edge.
            layout.title = place(title, TextRole::title, s.title_color, snap_near((W - size.width) / 2, gx), H - pad,
                                 size, m);
            top_band = std::max(top_band, pad + size.height + (cells ? 0 : 0.5 * em));
        }
    }
    // Bands are snapped up so that the area's edges fall on cell boundaries; the bottom band holds
    // one row of x labels and the gap.
    top_band = snap_up(top_band, gy);
    const double bottom_band = snap_up(layout.labelled ? pad + label_height + gap : pad, gy);

    // base keeps the unevened ranges, so each pass starts again from them.
    Ranges base = axis_ranges(request, data);
    Ranges r = base;
    double left_band = snap_up(pad, gx), right_band = snap_up(pad, gx);
    LaidOutTicks xt, yt;
    // Twice over: the labels' room depends on the ticks, which depend on the room.
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass uses the bands the previous pass left, and the first uses bare padding.
        // Without labels, the first pass only evens the scale and stops.
        const double width = W - left_band - right_band, height = H - top_band - bottom_band;
        r = base;
        // Only the room between the insets maps data, so the insets are taken off the sizes passed
        // in.
        if (s.commonscale_on || is_polar(s)) common_scale(r, width - 2 * inset, height - 2 * inset, target.unit_aspect);
        if (!layout.labelled) break;
        yt = choose_axis_ticks(r.y.min, r.y.max, height - 2 * inset, false, m);
        double widest = 0;
        for (const TextSize& size : yt.sizes) widest = std::max(widest, size.width);
        // The widest y label plus its gap sets the left band, and with it the length the x ticks
        // are chosen for.
        left_band = snap_up(pad + widest + y_label_gap, gx);
        const double x_length = W - left_band - right_band;
        xt = choose_axis_ticks(r.x.min, r.x.max, x_length - 2 * inset, true, m);
        // The last label may stand out past the area's right edge by half its width.
        double overhang = 0;
        for (std::size_t i = 0; i < xt.values.size(); ++i) {
            // place is a label's centre, measured from the first data position.
            const double place = (xt.values[i] - r.x.min) / (r.x.max - r.x.min) * (x_length - 2 * inset);
            overhang = std::max(overhang, place + xt.sizes[i].width / 2 - (x_length - 2 * inset));
        }
        right_band = snap_up(std::max(pad, overhang + pad / 2), gx);
    }
    layout.left = left_band;
    // The area is kept at least one unit plus the insets wide and high, so the mapping's scale
    // stays positive on a tiny target.
    layout.right = std::max(left_band + 2 * inset + 1, W - right_band);
    layout.bottom = bottom_band;
    layout.top = std::max(bottom_band + 2 * inset + 1, H - top_band);
    const double x_room = layout.right - layout.left - 2 * inset, y_room = layout.top - layout.bottom - 2 * inset;
    // Maps r.x.min to the area's left edge plus the inset, at x_room target units per data unit; y
    // is mapped the same way from the bottom.
    layout.mapping.x = {r.x.min, x_room / (r.x.max - r.x.min), layout.left + inset, r.x.min, r.x.max};
    layout.mapping.y = {r.y.min, y_room / (r.y.max - r.y.min), layout.bottom + inset, r.y.min, r.y.max};

    // Tick labels, kept only where they overlap nothing placed before them.
    std::vector<Rect> taken;
    // Taken rectangles block later labels in order: first the title, then the axis lines, then
    // each kept label. So an x label wins over a y label where they meet.
    if (layout.title) taken.push_back(rect_of(layout.title->box));
    // The axis lines: half a line's width either side of where they run
    // (in cells, the dots they light).
    const double line = cells ? 0.5 : std::max(1.0, target.line_unit * 2);
    // A vertical band over the left axis line and a horizontal band over the bottom one; line is
    // half a dot in cells and at least one unit elsewhere.
    taken.push_back({layout.left + inset - line, layout.bottom, layout.left + inset + line, layout.top});
    taken.push_back({layout.left, layout.bottom + inset - line, layout.right, layout.bottom + inset + line});
    auto keep = [&](PlacedText text) {
        const Rect rect = rect_of(text.box);
        // A label that reaches past the target's edges is dropped, not moved.
        if (rect.left < -1e-9 || rect.right > W + 1e-9 || rect.bottom < -1e-9 || rect.top > H + 1e-9) return;
        for (const Rect& other : taken)
            if (rect.overlaps(other)) return;
        taken.push_back(rect);
        layout.labels.push_back(std::move(text));
    };
    if (layout.labelled) {
        layout.x_ticks = xt.values;
        layout.y_ticks = yt.values;
        for (std::size_t i = 0; i < xt.values.size(); ++i) {
            // Each x label is centred under its tick, with its top a gap below the area.
            const double x = layout.mapping.to_x(xt.values[i]);
            keep(place(xt.labels[i], TextRole::label, s.axes_color, snap_near(x - xt.sizes[i].width / 2, gx),
                       layout.bottom - gap, xt.sizes[i], m));
        }
        for (std::size_t i = 0; i < yt.values.size(); ++i) {
            // Example in cells with gy 4: a tick at y 9, or at y 8, gets a label whose top is at
            // 12.
            const double y = layout.mapping.to_y(yt.values[i]);
            // In cells, the row whose dots hold the tick (one on a row's
            // lower edge belongs to the row above it).
            const double top = cells ? (std::floor(y / gy) + 1) * gy : y + yt.sizes[i].height / 2;
            // Each y label ends y_label_gap left of the area, right-aligned by its own width.
            keep(place(yt.labels[i], TextRole::label, s.axes_color, layout.left - y_label_gap - yt.sizes[i].width, top,
                       yt.sizes[i], m));
        }
    }

    // The legend, in the corner of the area the curves cover least.
    std::vector<LegendEntry> entries = s.legend_on ? legend_entries(s) : std::vector<LegendEntry>{};
    if (!entries.empty()) {
        // In cells, the inner padding is one cell, and the sample line and its gap are zero, since
        // no sample lines are drawn there.
        const double inner = cells ? gx : 0.4 * em;
        const double sample = cells ? 0 : 1.6 * em;
        const double sample_gap = cells ? 0 : 0.4 * em;
        const double line_height = cells ? gy : label_height;
        const double area_width = layout.right - layout.left, area_height = layout.top - layout.bottom;
        // An entry's text may take up to 60% of the area's width, less the legend's padding and
        // sample.
        const double text_room = snap_down(area_width * 0.6 - 2 * inner - sample - sample_gap, gx);
        double widest = 0;
        for (LegendEntry& entry : entries) {
            entry.text = fitted_text(entry.text, TextRole::label, text_room, m);
            widest = std::max(widest, m.size(entry.text, TextRole::label).width);
        }
        const double width = 2 * inner + sample + sample_gap + widest;
        const double height = entries.size() * line_height + (cells ? 0 : 2 * inner);
        const double margin_x = cells ? gx : 0.5 * em, margin_y = cells ? 0 : 0.5 * em;
        // The legend is left out when every text came out empty, when it does not fit the area's
        // width with its margins, or when it needs more than 80% of the area's height.
        if (widest > 0 && width + 2 * margin_x <= area_width && height + 2 * margin_y <= area_height * 0.8) {
            // In cells, the region starts one more cell in from the left and bottom edges, along
            // which the axis lines run.
            const double l = layout.left + margin_x + (cells ? gx : 0), r2 = layout.right - margin_x;
            const double b = layout.bottom + margin_y + (cells ? gy : 0), t = layout.top - margin_y;
            // Top right, top left, bottom right, bottom left: the first
            // that the curves cover least.
            std::array<Rect, 4> corners = {{
                {snap_down(r2 - width, gx), snap_down(t - height, gy), 0, 0},
                {snap_up(l, gx), snap_down(t - height, gy), 0, 0},
                {snap_down(r2 - width, gx), snap_up(b, gy), 0, 0},
                {snap_up(l, gx), snap_up(b, gy), 0, 0},
            }};
            // Only the lower-left corners are snapped; the right and top edges follow from the
            // fixed size.
            for (Rect& box : corners) {
                box.right = box.left + width;
                box.top = box.bottom + height;
            }
            const std::array<double, 4> covered = coverages(request, points, layout.mapping, corners);
            int best = 0;
            // A later corner wins only if it is covered less by more than 1e-9, so ties go to the
            // earlier corner in the order top right, top left, bottom right, bottom left.
            for (int c = 1; c < 4; ++c)
                if (covered[static_cast<std::size_t>(c)] < covered[static_cast<std::size_t>(best)] - 1e-9) best = c;
            const Rect& chosen = corners[best];
            layout.legend_left = chosen.left;
            layout.legend_bottom = chosen.bottom;
            layout.legend_right = chosen.left + width;
            layout.legend_top = chosen.bottom + height;
            double line_top = layout.legend_top - (cells ? 0 : inner);
            for (const LegendEntry& entry : entries) {
                const TextSize size = m.size(entry.text, TextRole::label);
                const double text_left = layout.legend_left + inner + sample + sample_gap;
                if (!cells) {
                    // Outside cells, each entry gets a short line in its colour and weight, level
                    // with the middle of its text line.
                    layout.samples.push_back({layout.legend_left + inner, layout.legend_left + inner + sample,
                                              line_top - line_height / 2, entry.color, entry.weight});
                }
                layout.legend.push_back(place(entry.text, TextRole::label, entry.color, text_left, line_top, size, m));
                line_top -= line_height;
            }
        }
    }
    return layout;
}

void draw_fitted(PlotPicture& picture, const FittedLayout& layout, const PlotRequest& request,
                 const PointBuffer& points, const PlotTarget& target) {
    const PlotSettings& s = request.settings;
    PictureGeometry geometry;
    geometry.fitted = true;
    geometry.width = target.width;
    geometry.height = target.height;
    geometry.unit_aspect = target.unit_aspect;
    geometry.theme = target.theme;
    geometry.line_unit = target.line_unit;
    picture.start(geometry);
    // The same inset as the layout used, so grid, axis and tick lines run along the data's edges,
    // half a dot inside the area in cells.
    const double inset = target.measure->grid_across() > 0 ? 0.5 : 0;
    const double left = layout.left + inset, bottom = layout.bottom + inset;
    const double right = layout.right - inset, top = layout.top - inset;
    const PlotMapping& map = layout.mapping;

    if (s.grid_on) {
        picture.set_part(PicturePart::grid);
        picture.set_color(s.grid_color);
        picture.set_line_weight(s.grid_width);
        for (const double v : layout.x_ticks) {
            picture.move_to(map.to_x(v), bottom);
            picture.line_to(map.to_x(v), top);
        }
        for (const double v : layout.y_ticks) {
            picture.move_to(left, map.to_y(v));
            picture.line_to(right, map.to_y(v));
        }
    }
    if (layout.axes) {
        picture.set_part(PicturePart::axes);
        picture.set_color(s.axes_color);
        picture.set_line_weight(1);
        // Thin lines through zero where it lies well inside (not beside an
        // axis, where it would only double it).
        const auto well_inside = [](const AxisMap& axis) {
            // Example: an axis of -10..10 has a margin of 1, so its zero line is drawn; 0..10 and
            // -0.3..10 get none.
            const double margin = 0.05 * (axis.high - axis.low);
            return axis.low + margin < 0 && axis.high - margin > 0;
        };
        if (well_inside(map.x)) {
            picture.move_to(map.to_x(0), bottom);
            picture.line_to(map.to_x(0), top);
        }
        if (well_inside(map.y)) {
            picture.move_to(left, map.to_y(0));
            picture.line_to(right, map.to_y(0));
        }
        // The frame is only the left and bottom edges, at the settings' axes width, and the ticks
        // point inward from them.
        picture.set_line_weight(s.axes_width);
        picture.move_to(left, top);
        picture.line_to(left, bottom);
        picture.line_to(right, bottom);
        for (const double v : layout.x_ticks) {
            picture.move_to(map.to_x(v), bottom);
            picture.line_to(map.to_x(v), bottom + layout.tick_length);
        }
        for (const double v : layout.y_ticks) {
            picture.move_to(left, map.to_y(v));
            picture.line_to(left + layout.tick_length, map.to_y(v));
        }
    }
    auto write = [&picture](const PlacedText& text) {
        picture.set_color(text.color);
        // Texts are anchored at their box's top-left corner, exactly as the layout placed them.
        const TextAnchor anchor{text.box.left, text.box.top, AlignAcross::left, AlignDown::top, 0};
        picture.text(text.text, text.role, anchor, text.box);
    };
    for (const PlacedText& label : layout.labels) write(label);
    if (layout.title) write(*layout.title);

    // Curves come after the labels and title, so they run over them, and before the legend, whose
    // box, samples and text lie on top.
    draw_curves(picture, request, map, points);

    if (!layout.legend.empty()) {
        picture.set_part(PicturePart::axes);
        picture.set_color(s.axes_color);
        picture.set_line_weight(1);
        picture.box(layout.legend_left, layout.legend_bottom, layout.legend_right, layout.legend_top);
        picture.set_part(PicturePart::curves);
        for (const FittedLayout::Sample& sample : layout.samples) {
            picture.set_color(sample.color);
            picture.set_line_weight(sample.weight);
            picture.move_to(sample.x0, sample.y);
            picture.line_to(sample.x1, sample.y);
        }
        for (const PlacedText& line : layout.legend) write(line);
    }
    // A line of two weights, so the marker stands out from the curve under it.
    if (request.trace_marker)
        draw_trace_marker(picture, map, request.trace_marker->x, request.trace_marker->y,
                          kMarkerHalfPixels * target.line_unit,
                          target.theme == Theme::light ? kTraceMarkerColorOnLight : kTraceMarkerColor, 2);
}

// Negative cell counts give an empty target. Sizes count dots, kDotsAcross and kDotsDown per cell.
// Example: a cell_aspect of 0.5 gives a unit_aspect of 1, and an aspect outside 0.05..20 is taken
// as 0.5.
PlotTarget text_cell_target(int columns, int rows, double cell_aspect, const TextMeasure& cells, Theme theme) {
    PlotTarget target;
    target.width = std::max(columns, 0) * CellTextMeasure::kDotsAcross;
    target.height = std::max(rows, 0) * CellTextMeasure::kDotsDown;
    // A dot is half a cell wide and a quarter high.
    target.unit_aspect = (cell_aspect > 0.05 && cell_aspect < 20 ? cell_aspect : 0.5) * 2;
    target.measure = &cells;
    target.theme = theme;
    target.line_unit = 0.25;
    return target;
}

// The em grows with the square root of the target's area: 800 by 600 gives about 692.8 / 56, near
// 12.4, and the result stays between 9 and 64.
double label_em_for(double width, double height) {
    return std::clamp(std::sqrt(std::max(width, 1.0) * std::max(height, 1.0)) / 56.0, 9.0, 64.0);
}

}  // namespace kelvorin::plot
