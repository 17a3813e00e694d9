#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "plot/text_cell_lines.h"
#include "plot/text_cell_picture.h"

namespace kelvorin::plot {
namespace {

TEST(TextCellPicture, PlotKeepsFourToThreeCentredInAnyGrid) {
    struct Case { int columns, rows; double aspect; int left, top, plot_columns, plot_rows; } cases[] = {
        {80, 25, 0.5, 6, 0, 67, 25},     // 25 rows of cells twice as high as wide
        {200, 60, 0.5, 20, 0, 160, 60},
        {60, 60, 0.5, 0, 18, 60, 23},    // narrow: full width, centred vertically
        {100, 30, 1.0, 30, 0, 40, 30},   // square cells
        {1, 1, 0.5, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const TextCellPicture picture(c.columns, c.rows, c.aspect);
        const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        EXPECT_EQ(picture.plot_left(), c.left) << what;
        EXPECT_EQ(picture.plot_top(), c.top) << what;
        EXPECT_EQ(picture.plot_columns(), c.plot_columns) << what;
        EXPECT_EQ(picture.plot_rows(), c.plot_rows) << what;
    }
}

// A 24 x 15 grid of square cells: the plot is 20 x 15 cells from column 2,
// 40 x 60 dots; x = 70 is dot 24 (column 12), y = 50 dot 30 (row 7).
class SmallPicture : public ::testing::Test {
protected:
    TextCellPicture picture{24, 15, 1.0};
    void line(double x0, double y0, double x1, double y1) {
        picture.move_to(x0, y0);
        picture.line_to(x1, y1);
    }
    int lit_cells() const {
        int lit = 0;
        for (int row = 0; row < picture.rows(); ++row)
            for (int column = 0; column < picture.columns(); ++column) lit += picture.cell(row, column).color >= 0;
        return lit;
    }
};

TEST_F(SmallPicture, LinesBecomeBrailleDotsInTheirCells) {
    picture.set_color(2);
    line(0, 100, 140, 100);  // the top edge: the top dot row, across the plot only
    for (int column = 2; column < 22; ++column) EXPECT_EQ(picture.cell(0, column), (TextCell{0x2809, 10})) << column;
    EXPECT_EQ(picture.cell(0, 1).color, -1);
    EXPECT_EQ(picture.cell(0, 22).color, -1);
    EXPECT_EQ(picture.cell(1, 2).color, -1);
    // A vertical line in the left dot column of its cells, all the way down.
    line(0.1, 0, 0.1, 100);
    for (int row = 1; row < 15; ++row) EXPECT_EQ(picture.cell(row, 2), (TextCell{0x2847, 10})) << row;
    // Beyond the window nothing is drawn.
    line(-50, 50, -10, 50);
    EXPECT_EQ(picture.cell(7, 1).color, -1);
}

TEST_F(SmallPicture, CurveWinsOverAxesOverGridAndGridIsDarkGrey) {
    picture.set_part(PicturePart::grid);
    picture.set_color(15);  // even a white grid is shown dark grey
    line(0, 50, 140, 50);
    picture.set_part(PicturePart::axes);
    picture.set_color(3);
    line(70, 0, 70, 100);
    picture.set_part(PicturePart::curves);
    picture.set_color(1);
    line(0, 0, 140, 100);
    picture.set_color(4);
    line(0, 100, 140, 0);
    EXPECT_EQ(picture.cell(7, 3).color, kGridCellColor);
    EXPECT_EQ(picture.cell(2, 12).color, 11);   // the axis alone: bright cyan
    EXPECT_EQ(picture.cell(7, 12).color, 12);   // where all cross: the last curve, bright red
    EXPECT_EQ(picture.cell(14, 2).color, 9);    // the first curve alone: bright blue
    EXPECT_EQ(picture.cell(14, 21).color, 12);
}

TEST_F(SmallPicture, TextIsWrittenOverDotsAndNeverOverOtherText) {
    picture.set_color(7);
    line(0, 50, 140, 50);
    // A title box 40 units wide centred at x = 70, its middle at y = 50.
    picture.text("Title", TextRole::title, TextAnchor{}, TextBox{50, 52, 40, 4, 3, 4});
    EXPECT_EQ(picture.cell(7, 10), (TextCell{U'T', 15}));
    EXPECT_EQ(picture.cell(7, 14), (TextCell{U'e', 15}));
    EXPECT_EQ(picture.cell(7, 15).character, 0x2800 + 0x24);  // the line goes on after it
    // A label centred on the same spot moves past the title, a blank between.
    picture.text("12", TextRole::label, TextAnchor{}, TextBox{66, 52, 8, 4, 3, 4});
    EXPECT_EQ(picture.cell(7, 16), (TextCell{U'1', 15}));
    EXPECT_EQ(picture.cell(7, 17), (TextCell{U'2', 15}));
    // Text near an edge stays inside the grid; text wider than the grid is cut.
    picture.text("edge", TextRole::label, TextAnchor{}, TextBox{139, 10, 1, 4, 3, 4});
    EXPECT_EQ(picture.cell(13, 23).character, U'e');
    picture.text(std::string(30, 'w'), TextRole::label, TextAnchor{}, TextBox{0, 90, 140, 4, 3, 4});
    EXPECT_EQ(picture.cell(1, 0).character, U'w');
    EXPECT_EQ(picture.cell(1, 23).character, U'w');
}

// As lines of text: every row a line without its trailing blanks; colour
// codes only with colour, each run opened by its code and each coloured line
// closed by a reset.
TEST_F(SmallPicture, WrittenAsLinesOfTextWithOrWithoutColour) {
    picture.set_color(2);
    line(0, 100, 140, 100);
    picture.set_color(4);
    picture.text("Title", TextRole::title, TextAnchor{}, TextBox{50, 52, 40, 4, 3, 4});
    std::string dots;
    for (int i = 0; i < 20; ++i) dots += "\u2809";
    const std::string rest = std::string(6, '\n') + "          Title\n" + std::string(7, '\n');
    EXPECT_EQ(text_cell_lines(picture, false), "  " + dots + "\n" + rest);
    const std::string coloured = text_cell_lines(picture, true);
    EXPECT_EQ(coloured, "  \x1b[92m" + dots + "\x1b[0m\n" + std::string(6, '\n') +
                            "          \x1b[91mTitle\x1b[0m\n" + std::string(7, '\n'));
    EXPECT_EQ(text_cell_lines(TextCellPicture(3, 2), true), "\n\n");
}

TEST_F(SmallPicture, WildCoordinatesAreClippedOrSkipped) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    picture.set_color(2);
    line(70, 1e15, 71, -1e15);  // a pole: a vertical line through the whole plot
    EXPECT_EQ(lit_cells(), 15);
    line(-1e300, -1e300, 1e300, 1e300);
    line(nan, 0, 10, 10);
    line(0, inf, 10, 10);
    line(500, 500, 900, 900);  // wholly outside
    picture.text("x", TextRole::label, TextAnchor{}, TextBox{nan, 1e300, 5, 5, 1, 1});
    EXPECT_LE(lit_cells(), 15 + 24);
    EXPECT_EQ(TextCellPicture(0, 0).cell(0, 0).color, -1);
}

}  // namespace
}  // namespace kelvorin::plot
