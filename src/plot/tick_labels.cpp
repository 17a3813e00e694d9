#include "plot/tick_labels.h"

#include <algorithm>
#include <cmath>

#include "core/text_format.h"

namespace kelvorin::plot {

namespace {

// No axis carries more ticks than this, whatever its length.
constexpr int kMostTicks = 200;

// The next step of the 1, 2, 5 series after step.
double next_step(double step) {
    const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / decade;
    if (m < 1.5) return 2 * decade;
    if (m < 3.5) return 5 * decade;
    return 10 * decade;
}

// The first step of the series at or above at_least.
double first_step(double at_least) {
    const double decade = std::pow(10.0, std::floor(std::log10(at_least)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= at_least * (1 - 1e-9)) return m * decade;
    return 10 * decade;
}

}  // namespace

std::vector<std::string> tick_label_texts(const std::vector<double>& values, double step, double span) {
    double largest = 0;
    for (const double v : values) largest = std::max(largest, std::fabs(v));
    const bool exponent = largest >= 1e6 || step < 1e-4;
    int decimals = 0;
    if (exponent) {
        const double top = largest > 0 ? std::floor(std::log10(largest)) : 0;
        decimals = static_cast<int>(std::clamp(top - std::floor(std::log10(step) + 1e-9), 0.0, 15.0));
    } else {
        decimals = static_cast<int>(std::clamp(std::ceil(-std::log10(step) - 1e-9), 0.0, 15.0));
    }
    std::vector<std::string> labels;
    labels.reserve(values.size());
    for (double v : values) {
        // Rounding left over where the value is 0 at the axis's scale.
        if (std::fabs(v) < 1e-12 * std::fabs(span)) v = 0;
        std::string text = format_text(exponent ? "%.*E" : "%.*f", decimals, v);
        // A negative value that rounds to zero is written without its sign.
        if (text[0] == '-' && text.find_first_not_of("-0.E+") == std::string::npos) text.erase(0, 1);
        labels.push_back(std::move(text));
    }
    return labels;
}

LaidOutTicks choose_axis_ticks(double low, double high, double length, bool across, const TextMeasure& measure) {
    LaidOutTicks ticks;
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span) || !(length > 0)) return ticks;
    const TextSize digit = measure.size("0", TextRole::label);
    const double smallest = across ? digit.width : digit.height;
    if (!(smallest > 0)) return ticks;
    // No step can do with less room than two one-character labels.
    double step = first_step(std::max(span * 2 * smallest / length, span / kMostTicks));
    for (int attempt = 0; attempt < 24 && std::isfinite(step); ++attempt, step = next_step(step)) {
        const double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
        if (last - first + 1 > kMostTicks) continue;
        std::vector<double> values;
        // A tick at zero is 0, not -0.
        for (double k = first; k <= last; ++k) values.push_back(k * step + 0.0);
        std::vector<std::string> labels = tick_label_texts(values, step, span);
        std::vector<TextSize> sizes;
        double extent = 0;
        for (const std::string& label : labels) {
            sizes.push_back(measure.size(label, TextRole::label));
            extent = std::max(extent, across ? sizes.back().width : sizes.back().height);
        }
        if (step / span * length >= 2 * extent) {
            ticks.step = step;
            ticks.values = std::move(values);
            ticks.labels = std::move(labels);
            ticks.sizes = std::move(sizes);
            return ticks;
        }
    }
    return ticks;
}

}  // namespace kelvorin::plot
