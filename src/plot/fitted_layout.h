// The fitted layout: a plot laid out for its own target (a picture of any
// size in pixels or points, or text cells in braille dots). The axes run
// exactly over the view: x over the domain (or the data's range), y over
// YRANGE or the data's range with a small margin, both over the explored
// view where one is set; the plot area takes all of the target but the
// room the title and the tick labels need; ticks stand at 1, 2 or 5 times
// a power of ten, as many as fit with their labels two label-widths apart;
// a label that would overlap the title, another label or an axis line is
// left out. The legend names each drawn curve in its colour, in the
// corner of the plot area that the curves cover least.
//
// lay_out_fitted only measures and places; draw_fitted draws the layout
// and the curves on a picture recorded for the target.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "curve/point_buffer.h"
#include "plot/picture_device.h"
#include "plot/plot_frame.h"
#include "plot/plot_mapping.h"
#include "plot/plot_picture.h"
#include "plot/plot_request.h"
#include "plot/plot_target.h"

namespace kelvorin::plot {

struct PlacedText {
    std::string text;
    TextRole role = TextRole::label;
    int color = 15;
    TextBox box;  // in the target's units, y upwards: top is the box's upper edge
};

struct LegendEntry {
    std::string text;
    int color = 15;
    int weight = 1;
};

struct FittedLayout {
    // The plot area, where the axes run along the left and bottom edges.
    double left = 0, bottom = 0, right = 0, top = 0;
    PlotMapping mapping;
    std::vector<double> x_ticks, y_ticks;
    // Tick labels that fit, then the title.
    std::vector<PlacedText> labels;
    std::optional<PlacedText> title;
    // The legend's box and its lines (empty: no legend).
    double legend_left = 0, legend_bottom = 0, legend_right = 0, legend_top = 0;
    std::vector<PlacedText> legend;
    // Each legend line's sample of its curve's line, from x0 to x1 at y
    // (none in text cells).
    struct Sample {
        double x0, x1, y;
        int color, weight;
    };
    std::vector<Sample> samples;
    double tick_length = 0;
    // The axes' lines and the labels are on.
    bool axes = false, labelled = false;
};

// The lines the legend would show: each defined function as typed, or the
// data file's name.
std::vector<LegendEntry> legend_entries(const PlotSettings& settings);

// data: the points' own extremes (find_data_ranges).
FittedLayout lay_out_fitted(const PlotRequest& request, const DataRanges& data, const PointBuffer& points,
                            const PlotTarget& target);

// Starts picture for the target and records grid, axes, labels, title,
// curves, legend and the trace marker.
void draw_fitted(PlotPicture& picture, const FittedLayout& layout, const PlotRequest& request,
                 const PointBuffer& points, const PlotTarget& target);

}  // namespace kelvorin::plot
