/*
 * Picks one printf format for all tick values of an axis, then writes each value with it.
 * choose_label_format measures every value as "%lg" text for its width and decimals; if any value
 * comes out with an exponent, the whole axis switches to "%E" style. In that case widths and
 * decimals are measured from "%.3lE" text with the mantissa's trailing zeros dropped. format_label
 * then applies the returned format to each value.
 */
#include "plot/label_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kelvorin::plot {

namespace {

std::string print_double(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// With count 0 nothing is measured and the format is "%0.0lf".
LabelFormat choose_label_format(int count, const double* values) {
    int width = 0;
    int decimals = 0;
    bool exponent = false;
    for (int i = 0; i < count; ++i) {
        const std::string text = print_double("%lg", values[i]);
        // A single value that "%lg" writes with an exponent decides the style for the whole axis,
        // so the remaining values are not measured.
        if (text.find('e') != std::string::npos) {
            exponent = true;
            break;
        }
        width = std::max(width, static_cast<int>(text.size()));
        const auto dot = text.find('.');
        // Decimals are the characters after the dot. For 0, 0.5 and 1 the texts are "0", "0.5" and
        // "1", giving width 3, 1 decimal and "%3.1lf".
        if (dot != std::string::npos) decimals = std::max(decimals, static_cast<int>(text.size() - dot - 1));
    }
    char format[24];
    if (!exponent) {
        std::snprintf(format, sizeof format, "%%%d.%dlf", width, decimals);
    } else {
        width = 0;
        decimals = 0;
        for (int i = 0; i < count; ++i) {
            const std::string text = print_double("%.3lE", values[i]);
            const auto e = text.find('E');
            if (e == std::string::npos) continue;  // inf or nan: no mantissa to measure
            int pos = static_cast<int>(e);
            int zeros = 0;
            // Only significant decimals count. "1.500E+03" drops two zeros, then counts one digit
            // (5) back to the dot, so decimals is 1 and width is 9 - 2 = 7, giving "%7.1lE".
            while (pos > 0 && text[pos - 1] == '0') {
                --pos;
                ++zeros;
            }
            int digits = 0;
            while (pos > 0 && text[pos - 1] >= '0' && text[pos - 1] <= '9') {
                --pos;
                ++digits;
            }
            decimals = std::max(decimals, digits);
            width = std::max(width, static_cast<int>(text.size()) - zeros);
        }
        // The width left by the dropped zeros keeps every label the same length once they are
        // printed back with the shared number of decimals.
        std::snprintf(format, sizeof format, "%%%d.%dlE", width, decimals);
    }
    return {format, width * 2.0};
}

std::string format_label(const std::string& format, double value) {
    char text[96];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format.c_str(), value);
#pragma GCC diagnostic pop
    return text;
}

}  // namespace kelvorin::plot
