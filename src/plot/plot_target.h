// PlotTarget: what a plot is recorded for. The classic layout is the
// specification's geometry of the 640 x 480 screen and the printed page
// (the 140 x 100 window, 20 units a tick, centred axes), measured with the
// screen's own fonts. The fitted layout fills the target: its size in its
// own units (pixels, points, or braille dots for text cells), the shape of
// a unit, how its text is measured, its theme and its text sizes.
#pragma once

#include "plot/palette.h"
#include "plot/text_measure.h"

namespace kelvorin::plot {

enum class PlotLayout { classic, fitted };

struct PlotTarget {
    PlotLayout layout = PlotLayout::fitted;
    double width = 0, height = 0;
    // A unit's width over its height.
    double unit_aspect = 1.0;
    // Measures texts in the target's units; must outlive the recording.
    const TextMeasure* measure = nullptr;
    Theme theme = Theme::light;
    // The width of a classic screen pixel in the target's units: line
    // widths and marks grow with it.
    double line_unit = 1.0;

    static PlotTarget classic() { return {PlotLayout::classic}; }
};

// Text cells of columns x rows, each cell_aspect as wide as high, measured
// in braille dots (2 x 4 a cell).
PlotTarget text_cell_target(int columns, int rows, double cell_aspect, const TextMeasure& cells, Theme theme);

// The font size of tick labels for a picture of width x height pixels
// (or points), when the target does not say (a file): it grows with the
// picture, from 10 at 320 x 200 to about 18 at 1280 x 800.
double label_em_for(double width, double height);
// A title's font size is this many times the labels'.
inline constexpr double kTitleScale = 1.35;
// The label font size of the classic screen, for line widths to scale by.
inline constexpr double kClassicLabelEm = 12.0;

}  // namespace kelvorin::plot
