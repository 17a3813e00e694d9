#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/plot_picture.h"
#include "plot_session.h"

namespace kelvorin::plot {
namespace {

using plot_test::PlotSession;

// Replays a picture into plain segments and texts, each with its colour.
struct Flattened : PictureDevice {
    struct Segment {
        int color;
        double x0, y0, x1, y1;
    };
    struct Placed {
        int color;
        std::string text;
        TextRole role;
        TextAnchor anchor;
        TextBox box;
    };
    std::vector<Segment> segments;
    std::vector<Placed> texts;
    int color = -1;
    double x = 0, y = 0;

    void set_color(int index) override { color = index; }
    void set_line_weight(int) override {}
    void move_to(double nx, double ny) override { x = nx, y = ny; }
    void line_to(double nx, double ny) override {
        segments.push_back({color, x, y, nx, ny});
        x = nx, y = ny;
    }
    void text(std::string_view t, TextRole role, const TextAnchor& anchor, const TextBox& box) override {
        texts.push_back({color, std::string(t), role, anchor, box});
    }

    bool has_segment(int c, double x0, double y0, double x1, double y1) const {
        for (const Segment& s : segments)
            if (s.color == c && std::fabs(s.x0 - x0) < 1e-9 && std::fabs(s.y0 - y0) < 1e-9 &&
                std::fabs(s.x1 - x1) < 1e-9 && std::fabs(s.y1 - y1) < 1e-9)
                return true;
        return false;
    }
    int segments_in(int c) const {
        int n = 0;
        for (const Segment& s : segments) n += s.color == c;
        return n;
    }
};

Flattened flatten(const PlotPicture& picture) {
    Flattened flat;
    picture.replay(flat);
    return flat;
}

TEST(PlotPicture, RecordsTheLastPlotWithTitleCurvesAndAxes) {
    PlotSession p;
    p.run({"Y1=SIN(X)", "Y2=COS(X)", "TITLE A sine wave", "GRID ON", "PLOT"});
    const PlotFrame& f = p.frame();
    const PlotSettings& s = p.session.settings;
    const Flattened flat = flatten(p.driver().picture());

    // Both axis lines in the axes colour, where the frame places them.
    EXPECT_TRUE(flat.has_segment(s.axes_color, f.xwinmin, f.xaxispos, f.xwinmin + f.numxtic * kWinTic, f.xaxispos));
    EXPECT_TRUE(flat.has_segment(s.axes_color, f.yaxispos, f.ywinmin, f.yaxispos, f.ywinmin + f.numytic * kWinTic));
    EXPECT_GT(flat.segments_in(s.grid_color), 10);
    // Each curve in its function's colour, one segment per step between points.
    EXPECT_EQ(flat.segments_in(s.function_color[0]), s.numpoints - 1);
    EXPECT_EQ(flat.segments_in(s.function_color[1]), s.numpoints - 1);

    // The title, once, in its colour, its box where the screen drew it:
    // the same pixels of the title colour lie inside the box and none outside.
    int titles = 0;
    for (const Flattened::Placed& t : flat.texts) {
        if (t.role != TextRole::title) continue;
        ++titles;
        EXPECT_EQ(t.text, "A sine wave");
        EXPECT_EQ(t.color, s.title_color);
        // Anchored at the middle of the window's top, hanging from it.
        EXPECT_EQ(t.anchor.x, 70.0);
        EXPECT_EQ(t.anchor.y, 100.0);
        EXPECT_EQ(t.anchor.across, AlignAcross::centre);
        EXPECT_EQ(t.anchor.down, AlignDown::top);
        EXPECT_GT(t.box.width, 5.0);
        EXPECT_GT(t.box.height, t.box.ascent);
        EXPECT_GE(t.box.em, t.box.ascent);
        const int left = static_cast<int>(std::floor(p.screen().to_col(t.box.left)));
        const int right = static_cast<int>(std::ceil(p.screen().to_col(t.box.left + t.box.width)));
        const int top = static_cast<int>(std::floor(p.screen().to_row(t.box.top)));
        const int bottom = static_cast<int>(std::ceil(p.screen().to_row(t.box.top - t.box.height)));
        int inside = 0, outside = 0;
        for (int r = 0; r < 480; ++r)
            for (int c = 0; c < 640; ++c) {
                if (p.screen().pixel(c, r) != s.title_color) continue;
                (c >= left && c <= right && r >= top && r <= bottom ? inside : outside)++;
            }
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }
    EXPECT_EQ(titles, 1);
    // Every tick label of both axes in the axes colour, the ends among them,
    // anchored at its tick: centred below the X axis, ending left of the Y axis.
    std::vector<std::string> labels;
    for (const Flattened::Placed& t : flat.texts)
        if (t.role == TextRole::label) {
            EXPECT_EQ(t.color, s.axes_color) << t.text;
            labels.push_back(t.text);
            const bool on_x_axis = t.anchor.down == AlignDown::top;
            if (on_x_axis) {
                EXPECT_EQ(t.anchor.y, f.xaxispos) << t.text;
                EXPECT_EQ(t.anchor.across, AlignAcross::centre) << t.text;
            } else {
                EXPECT_EQ(t.anchor.x, f.yaxispos) << t.text;
                EXPECT_EQ(t.anchor.across, AlignAcross::right) << t.text;
                EXPECT_EQ(t.anchor.down, AlignDown::middle) << t.text;
            }
            EXPECT_GT(t.anchor.gap, 0) << t.text;
        }
    EXPECT_EQ(static_cast<int>(labels.size()), f.numxtic + f.numytic + 1);  // the origin's label is left out once
    EXPECT_NE(std::find(labels.begin(), labels.end(), "8"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "-1"), labels.end());
}

TEST(PlotPicture, ReplayGivesTheSameCallsAndEachPlotStartsAfresh) {
    PlotSession p;
    p.run({"Y=X", "TITLE First", "PLOT"});
    PlotPicture copy;
    p.driver().picture().replay(copy);
    EXPECT_EQ(copy.steps().size(), p.driver().picture().steps().size());
    ASSERT_EQ(copy.texts().size(), p.driver().picture().texts().size());
    EXPECT_EQ(copy.texts().back().text, "First");

    p.run({"TITLE", "LABEL OFF", "PLOT"});
    const Flattened second = flatten(p.driver().picture());
    EXPECT_TRUE(second.texts.empty());
    EXPECT_EQ(second.segments_in(2), p.session.settings.numpoints - 1);

    // A dry run (DB on) draws nothing, and so records nothing.
    p.run({"DB ON", "PLOT"});
    EXPECT_TRUE(p.driver().picture().empty());
}

}  // namespace
}  // namespace kelvorin::plot
