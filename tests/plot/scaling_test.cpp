/*
 * Tests the scaling that turns data ranges into a plot frame. init_plot_area sizes the window from
 * the title and tick mode, compute_scaling chooses each axis's tick origin, top, step and scale,
 * and place_axes then positions the window and the axis lines. The fixture runs the first two in
 * that order and also tests select_ticks, refit_ticks, find_data_ranges and the label formats as
 * free functions. The last test drives whole command sessions, so the frame comes from the
 * dispatcher's PLOT.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "plot/label_format.h"
#include "plot/plot_frame.h"
#include "plot_session.h"
#include "plot_test_support.h"

namespace kelvorin::plot {
namespace {

using plot_test::fill_cartesian;
using plot_test::StringOutput;

// gtest builds a fresh fixture for each TEST_F, so settings, points and frame start from their
// defaults in every test.
class ScalingTest : public ::testing::Test {
protected:
    PlotSettings settings;
    PointBuffer points;
    PlotFrame frame;
    StringOutput out;

    // The area must be sized before scaling, because scaling reads the window ranges: the trace's
    // winrange values 110 and 81.333 are the with-ticks width and height from the area cases.
    void scale(bool trace = false) {
        init_plot_area(frame, settings);
        // Tick selection is asked for when labels or the grid are on, and a trace is written only
        // when the caller passes true.
        compute_scaling(frame, settings, points, settings.label_on || settings.grid_on,
                        trace ? PlotTrace(&out) : PlotTrace());
    }
};

TEST_F(ScalingTest, PlotAreaFollowsTitleAndTickMode) {
    // A title takes 8.3333 of the height, and tick mode takes 10.3333 of the height and 26.5 of
    // the width. The two add up: 91.6667 - 8.3333 - 10.3333 gives the 73.0 case.
    struct Case { bool title; bool ticks; double height; double width; } cases[] = {
        {false, false, 91.6667, 136.5}, {true, false, 83.3333, 136.5},
        {false, true, 81.3333, 110.0}, {true, true, 73.0, 110.0}};
    for (const auto& c : cases) {
        settings.title = c.title ? "T" : "";
        settings.label_on = c.ticks;
        init_plot_area(frame, settings);
        EXPECT_NEAR(frame.ywinmax - frame.ywinmin, c.height, 1e-4);
        EXPECT_NEAR(frame.xwinmax - frame.xwinmin, c.width, 1e-9);
    }
}

TEST_F(ScalingTest, DefaultSineGetsTicksAndAxisPlacement) {
    fill_cartesian(settings, points, 0, 100, 0, kTwoPi, [](double x) { return std::sin(x); });
    scale();
    // Each tick spans the same window length: 4 x ticks over 8 units at scale 10 and 4 y ticks
    // over 2 units at scale 40 both give 80.
    EXPECT_DOUBLE_EQ(frame.xticstep, 2);
    EXPECT_DOUBLE_EQ(frame.xorg, 0);
    EXPECT_DOUBLE_EQ(frame.xtop, 8);
    EXPECT_EQ(frame.numxtic, 4);
    EXPECT_EQ(frame.numxsub, 4);
    EXPECT_DOUBLE_EQ(frame.xscale, 10);
    EXPECT_DOUBLE_EQ(frame.yticstep, 0.5);
    EXPECT_DOUBLE_EQ(frame.yorg, -1);
    EXPECT_DOUBLE_EQ(frame.ytop, 1);
    EXPECT_EQ(frame.numytic, 4);
    EXPECT_EQ(frame.numysub, 5);
    EXPECT_DOUBLE_EQ(frame.yscale, 40);

    place_axes(frame, settings);
    // Centred by 15 and 0.667, then moved for the labels by 26.5 and 2.083.
    EXPECT_NEAR(frame.xwinmin, 1.75 + 15 + 26.5, 1e-9);
    EXPECT_NEAR(frame.ywinmin, 100.0 / 24 + 2.0 / 3 + 0.5 * 100.0 / 24, 1e-9);
    // y runs from -1 to 1, so the horizontal axis crosses the plot (mode 1). x starts at 0, so the
    // vertical axis sits at the left edge (mode 0).
    EXPECT_EQ(frame.xaxismode, 1);
    EXPECT_EQ(frame.yaxismode, 0);
    // y = 0 is 1 unit above yorg = -1, and at scale 40 that puts the axis 40 above the window
    // bottom.
    EXPECT_NEAR(frame.xaxispos, frame.ywinmin + 40, 1e-9);
    EXPECT_DOUBLE_EQ(frame.yaxispos, frame.xwinmin);
}

TEST_F(ScalingTest, ConstantFunctionTraceIsExact) {
    fill_cartesian(settings, points, 0, 100, 0, kTwoPi, [](double) { return 5.0; });
    settings.debug_on = 1;
    scale(true);
    // A constant range collapses to 5..5. The trace shows a first pick of 5..7 with 4 ticks, then
    // 5..6 with 2 ticks of 0.5, and 1 unit at scale 40 again spans 2 ticks.
    EXPECT_DOUBLE_EQ(frame.yorg, 5);
    EXPECT_DOUBLE_EQ(frame.ytop, 6);
    EXPECT_DOUBLE_EQ(frame.yticstep, 0.5);
    EXPECT_EQ(frame.numytic, 2);
    EXPECT_DOUBLE_EQ(frame.yscale, 40);
    EXPECT_EQ(out.text(),
              "range 0 to 6.28319 and 5 to 5\n"
              "\ns1: vmin=0.000000, vmax=6.283185, winrange=110.000000\n"
              "s1: first base=0.000000, top=10.000000, ticstep=2.000000, num tic=5.000000\n"
              "s1: numtic=4.000000, basetic=0.000000, ticstep=2.000000, vmax=6.283185\n"
              "s1: basetic=0.000000, toptic=8.000000, numtic=4.000000, ticstep=2.000000\n"
              "\ns1: vmin=5.000000, vmax=6.000000, winrange=81.333333\n"
              "s1: first base=5.000000, top=7.000000, ticstep=0.500000, num tic=4.000000\n"
              "s1: numtic=2.000000, basetic=5.000000, ticstep=0.500000, vmax=6.000000\n"
              "s1: basetic=5.000000, toptic=6.000000, numtic=2.000000, ticstep=0.500000\n"
              "yorg=5 ytop=6 yscale=40\n"
              "yticstep=0.5  numytic=2\n"
              "xmin=0.000000, xmax=6.283185, ymin=5.000000, ymax=5.000000\n"
              "xwinmin=1.750000, xwinmax=111.750000, ywinmin=4.166667, ywinmax=85.500000\n"
              "X: org=0.000000, top=8.000000, ticstep=2.000000, numtic=4\n"
              "Y: org=5.000000, top=6.000000, ticstep=0.500000, numtic=2\n");
}

// Without a trace the output stays empty, even though the ranges are computed the same way.
TEST_F(ScalingTest, NoTraceWithoutOutput) {
    fill_cartesian(settings, points, 0, 100, 0, kTwoPi, [](double x) { return x; });
    scale(false);
    EXPECT_EQ(out.text(), "");
}

// x runs 0..1 and y runs 0..10. With a common scale, x is refitted with step 5 to 0..5 in one
// tick, which gives scale 4, and the trace shows the s2 lines and "Adjusted X".
TEST_F(ScalingTest, CommonScaleRefitsTheWiderAxis) {
    fill_cartesian(settings, points, 0, 100, 0, 1, [](double x) { return 10 * x; });
    settings.commonscale_on = 1;
    settings.debug_on = 1;
    scale(true);
    EXPECT_DOUBLE_EQ(frame.xorg, 0);
    EXPECT_DOUBLE_EQ(frame.xtop, 5);
    EXPECT_EQ(frame.numxtic, 1);
    EXPECT_DOUBLE_EQ(frame.xscale, 4);
    EXPECT_DOUBLE_EQ(frame.xticstep, 5);
    EXPECT_NE(out.text().find("s2 in: vmin=0.000000, vmax=1.000000, ticstep=5.000000\n"
                              "s2 end: basetic=0.000000, toptic=5.000000, numtic=1\n"
                              "Adjusted X\n"),
              std::string::npos);
}

TEST(RefitTicks, PlacesTicksOfAGivenStep) {
    struct Case { double vmin, vmax, step, org, top; int numtic; } cases[] = {
        {3, 4, 0.5, 3, 4, 2}, {-0.3, 0.2, 0.5, -0.5, 0.5, 2}};
    for (const auto& c : cases) {
        const RefitTicks r = refit_ticks(c.vmin, c.vmax, 110.0, c.step, PlotTrace());
        EXPECT_DOUBLE_EQ(r.org, c.org) << c.vmin;
        EXPECT_DOUBLE_EQ(r.top, c.top) << c.vmin;
        EXPECT_EQ(r.numtic, c.numtic) << c.vmin;
    }
}

// Even with no room at all, the step stays positive and the ticks still enclose -0.37..12.9,
// allowing 1% of a step at the top.
TEST(SelectTicks, TooSmallARoomStillGivesTicksThatEncloseTheData) {
    for (double room : {0.0, 10.0, 30.0}) {
        const AxisTicks t = select_ticks(-0.37, 12.9, room, PlotTrace());
        EXPECT_GT(t.ticstep, 0);
        EXPECT_LE(t.org, -0.37);
        EXPECT_GE(t.top + t.ticstep * 0.01, 12.9);
        EXPECT_GE(t.numtic, 1);
    }
}

TEST(SelectTicks, HugeConstantValueGetsAFiniteStep) {
    const AxisTicks t = select_ticks(1e17, 1e17, 81.3, PlotTrace());
    EXPECT_TRUE(std::isfinite(t.scale));
    EXPECT_GT(t.ticstep, 0);
    EXPECT_GE(t.numtic, 1);
}

// For polar plots, both axes reach 0 and share one scale, with tick mode on and off.
TEST_F(ScalingTest, PolarForcesOriginAndCommonScale) {
    settings.plot_kind = kKindPolar;
    settings.numpoints = 3;
    plot_test::define_slot(settings, 0);
    const double xs[] = {1, 2, 1.5}, ys[] = {1, 3, 2};
    for (int r = 0; r < 3; ++r) {
        points.x_values[r][0] = xs[r];
        points.y_values[r][0] = ys[r];
    }
    for (bool ticks : {true, false}) {
        settings.label_on = ticks;
        scale();
        EXPECT_LE(frame.xorg, 0.0);
        EXPECT_LE(frame.yorg, 0.0);
        EXPECT_NEAR(frame.xscale, frame.yscale, 1e-12) << ticks;
    }
}

// Without ticks the x axis is fitted exactly to -9..-2, so the 136.5 no-tick width is spread over
// 7 units.
TEST_F(ScalingTest, FittedAllNegativeXPutsVerticalAxisAtRight) {
    fill_cartesian(settings, points, 0, 50, -9, -2, [](double x) { return x * x; });
    settings.label_on = 0;
    scale();
    EXPECT_DOUBLE_EQ(frame.xorg, -9);
    EXPECT_DOUBLE_EQ(frame.xtop, -2);
    EXPECT_DOUBLE_EQ(frame.xscale, 136.5 / 7);
    place_axes(frame, settings);
    EXPECT_EQ(frame.yaxismode, 2);
    EXPECT_NEAR(frame.yaxispos, frame.xwinmax, 1e-9);
    EXPECT_EQ(frame.xaxismode, 0);  // all y positive: along the bottom
    EXPECT_DOUBLE_EQ(frame.xaxispos, frame.ywinmin);
}

// y runs -2..-1, all negative, so the horizontal axis sits at the top of the y ticks (mode 2).
TEST_F(ScalingTest, AllNegativeYPutsHorizontalAxisAlongTheTop) {
    fill_cartesian(settings, points, 0, 50, 1, 2, [](double x) { return -x; });
    scale();
    place_axes(frame, settings);
    EXPECT_EQ(frame.xaxismode, 2);
    EXPECT_NEAR(frame.xaxispos, frame.ywinmin + frame.numytic * kWinTic, 1e-9);
}

// Fitted with a common scale, x stays symmetric about zero.
TEST_F(ScalingTest, FittedCommonScaleWidensAroundZero) {
    fill_cartesian(settings, points, 0, 3, -1, 1, [](double x) { return 10 * x; });
    settings.label_on = 0;
    settings.commonscale_on = 1;
    scale();
    EXPECT_NEAR(frame.xscale, frame.yscale, 1e-12);
    EXPECT_NEAR(frame.xorg, -frame.xtop, 1e-12);  // zero stays in the middle
}

// Only the first data_count rows count, so the fourth row (100, 100) is left out of the ranges.
TEST_F(ScalingTest, DataKindUsesColumnZeroOverDataCount) {
    settings.plot_kind = kKindData;
    settings.data_count = 3;
    const double xs[] = {4, -2, 7, 100}, ys[] = {1, 9, -3, 100};
    for (int r = 0; r < 4; ++r) {
        points.x_values[r][0] = xs[r];
        points.y_values[r][0] = ys[r];
    }
    const DataRanges d = find_data_ranges(settings, points);
    EXPECT_EQ(d.xmin, -2);
    EXPECT_EQ(d.xmax, 7);
    EXPECT_EQ(d.ymin, -3);
    EXPECT_EQ(d.ymax, 9);
}

// 3 * 0.1 - 0.3 is a tiny nonzero value in binary floating point, and its presence moves that axis
// to the exponent format.
TEST(LabelFormat, ChoosesOneFormatPerAxis) {
    struct Case { std::vector<double> values; const char* format; } cases[] = {
        {{0, 0.5, 1, 1.5, 2}, "%3.1lf"},
        {{0, 2, 4, 6, 8}, "%1.0lf"},
        {{-1, -0.5, 0, 0.5, 1}, "%4.1lf"},
        {{0, 500000, 1000000, 1500000, 2000000}, "%7.1lE"},
        {{-0.3, 3 * 0.1 + (-0.3), 0.3}, "%9.3lE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_label_format(static_cast<int>(c.values.size()), c.values.data()).format,
                  c.format);
    }
    const double v[] = {0, 0.5, 2};
    const LabelFormat f = choose_label_format(3, v);
    EXPECT_DOUBLE_EQ(f.width, 6.0);
    EXPECT_EQ(format_label(f.format, 2), "2.0");
    EXPECT_EQ(format_label("%7.1lE", 1500000), "1.5E+06");
}

TEST(Scaling, AFixedYRangeIsScaledAsAskedAlsoWithTheOrigin) {
    struct Case {
        std::vector<const char*> commands;
        double yorg, ytop;
    };
    const Case cases[] = {
        // The data reach -3..3; the axis shows 2..3, rounded as x is.
        {{"Y=3*SIN(X)", "YRANGE 2,3"}, 2, 3},
        {{"Y=3*SIN(X)", "YRANGE 2,3", "ORIGIN ON"}, 2, 3},
        {{"Y=3*SIN(X)", "YRANGE 2.05,2.95", "LABEL OFF"}, 2.05, 2.95},
        // Without it the data are fitted as always.
        {{"Y=3*SIN(X)", "ORIGIN ON"}, -4, 4},
    };
    // Each case uses a new session, runs its commands one at a time, then PLOT, and reads the
    // frame that PLOT left.
    for (const Case& c : cases) {
        plot_test::PlotSession p;
        for (const char* command : c.commands) p.run({command});
        p.run({"PLOT"});
        EXPECT_DOUBLE_EQ(p.frame().yorg, c.yorg) << c.commands.back();
        EXPECT_DOUBLE_EQ(p.frame().ytop, c.ytop) << c.commands.back();
    }
    // Polar kinds keep their common scale: the fixed range is widened
    // about its middle to the scale of x, never narrowed.
    plot_test::PlotSession polar;
    // R=1 with a fixed range of -0.5..0.5 must end wider than asked once y takes x's scale.
    polar.run({"R=1", "YRANGE -0.5,0.5", "LABEL OFF", "PLOT"});
    EXPECT_DOUBLE_EQ(polar.frame().xscale, polar.frame().yscale);
    EXPECT_LT(polar.frame().yorg, -0.5);
    EXPECT_GT(polar.frame().ytop, 0.5);
}

}  // namespace
}  // namespace kelvorin::plot
