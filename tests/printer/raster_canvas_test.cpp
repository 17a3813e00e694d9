// The page bitmap: allocation, mapping, one-dot and thick lines, clipping.
#include "printer/raster_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "printer_test_support.h"

namespace kelvorin {
namespace {

using test::black_dots;
using test::picture;

// A small page whose dots are addressed directly.
RasterCanvas small_page(int width = 12, int height = 8) {
    // Code 2 gives 300 dpi; without a window the tests address dots directly.
    RasterCanvas canvas;
    EXPECT_TRUE(canvas.begin_page(width, height, 2));
    return canvas;
}

// 1350 dots need (1350 + 7) / 8 = 169 bytes a row; 32368 / 169 = 191 whole rows fit a band, so 964
// rows take 6 bands, the last holding 964 - 5 * 191 = 9 rows, 162916 bytes in all.
TEST(RasterCanvasPage, LargestPagesSplitIntoBandsOfWholeRows) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(1350, 964, 2));
    EXPECT_EQ(canvas.bytes_per_row(), 169);
    EXPECT_EQ(canvas.rows_per_band(), 191);
    EXPECT_EQ(canvas.band_count(), 6);
    EXPECT_EQ(canvas.band_size(5), 9u * 169u);
    EXPECT_EQ(canvas.dpi(), 300);
    std::size_t total = 0;
    for (int b = 0; b < canvas.band_count(); ++b) {
        EXPECT_LE(canvas.band_size(b), 32368u);
        total += canvas.band_size(b);
    }
    EXPECT_EQ(total, 162916u);
    // Row addressing: band r / 191, offset (r mod 191) * 169 within it.
    EXPECT_EQ(canvas.row_address(191) - canvas.row_address(190), 169);
    EXPECT_EQ(canvas.row_address(963) - canvas.row_address(0), 963 * 169);
    EXPECT_EQ(canvas.row_address(964), nullptr);
    EXPECT_EQ(canvas.row_address(-1), nullptr);

    // 1185 dots take 149 bytes a row, 217 rows a band, so 846 rows need 4 bands.
    ASSERT_TRUE(canvas.begin_page(1185, 846, 1));
    EXPECT_EQ(canvas.band_count(), 4);
    EXPECT_EQ(canvas.dpi(), 150);
    EXPECT_EQ(canvas.bytes_per_row() * canvas.height_dots(), 126054);
}

TEST(RasterCanvasPage, SameSizeKeepsTheBitmapAndClearsIt) {
    RasterCanvas canvas = small_page(40, 30);
    canvas.set_line_width(3);
    canvas.fill_rect(0, 0, 39, 29);
    const std::uint8_t* before = canvas.row_address(0);
    // Same dimensions keep the old buffer and only clear it; the line width survives, while the
    // dpi follows the new code.
    ASSERT_TRUE(canvas.begin_page(40, 30, 1));
    EXPECT_EQ(canvas.row_address(0), before);
    EXPECT_EQ(black_dots(canvas), 0);
    EXPECT_EQ(canvas.line_width(), 3);
    EXPECT_EQ(canvas.dpi(), 150);

    ASSERT_TRUE(canvas.begin_page(20, 10, 2));
    // 20 dots round up to 3 bytes a row.
    EXPECT_EQ(canvas.bytes_per_row(), 3);
    EXPECT_EQ(black_dots(canvas), 0);
}

TEST(RasterCanvasPage, TooManyBandsIsReportedAndTheNextPageWorks) {
    RasterCanvas canvas;
    // 32767 dots give 4096 bytes a row, 7 rows a band: 211 rows need 31 bands.
    EXPECT_FALSE(canvas.begin_page(32767, 211, 2));
    ASSERT_TRUE(canvas.failure().has_value());
    EXPECT_EQ(canvas.failure()->text(), "Too many memory segments required");
    canvas.set_window(0, 140, 0, 100);
    canvas.move_to(10, 10);
    canvas.draw_to(50, 50);  // does nothing, ends nothing
    // A row wider than a whole band can never fit.
    EXPECT_FALSE(canvas.begin_page(300000, 1, 2));
    EXPECT_EQ(canvas.failure()->text(), "Too many memory segments required");

    // 210 rows at 7 a band are exactly 30 bands, which is still accepted.
    EXPECT_TRUE(canvas.begin_page(32767, 210, 2));
    EXPECT_EQ(canvas.band_count(), 30);
    EXPECT_FALSE(canvas.failed());
}

TEST(RasterCanvasPage, EmptyPageSizeDrawsNothing) {
    RasterCanvas canvas;
    // A negative width still succeeds but leaves zero rows, so drawing becomes a no-op.
    EXPECT_TRUE(canvas.begin_page(-100, 50, 1));
    EXPECT_EQ(canvas.height_dots(), 0);
    canvas.set_window(0, 140, 0, 100);
    canvas.move_to(0, 0);
    canvas.draw_to(140, 100);
    EXPECT_EQ(canvas.row_address(0), nullptr);
}

// Columns are x times the scale truncated toward zero; rows are 964 minus y times the scale,
// truncated: 99.99 gives 963.9, so 963, so row 1, and x -0.05 gives -0.48, so column 0.
TEST(RasterCanvasMapping, TruncatesTowardZeroWithRowsGrowingDownward) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(1350, 964, 2));
    canvas.set_window(0, 140, 0, 100);
    EXPECT_DOUBLE_EQ(canvas.x_scale(), 1350.0 / 140.0);
    EXPECT_DOUBLE_EQ(canvas.y_scale(), 9.64);
    struct Case {
        double x, y;
        int col, row;
    } cases[] = {
        {0.0, 100.0, 0, 0},
        {140.0, 0.0, 1350, 964},     // one past each edge: off the page, no error
        {-0.05, 50.0, 0, 482},       // a fraction left of the window still maps to 0
        {70.0, 50.0, 675, 482},
        {1.0, 99.99, 9, 1},
    };
    for (const auto& c : cases) {
        canvas.move_to(c.x, c.y);
        EXPECT_EQ(canvas.cur_col(), c.col) << c.x;
        EXPECT_EQ(canvas.cur_row(), c.row) << c.y;
    }
    EXPECT_FALSE(canvas.failed());
}

TEST(RasterCanvasSpans, MaskTablesCoverPartialAndWholeBytes) {
    RasterCanvas canvas = small_page(32, 4);
    canvas.fill_span(0, 3, 5);    // inside one byte
    canvas.fill_span(1, 21, 6);   // either order, three bytes
    canvas.fill_span(2, 0, 31);   // whole row
    canvas.plot_dot(9, 3);
    // Dots 3 to 5 are bits 0x10, 0x08 and 0x04 of byte 0.
    EXPECT_EQ(canvas.row_address(0)[0], 0x1C);
    const std::uint8_t* r1 = canvas.row_address(1);
    // Dots 6 and 7 end byte 0, byte 1 is whole, and 16 to 21 are the top six bits of byte 2.
    EXPECT_EQ(r1[0], 0x03);
    EXPECT_EQ(r1[1], 0xFF);
    EXPECT_EQ(r1[2], 0xFC);
    EXPECT_EQ(r1[3], 0x00);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(canvas.row_address(2)[i], 0xFF);
    // Dot 9 is the second bit of byte 1.
    EXPECT_EQ(canvas.row_address(3)[1], 0x40);
}

TEST(RasterCanvasLines, OneDotLinesIncludeBothEnds) {
    RasterCanvas canvas = small_page(8, 6);
    canvas.draw_line(1, 1, 6, 3);  // x-major, row going down
    EXPECT_EQ(picture(canvas, 8, 4),
              "........\n"
              ".##.....\n"
              "...##...\n"
              ".....##.\n");
    ASSERT_TRUE(canvas.begin_page(8, 6, 2));
    canvas.draw_line(2, 0, 0, 4);  // y-major, column going left
    EXPECT_EQ(picture(canvas, 3, 5),
              "..#\n"
              "..#\n"
              ".#.\n"
              ".#.\n"
              "#..\n");
    ASSERT_TRUE(canvas.begin_page(8, 6, 2));
    canvas.draw_line(6, 3, 1, 1);  // the same line drawn backwards
    EXPECT_EQ(picture(canvas, 8, 4),
              "........\n"
              ".##.....\n"
              "...##...\n"
              ".....##.\n");
    ASSERT_TRUE(canvas.begin_page(8, 6, 2));
    canvas.draw_line(3, 4, 3, 4);
    EXPECT_EQ(black_dots(canvas), 1);
}

TEST(RasterCanvasLines, DrawToUsesTheLineWidth) {
    RasterCanvas canvas;
    ASSERT_TRUE(canvas.begin_page(1350, 964, 2));
    canvas.set_window(0, 140, 0, 100);
    // Row 100 is 864 dots above the bottom: y = 864.5 / 9.64.
    const double y = 864.5 / 9.64;
    canvas.set_line_width(4);
    canvas.move_to(10, y);
    ASSERT_EQ(canvas.cur_row(), 100);
    canvas.draw_to(20, y);
    for (int r = 95; r <= 105; ++r) {
        const bool inked = canvas.row_address(r)[15] != 0;
        // Width 4 spans rows 98 to 101, two above the centre row and one below.
        EXPECT_EQ(inked, r >= 98 && r <= 101) << "row " << r;
    }
    // x 20 maps to 20 * 1350 / 140 = 192.9, truncated to 192.
    EXPECT_EQ(canvas.cur_col(), 192);

    ASSERT_TRUE(canvas.begin_page(1350, 964, 2));
    canvas.set_line_width(1);
    canvas.move_to(50, 50);
    canvas.draw_to(50, 50);
    EXPECT_EQ(black_dots(canvas), 1);
}

TEST(RasterCanvasThickLines, HorizontalAndVerticalAreExactlyWDots) {
    for (int w = 2; w <= 6; ++w) {
        RasterCanvas canvas = small_page(24, 24);
        canvas.draw_thick_line(5, 12, 15, 12, w);
        EXPECT_EQ(black_dots(canvas), 11 * w) << w;
        // The extra row of an even width lies above.
        EXPECT_NE(canvas.row_address(12 - w / 2)[1], 0) << w;
        EXPECT_EQ(canvas.row_address(12 - w / 2 - 1)[1], 0) << w;

        ASSERT_TRUE(canvas.begin_page(24, 24, 2));
        canvas.draw_thick_line(12, 18, 12, 3, w);
        // Columns 12 - w / 2 onward over rows 3 to 18, that is 16 rows of w dots.
        EXPECT_EQ(black_dots(canvas), 16 * w) << w;
        const std::uint8_t* row = canvas.row_address(10);
        const int leftmost = 12 - w / 2;
        EXPECT_TRUE(row[leftmost / 8] & (0x80 >> (leftmost % 8))) << w;

        ASSERT_TRUE(canvas.begin_page(24, 24, 2));
        canvas.draw_thick_line(7, 7, 7, 7, w);  // zero length: w dots in one row
        EXPECT_EQ(black_dots(canvas), w) << w;
    }
}

TEST(RasterCanvasThickLines, ObliqueWidthTwoIsOneDotWide) {
    RasterCanvas canvas = small_page(8, 6);
    // Width 2 on an oblique line gives the same dots as the one-dot line.
    canvas.draw_thick_line(1, 1, 6, 3, 2);
    EXPECT_EQ(picture(canvas, 8, 4),
              "........\n"
              ".##.....\n"
              "...##...\n"
              ".....##.\n");
}

TEST(RasterCanvasThickLines, ObliqueWidthThreeIsOneFilledQuadrilateral) {
    // Corners (2,1) (8,4) (8,6) (2,3); each row filled between its two edges.
    const char* expected =
        "............\n"
        "..#.........\n"
        "..###.......\n"
        "..#####.....\n"
        "....#####...\n"
        "......###...\n"
        "........#...\n"
        "............\n";
    RasterCanvas canvas = small_page(12, 8);
    canvas.draw_thick_line(2, 2, 8, 5, 3);
    EXPECT_EQ(picture(canvas, 12, 8), expected);
    ASSERT_TRUE(canvas.begin_page(12, 8, 2));
    // Drawing from the other end must give the same dots, so the fill does not depend on
    // direction.
    canvas.draw_thick_line(8, 5, 2, 2, 3);  // end points in either order
    EXPECT_EQ(picture(canvas, 12, 8), expected);
}

TEST(RasterCanvasThickLines, EveryRowGetsOnePointFromEachSide) {
    RasterCanvas canvas = small_page(200, 200);
    const int lines[][4] = {{10, 10, 150, 40}, {150, 10, 20, 180}, {100, 5, 103, 190}, {5, 100, 190, 101}};
    for (const auto& l : lines) {
        for (int w = 3; w <= 6; ++w) {
            canvas.draw_thick_line(l[0], l[1], l[2], l[3], w);
            const auto& points = canvas.edge_points();
            // The points come in pairs, one for each side of the same row, and each pair's row is
            // one below the previous pair's.
            ASSERT_EQ(points.size() % 2, 0u);
            for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
                EXPECT_EQ(points[i].row, points[i + 1].row);
                if (i + 2 < points.size()) {
                    EXPECT_EQ(points[i + 2].row, points[i].row + 1);
                }
            }
        }
    }
    EXPECT_FALSE(canvas.failed());
}

TEST(RasterCanvasClipping, OffPageDotsAreDroppedAndNothingEnds) {
    RasterCanvas canvas = small_page(13, 6);
    canvas.draw_thick_line(-20, 0, 40, 0, 6);  // rows -3..2, past both sides
    // The line crosses the whole page, so row 0 is black from column 0.
    EXPECT_EQ(canvas.row_address(0)[0], 0xFF);
    EXPECT_EQ(canvas.row_address(2)[1], 0xF8);  // dots past column 12 stay white
    EXPECT_EQ(canvas.row_address(3)[0], 0x00);
    canvas.plot_dot(13, 1);
    canvas.plot_dot(-1, 1);
    canvas.plot_dot(0, 6);
    canvas.fill_span(-1, 0, 5);
    canvas.vertical_run(12, -10, 100);
    canvas.draw_line(-5, -5, 30, 30);
    canvas.draw_thick_line(12, -100, -50, 100, 5);
    EXPECT_FALSE(canvas.failed());
    // Bits 0x07 of byte 1 are columns 13 to 15, past the 13-dot width; they stay clear even beside
    // the vertical run at column 12.
    EXPECT_EQ(canvas.row_address(5)[1] & 0x07, 0);
}

TEST(RasterCanvasClipping, LinesReachingFarOffThePageKeepTheirOnPagePart) {
    RasterCanvas near;
    RasterCanvas far;
    ASSERT_TRUE(near.begin_page(1350, 964, 2));
    ASSERT_TRUE(far.begin_page(1350, 964, 2));
    for (RasterCanvas* c : {&near, &far}) {
        c->set_window(0, 140, 0, 100);
        c->set_line_width(5);
    }
    // The same straight line: from inside the clip margin, and from far away.
    near.move_to(-100, 50);
    near.draw_to(70, 50);
    far.move_to(-1.0e12, 50);
    far.draw_to(70, 50);
    EXPECT_EQ(test::picture(near, 1350, 964), test::picture(far, 1350, 964));
    // x 70 maps to column 675, so 676 columns of 5 rows.
    EXPECT_EQ(black_dots(far), 676 * 5);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Non-finite and huge coordinates must be dropped without failing the page.
    far.move_to(nan, 50);
    far.draw_to(70, inf);
    far.draw_to(1e308, -1e308);
    far.draw_to(-1e308, 1e308);
    EXPECT_FALSE(far.failed());
}

TEST(RasterCanvasEdgePoints, AFullListAbandonsTheLineAndThePrint) {
    RasterCanvas canvas;
    // One byte a row allows 30 * 32368 rows: tall enough to overflow the list.
    ASSERT_TRUE(canvas.begin_page(8, 6000, 2));
    // A 6000-row thick line needs more edge points than the list holds, so the canvas fails with
    // that count in its message.
    canvas.draw_thick_line(1, 0, 6, 5999, 4);
    ASSERT_TRUE(canvas.failed());
    EXPECT_EQ(canvas.failure()->text(), "Too many array points: 2500");
    EXPECT_TRUE(canvas.edge_points().empty());
    // After the failure the edge list is empty and the page holds no black dots.
    EXPECT_EQ(black_dots(canvas), 0);
    canvas.fill_span(0, 0, 7);  // a failed page takes no more dots
    EXPECT_EQ(black_dots(canvas), 0);
    ASSERT_TRUE(canvas.begin_page(8, 6000, 2));
    EXPECT_FALSE(canvas.failed());
    // A fresh page clears the failure, and a 1000-row line fits in the list.
    canvas.draw_thick_line(1, 0, 6, 1000, 4);
    EXPECT_FALSE(canvas.failed());
}

}  // namespace
}  // namespace kelvorin
