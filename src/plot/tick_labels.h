// The ticks of an axis laid out for its target: a step of 1, 2 or 5 times
// a power of ten, the smallest at which the labels stand at least two of
// their own extents apart (widths across, heights down), ticks at every
// multiple of the step within the axis's range, and labels written with
// just the decimals the step needs (an exponent for very large or small
// values). A value within 1e-12 of the span from zero is written as 0.
#pragma once

#include <string>
#include <vector>

#include "plot/text_measure.h"

namespace kelvorin::plot {

struct LaidOutTicks {
    double step = 0;  // 0: no ticks fit
    std::vector<double> values;
    std::vector<std::string> labels;
    std::vector<TextSize> sizes;
};

// across: labels side by side along the axis (x), else one above another
// (y). length: the axis's length in the target's units.
LaidOutTicks choose_axis_ticks(double low, double high, double length, bool across, const TextMeasure& measure);

// The labels of values at a step over a span.
std::vector<std::string> tick_label_texts(const std::vector<double>& values, double step, double span);

}  // namespace kelvorin::plot
