#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "plot/plot_clip.h"

namespace kelvorin::plot {
namespace {

const ClipBox kBox{0, 10, 0, 10};

TEST(PlotClip, SegmentsAreCutAtTheEdges) {
    struct Case {
        double x0, y0, x1, y1;
        bool visible;
        double cx0, cy0, cx1, cy1;
    };
    const Case cases[] = {
        {1, 1, 9, 9, true, 1, 1, 9, 9},          // inside: unchanged
        {5, 5, 5, 20, true, 5, 5, 5, 10},        // leaves through the top
        {-5, 5, 15, 5, true, 0, 5, 10, 5},       // crosses from side to side
        {-10, 0, 0, -10, false, 0, 0, 0, 0},     // passes by a corner outside
        {20, 20, 30, 30, false, 0, 0, 0, 0},     // wholly outside
        {5, 1e308, 5, -1e308, true, 5, 10, 5, 0},  // spans the double range
    };
    for (const Case& c : cases) {
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        ASSERT_EQ(clip_segment(kBox, x0, y0, x1, y1), c.visible) << c.x0 << "," << c.y0;
        if (!c.visible) continue;
        EXPECT_DOUBLE_EQ(x0, c.cx0);
        EXPECT_DOUBLE_EQ(y0, c.cy0);
        EXPECT_DOUBLE_EQ(x1, c.cx1);
        EXPECT_DOUBLE_EQ(y1, c.cy1);
    }
}

// The pen moves and lines of a polyline, as "m x y" and "l x y".
std::vector<std::string> trace_of(const ClipBox* box, const std::vector<std::pair<double, double>>& points) {
    ClippedPolyline line(box);
    std::vector<std::string> out;
    for (const auto& [x, y] : points) {
        const ClippedPolyline::Step step = line.add(x, y);
        if (step.move) out.push_back("m " + std::to_string(int(step.move_x)) + " " + std::to_string(int(step.move_y)));
        if (step.line) out.push_back("l " + std::to_string(int(step.x)) + " " + std::to_string(int(step.y)));
    }
    return out;
}

TEST(PlotClip, ALineThatLeavesAndComesBackIsDrawnUpToTheEdges) {
    const std::vector<std::pair<double, double>> points = {{2, 5}, {4, 5}, {4, 15}, {6, 15}, {6, 5}, {8, 5}};
    EXPECT_EQ(trace_of(&kBox, points),
              (std::vector<std::string>{"m 2 5", "l 4 5", "l 4 10", "m 6 10", "l 6 5", "l 8 5"}));
    // Without a box every point is drawn as it comes.
    EXPECT_EQ(trace_of(nullptr, points),
              (std::vector<std::string>{"m 2 5", "l 4 5", "l 4 15", "l 6 15", "l 6 5", "l 8 5"}));
    // A line that starts outside begins where it enters.
    EXPECT_EQ(trace_of(&kBox, {{5, 20}, {5, 5}}), (std::vector<std::string>{"m 5 10", "l 5 5"}));
}

}  // namespace
}  // namespace kelvorin::plot
