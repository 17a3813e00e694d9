// Tick label formats: one printf format per axis, chosen from all of its tick
// values so that every label shares one width and one number of decimals.
// Fixed style ("%4.1lf") unless some value needs an exponent under "%lg",
// then exponent style ("%7.1lE") for the whole axis.
#pragma once

#include <string>

namespace kelvorin::plot {

struct LabelFormat {
    std::string format;  // at most 20 characters
    double width = 0;    // twice the width in characters; only the trace shows it
};

LabelFormat choose_label_format(int count, const double* values);

// One value written with a format that choose_label_format returned.
std::string format_label(const std::string& format, double value);

}  // namespace kelvorin::plot
