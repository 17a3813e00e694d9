// Reads X, Y pairs from the text of a data file.
//
// Numbers are separated by blanks, tabs, line ends, commas or semicolons.
// Where they are separated only by blanks, tabs and line ends, consecutive
// numbers form the pairs, and a pair may span lines. Once a comma or
// semicolon separates two numbers, the file is read in columns, as
// plotting tools read them: X and Y are the first two numbers of a line,
// further numbers on it are ignored, and a line with one number gives no
// pair (numbers are never paired across lines then). Blank lines and comment lines (first non-blank
// character '#' or '!') are skipped anywhere, and one header line of words is
// skipped before the first number. A number is written in decimal: optional
// sign, digits with an optional decimal point, optional exponent. Anything
// else (a word, "nan", "inf", a hexadecimal number, a value beyond the double
// range, an empty comma-separated field, a field of more than 400
// characters, a skipped line of more than 64 KiB) ends the reading. A final X without
// its Y is dropped. Locale-independent; reads the stream one character at a
// time, so pipes work and no line is held whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvorin {

struct DataPoints {
    std::vector<double> x_values;
    std::vector<double> y_values;
    // One more number followed the limit's last pair.
    bool more_than_limit = false;
};

// Reads at most limit pairs from file.
DataPoints read_data_points(std::FILE* file, std::size_t limit);

// The value of text when the whole of it is a data-file number.
std::optional<double> parse_data_number(std::string_view text);

}  // namespace kelvorin
