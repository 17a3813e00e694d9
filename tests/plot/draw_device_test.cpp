/*
 * Tests DrawDevice, which sends drawing calls to a GraphicsScreen and, while a page is open, to a
 * RasterCanvas. The fixture gives both the same 140 x 100 window, on a canvas of 280 x 200 dots.
 * Lit screen pixels and set canvas bits are counted to see where a line went. draw_curves is then
 * checked on cartesian, data and parametric point buffers.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "plot/draw_device.h"
#include "plot_test_support.h"

namespace kelvorin::plot {
namespace {

class DrawDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen.set_graphics_mode();
        screen.set_window(0, 0, 140, 100);
        // The fixture uses a resolution argument of 1, and a failed begin_page stops the test
        // before any drawing.
        ASSERT_TRUE(canvas.begin_page(280, 200, 1));
        canvas.set_window(0, 140, 0, 100);
        device.set_page_open(true);
    }
    int screen_pixels() const {
        int n = 0;
        for (int r = 0; r < GraphicsScreen::kHeight; ++r)
            for (int c = 0; c < GraphicsScreen::kWidth; ++c) n += screen.pixel(c, r) != 0;
        return n;
    }
    int page_dots() const {
        int n = 0;
        for (int r = 0; r < canvas.height_dots(); ++r)
            for (int b = 0; b < canvas.bytes_per_row(); ++b) n += __builtin_popcount(canvas.row_address(r)[b]);
        return n;
    }
    PlotSettings settings;
    GraphicsScreen screen;
    RasterCanvas canvas;
    DrawDevice device{screen, canvas, settings};
};

TEST_F(DrawDeviceTest, PageGetsLinesOnlyWhilePrinting) {
    // The driver opens the page only for a plot that is printed.
    struct Case { bool page_open; std::int16_t debug_on; bool screen, page; } cases[] = {
        {false, 0, true, false}, {true, 0, true, true}, {true, 1, false, false}};
    for (const auto& c : cases) {
        // Each case runs SetUp again before changing its own settings.
        SetUp();
        device.set_page_open(c.page_open);
        settings.debug_on = c.debug_on;
        device.set_color(5);
        device.set_line_width(3);
        device.move_to(10, 10);
        device.line_to(100, 60);
        EXPECT_EQ(screen_pixels() > 0, c.screen) << c.page_open << c.debug_on;
        EXPECT_EQ(page_dots() > 0, c.page) << c.page_open << c.debug_on;
        EXPECT_EQ(canvas.line_width(), 3);  // the width is stored whatever the mode
    }
}

TEST_F(DrawDeviceTest, TwoPointsGiveOneStraightSegment) {
    PointBuffer points;
    // The frame has offsets 20 and 20 and scales 10 and 5. The line y = x ends at x = 10, at (120,
    // 70), and its midpoint (5, 5) lands at (70, 45).
    plot_test::fill_cartesian(settings, points, 0, 2, 0, 10, [](double x) { return x; });
    PlotFrame frame;
    frame.xwinmin = 20, frame.ywinmin = 20, frame.xscale = 10, frame.yscale = 5;
    draw_curves(device, frame, points);
    EXPECT_EQ(screen.pixel(static_cast<int>(std::lround(screen.to_col(70))),
                           static_cast<int>(std::lround(screen.to_row(45)))),
              settings.function_color[0]);
    EXPECT_DOUBLE_EQ(screen.current_x(), 120);
    EXPECT_DOUBLE_EQ(screen.current_y(), 70);
}

TEST_F(DrawDeviceTest, SingleDataPointDrawsNothing) {
    PointBuffer points;
    // Data mode with one point has no segment to draw, yet the screen colour is still set to the
    // first function colour.
    settings.plot_kind = kKindData;
    settings.data_count = 1;
    points.x_values[0][0] = 3;
    points.y_values[0][0] = 4;
    PlotFrame frame;
    draw_curves(device, frame, points);
    EXPECT_EQ(screen_pixels(), 0);
    EXPECT_EQ(screen.color(), settings.function_color[0]);
}

TEST_F(DrawDeviceTest, ParametricSlotsUseTheirOwnXColumns) {
    PointBuffer points;
    settings.plot_kind = kKindParametric;
    settings.numpoints = 2;
    // Points are indexed [point][slot], so slot 2 holds its own x values, here a vertical segment
    // from y = 10 to y = 90.
    plot_test::define_slot(settings, 2);
    points.x_values[0][2] = 10, points.y_values[0][2] = 10;
    points.x_values[1][2] = 10, points.y_values[1][2] = 90;  // a vertical line at x = 10
    PlotFrame frame;
    draw_curves(device, frame, points);
    const int col = static_cast<int>(std::lround(screen.to_col(10)));
    EXPECT_EQ(screen.pixel(col, static_cast<int>(std::lround(screen.to_row(50)))), settings.function_color[2]);
    // The lit count must equal the rows the segment spans plus one: a one-pixel-wide line and
    // nothing else.
    EXPECT_EQ(screen_pixels(), static_cast<int>(std::lround(screen.to_row(10) - screen.to_row(90))) + 1);
}

}  // namespace
}  // namespace kelvorin::plot
