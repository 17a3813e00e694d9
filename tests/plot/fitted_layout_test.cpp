// The fitted layout, as the pictures and text cells get it: nothing placed
// overlaps anything else or leaves the picture, at any size from 50 x 14
// cells and 320 x 200 pixels up; the axes run exactly over the view, a pan
// by a tenth moves the labels by a tenth, ticks stand at 1, 2 or 5 times a
// power of ten, and rounding noise near zero is written as 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/fitted_layout.h"
#include "plot/plot_session.h"
#include "plot/tick_labels.h"
#include "render/smooth_text_measure.h"

namespace kelvorin::plot {
namespace {

using plot_test::PlotSession;

struct Box {
    double left, bottom, right, top;
};

Box box_of(const PlacedText& t) { return {t.box.left, t.box.top - t.box.height, t.box.left + t.box.width, t.box.top}; }

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right - 1e-9 && b.left < a.right - 1e-9 && a.bottom < b.top - 1e-9 && b.bottom < a.top - 1e-9;
}

render::SmoothFont& font() {
    static render::SmoothFont font(
        []() -> std::optional<std::string> { return std::string(KELVORIN_TEST_SOURCE_DIR "/fonts/DejaVuSans.ttf"); });
    return font;
}

// A session's plot, prepared, laid out for a target.
struct Laid {
    PlotSession p;
    FittedLayout layout;
    explicit Laid(std::initializer_list<const char*> commands) {
        p.run(commands);
        EXPECT_TRUE(p.driver().prepare_plot());
    }
    const FittedLayout& at(const PlotTarget& target, const PlotView& view = {}) {
        const PlotRequest request{p.session.settings, view, std::nullopt};
        layout = lay_out_fitted(request, find_data_ranges(p.session.settings, p.session.points), p.session.points,
                                target);
        return layout;
    }
};

void expect_nothing_overlaps(const FittedLayout& l, double width, double height, const std::string& what) {
    std::vector<Box> boxes;
    for (const PlacedText& t : l.labels) boxes.push_back(box_of(t));
    if (l.title) boxes.push_back(box_of(*l.title));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        EXPECT_TRUE(b.left >= -1e-9 && b.right <= width + 1e-9 && b.bottom >= -1e-9 && b.top <= height + 1e-9)
            << what << ": text " << i << " leaves the picture";
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(b, boxes[j])) << what << ": texts " << j << ", " << i;
        // No text on the axis lines (the left and bottom edges of the area)
        // nor inside the area.
        EXPECT_FALSE(overlap(b, {l.left, l.bottom, l.right, l.top})) << what << ": text " << i << " in the plot area";
    }
    // The legend stays inside the area.
    if (!l.legend.empty()) {
        EXPECT_GE(l.legend_left, l.left - 1e-9) << what;
        EXPECT_LE(l.legend_right, l.right + 1e-9) << what;
        EXPECT_GE(l.legend_bottom, l.bottom - 1e-9) << what;
        EXPECT_LE(l.legend_top, l.top + 1e-9) << what;
    }
}

TEST(FittedLayout, NothingOverlapsAtAnySize) {
    const std::initializer_list<const char*> plots[] = {
        {"TITLE Four functions of the sine", "GRID ON", "Y1=SIN(X)", "Y2=COS(X)", "Y3=SIN(2*X)/2", "Y4=J0(X)"},
        {"TITLE Large values", "Y1=1E7*X", "DOMAIN -3,3"},
        {"Y1=1E-6*SIN(X)", "DOMAIN -1000,1000"},
        {"TITLE A circle", "R=1"},
    };
    const int pixels[][2] = {{320, 200}, {400, 300}, {640, 480}, {1280, 800}, {1920, 1080}, {200, 120}};
    const int cells[][2] = {{50, 14}, {60, 20}, {80, 24}, {100, 30}, {200, 60}, {30, 10}};
    for (const auto& commands : plots) {
        Laid laid(commands);
        for (const auto& [w, h] : pixels) {
            const double em = label_em_for(w, h);
            const render::SmoothTextMeasure measure(font(), em, em * kTitleScale);
            PlotTarget target{PlotLayout::fitted, double(w), double(h), 1.0, &measure, Theme::light, em / 12};
            const FittedLayout& l = laid.at(target);
            const std::string what = *commands.begin() + (" at " + std::to_string(w) + "x" + std::to_string(h));
            expect_nothing_overlaps(l, w, h, what);
            if (w >= 320) {
                EXPECT_GE(l.x_ticks.size(), 2u) << what;
                EXPECT_GE(l.y_ticks.size(), 2u) << what;
            }
        }
        const CellTextMeasure measure;
        for (const auto& [c, r] : cells) {
            const PlotTarget target = text_cell_target(c, r, 0.5, measure, Theme::dark);
            const std::string what = *commands.begin() + (" in " + std::to_string(c) + "x" + std::to_string(r));
            const FittedLayout& l = laid.at(target);
            expect_nothing_overlaps(l, target.width, target.height, what);
            // Every text stands on whole cells.
            for (const PlacedText& t : l.labels) {
                EXPECT_EQ(std::fmod(t.box.left, 2), 0) << what;
                EXPECT_EQ(std::fmod(t.box.top, 4), 0) << what;
            }
        }
    }
}

TEST(FittedLayout, AxesRunExactlyOverTheViewAndPanWithIt) {
    Laid laid({"Y1=SIN(X)", "DOMAIN 0,8"});
    const double em = 16;
    const render::SmoothTextMeasure measure(font(), em, em * kTitleScale);
    const PlotTarget target{PlotLayout::fitted, 1280, 800, 1.0, &measure, Theme::light, em / 12};
    // Without a view: x over the domain, y over the data and a margin.
    const FittedLayout& plain = laid.at(target);
    EXPECT_DOUBLE_EQ(plain.mapping.x.low, 0);
    EXPECT_DOUBLE_EQ(plain.mapping.x.high, 8);
    EXPECT_LT(plain.mapping.y.low, -0.99);
    EXPECT_GT(plain.mapping.y.low, -1.1);
    EXPECT_DOUBLE_EQ(plain.mapping.to_x(0), plain.left);
    EXPECT_DOUBLE_EQ(plain.mapping.to_x(8), plain.right);
    // A view of 0.8 to 8.8: its ends at the area's edges, every label a
    // tenth of the width further left than before.
    PlotView view;
    view.x = ValueRange{0.8, 8.8};
    view.y = ValueRange{-1, 1};
    const FittedLayout before = laid.at(target, PlotView{ValueRange{0, 8}, ValueRange{-1, 1}, std::nullopt});
    const FittedLayout& panned = laid.at(target, view);
    EXPECT_DOUBLE_EQ(panned.mapping.to_x(0.8), panned.left);
    EXPECT_DOUBLE_EQ(panned.mapping.to_x(8.8), panned.right);
    for (const double v : {2.0, 4.0, 6.0})
        EXPECT_NE(std::find(before.x_ticks.begin(), before.x_ticks.end(), v), before.x_ticks.end()) << v;
    // Where a value stands across the area, as a share of its width.
    auto across = [](const FittedLayout& l, double v) { return (l.mapping.to_x(v) - l.left) / (l.right - l.left); };
    for (const double v : {2.0, 4.0, 6.0}) EXPECT_NEAR(across(panned, v), across(before, v) - 0.1, 1e-12) << v;
}

TEST(FittedLayout, TheLegendTakesTheCornerTheCurvesCoverLeast) {
    const CellTextMeasure measure;
    const PlotTarget target = text_cell_target(80, 24, 0.5, measure, Theme::dark);
    struct Case {
        std::initializer_list<const char*> commands;
        bool top, right;
    } cases[] = {
        // A line rising to the top right corner leaves the top left free.
        {{"Y1=X", "DOMAIN 0,10", "YRANGE 0,10"}, true, false},
        // One falling from the top left leaves the top right free.
        {{"Y1=-X", "DOMAIN 0,10", "YRANGE -10,0"}, true, true},
        // A line along the top leaves the bottom corners.
        {{"Y1=1+0*X", "DOMAIN 0,10", "YRANGE 0,1"}, false, true},
    };
    for (const Case& c : cases) {
        Laid laid(c.commands);
        const FittedLayout& l = laid.at(target);
        ASSERT_EQ(l.legend.size(), 1u) << *c.commands.begin();
        EXPECT_EQ(l.legend[0].text, *c.commands.begin());
        const double middle_x = (l.left + l.right) / 2, middle_y = (l.bottom + l.top) / 2;
        EXPECT_EQ(l.legend_bottom > middle_y, c.top) << *c.commands.begin();
        EXPECT_EQ(l.legend_left > middle_x, c.right) << *c.commands.begin();
    }
    // LEGEND OFF: none.
    Laid off({"Y1=X", "LEGEND OFF"});
    EXPECT_TRUE(off.at(target).legend.empty());
}

TEST(TickLabels, StepsDecimalsAndZero) {
    struct Case {
        std::vector<double> values;
        double step, span;
        std::vector<std::string> labels;
    } cases[] = {
        {{0, 0.5, 1}, 0.5, 1, {"0.0", "0.5", "1.0"}},
        {{0, 2, 4}, 2, 4, {"0", "2", "4"}},
        {{-0.1, 0.1 - 0.1, 0.1}, 0.1, 0.2, {"-0.1", "0.0", "0.1"}},
        // Rounding left over where the value is 0 at the axis's scale.
        {{-2.44929e-16, 1}, 1, 2, {"0", "1"}},
        {{0, 1e6, 2e6}, 1e6, 2e6, {"0E+00", "1E+06", "2E+06"}},
        {{1.5e6, 2e6}, 5e5, 1e6, {"1.5E+06", "2.0E+06"}},
        {{-0.00002, 0, 0.00002}, 0.00002, 0.00004, {"-2E-05", "0E+00", "2E-05"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tick_label_texts(c.values, c.step, c.span), c.labels) << c.labels[0];

    const CellTextMeasure cells;
    // 1, 2 or 5 times a power of ten, labels two of their widths apart.
    for (const double length : {20.0, 60.0, 160.0, 400.0}) {
        const LaidOutTicks t = choose_axis_ticks(-3.7, 12.2, length, true, cells);
        ASSERT_GE(t.values.size(), 2u) << length;
        const double m = t.step / std::pow(10.0, std::floor(std::log10(t.step) + 1e-9));
        EXPECT_TRUE(std::fabs(m - 1) < 1e-9 || std::fabs(m - 2) < 1e-9 || std::fabs(m - 5) < 1e-9) << t.step;
        double widest = 0;
        for (const TextSize& s : t.sizes) widest = std::max(widest, s.width);
        EXPECT_GE(t.step / (12.2 + 3.7) * length, 2 * widest) << length;
    }
}

}  // namespace
}  // namespace kelvorin::plot
