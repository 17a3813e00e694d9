// The data-file text format: separators, comments, header, number forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/data_points_reader.h"

namespace kelvorin {
namespace {

struct Read {
    std::vector<double> values;  // x0, y0, x1, y1, ...
    bool more = false;
};

Read read_text(std::string text, std::size_t limit = 2000) {
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file) return {};
    const DataPoints points = read_data_points(file, limit);
    std::fclose(file);
    Read read;
    for (std::size_t i = 0; i < points.x_values.size(); ++i) {
        read.values.push_back(points.x_values[i]);
        read.values.push_back(points.y_values[i]);
    }
    read.more = points.more_than_limit;
    return read;
}

TEST(DataPoints, LayoutsThatRead) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    const Case cases[] = {
        // Plain pairs: line structure does not matter.
        {"1 2\n3 4 5 6\n\t7e1   -8.5\n", {1, 2, 3, 4, 5, 6, 70, -8.5}},
        {"1\n2\n+3 .5\n6. 1E+02\n", {1, 2, 3, 0.5, 6, 100}},
        {"1 2\r\n3 4\r\n", {1, 2, 3, 4}},
        // Spreadsheet and other programs' layouts.
        {"x,y\n1,2\n3, 4\n", {1, 2, 3, 4}},
        {"time;volts\n1;2\n3;4;\n", {1, 2, 3, 4}},
        {"\"t\"\t\"v\"\n1\t2\n", {1, 2}},
        {",value\n1,2\n", {1, 2}},
        {"\xEF\xBB\xBF" "1,2\n", {1, 2}},
        {"\xEF\xBB\xBF" "t,v\n1,2\n", {1, 2}},
        {"# made by a logger\n! units: s, V\n\nt v\n# again\n1 2\n\n! note\n3 4\n", {1, 2, 3, 4}},
        {"1,2\n,,\n3,4\n", {1, 2, 3, 4}},
        // Comma or semicolon files are columns: X and Y are a line's first
        // two numbers, never paired across lines.
        {"x,y,z\n1,10,100\n2,20,200\n", {1, 10, 2, 20}},
        {"1;10;100;1000\n2; 20 ;200\n", {1, 10, 2, 20}},
        {"1,10\n5\n2,20,\n3\n", {1, 10, 2, 20}},
        // Blank-separated files pair consecutive numbers, as always.
        {"1\t10\t100\n2\t20\t200\n", {1, 10, 100, 2, 20, 200}},
        // Too small for a double is zero; subnormals are read as they are.
        {"1e-400 -1e-999\n", {0, -0.0}},
        {"1E-310 4.9e-324\n", {1e-310, 4.9e-324}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.text).values, c.values) << c.text;
    }
}

// Where semicolons separate the columns, as spreadsheets write them where
// the comma is the decimal mark, a comma inside a field is a decimal comma;
// the header or the first line that holds a separator tells which file it is.
TEST(DataPoints, SemicolonFilesReadADecimalComma) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"x;y\n0;1,5\n0,5;1,75\n1;2\n", {0, 1.5, 0.5, 1.75, 1, 2}},
        // Without a header the rest of the first line tells.
        {"0,5;1,75\n1;2\n", {0.5, 1.75, 1, 2}},
        {"\xEF\xBB\xBFZeit;Wert\r\n0,5;-1,5e3\r\n", {0.5, -1500}},
        {"1,5;2,5;\n3;4;5,5\n", {1.5, 2.5, 3, 4}},
        {"# Messung; Kanal 2\nt;v\n1,25;2\n", {1.25, 2}},
        // A comma file stays as it always was: commas separate.
        {"x,y\n0,1.5\n0.5,1.75\n", {0, 1.5, 0.5, 1.75}},
        {"0,5\n1,75\n", {0, 5, 1, 75}},
        {"1 2\n3,4\n", {1, 2, 3, 4}},
        // Two decimal commas in one field are no number.
        {"1;2\n1,2,3;4\n", {1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.text).values, c.values) << c.text;
    }
}

TEST(DataPoints, WhatEndsTheReading) {
    struct Case {
        std::string text;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"1 2\nnan 4\n", {1, 2}},
        {"1 2\n3 inf\n", {1, 2}},
        {"1 2\n-infinity 4\n", {1, 2}},
        {"1 2\n0x1p3 4\n", {1, 2}},
        {"1 2\n1e999 4\n", {1, 2}},
        {"1 2\n3 4.5abc\n", {1, 2}},
        {"1 2\n3 4e\n", {1, 2}},
        {"1 2\n3 .\n", {1, 2}},
        {"1 2\nx 5 6\n", {1, 2}},
        {"1 2 # trailing words\n3 4\n", {1, 2}},
        // One header line only.
        {"t v\nunits here\n1 2\n", {}},
        // An empty field would pair the wrong values.
        {"1,2\n3,,4\n", {1, 2}},
        {"1,2\n,3,4\n", {1, 2}},
        // A final X without its Y is dropped.
        {"1 2\n3\n", {1, 2}},
        {"", {}},
        // A field too long for any number, a binary or UTF-16 file.
        {"1 2\n1" + std::string(500, '0') + " 4\n", {1, 2}},
        {std::string(100000, '\0'), {}},
        {"# " + std::string(100000, 'c') + "\n1 2\n", {}},
        {std::string("\xFF\xFE" "1\0,\0" "2\0\n\0", 10), {}},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_text(c.text).values, c.values) << c.text.substr(0, 40);
    }
}

TEST(DataPoints, AnEndlessFieldEndsTheReadingAtOnce) {
    std::FILE* zero = std::fopen("/dev/zero", "r");
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(read_data_points(zero, 2000).x_values.empty());
    EXPECT_LT(std::ftell(zero), 100000);
    std::fclose(zero);
}

TEST(DataPoints, LimitAndOneMoreNumber) {
    EXPECT_FALSE(read_text("1 2\n3 4\n", 2).more);
    EXPECT_FALSE(read_text("1 2\n3 4\n# end\nnan\n", 2).more);
    const Read over = read_text("1 2\n3 4\n5\n", 2);
    EXPECT_TRUE(over.more);
    EXPECT_EQ(over.values, (std::vector<double>{1, 2, 3, 4}));
}

TEST(DataPoints, NumberForms) {
    EXPECT_EQ(parse_data_number("-12.5e-1"), -1.25);
    EXPECT_EQ(parse_data_number("+.5"), 0.5);
    EXPECT_EQ(parse_data_number("1.7976931348623157e308"), 1.7976931348623157e308);
    EXPECT_EQ(parse_data_number("0.000000000000000000000000000000000000000001e-300"), 0.0);
    for (const char* text : {"", "+", "-", ".", "e5", "1e", "1e+", "1..2", "--1", "1-", "NAN", "Inf", "0x10",
                             "1e400", "1000000000000000000000000000000000e300", "1,5"}) {
        EXPECT_FALSE(parse_data_number(text)) << text;
    }
}

}  // namespace
}  // namespace kelvorin
