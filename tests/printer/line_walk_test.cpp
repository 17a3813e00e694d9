// The line walker and the segment clipper shared by the screen, the page
// and text cells.
#include "printer/line_walk.h"
#include "printer/segment_clip.h"

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace kelvorin {
namespace {

using Dots = std::vector<std::pair<int, int>>;

Dots walk(int x0, int y0, int x1, int y1, LineTies ties) {
    Dots dots;
    walk_line(x0, y0, x1, y1, ties, [&](int x, int y) { dots.emplace_back(x, y); });
    return dots;
}

TEST(LineWalk, TiesGoTowardTheEndOrTowardTheLargerCoordinate) {
    // (0, 0) to (2, 1) passes (1, 0.5), half way between two dots.
    struct Case {
        int x0, y0, x1, y1;
        LineTies ties;
        Dots dots;
    } cases[] = {
        {0, 0, 2, 1, LineTies::toward_end, {{0, 0}, {1, 1}, {2, 1}}},
        {2, 1, 0, 0, LineTies::toward_end, {{2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 2, 1, LineTies::toward_larger, {{0, 0}, {1, 1}, {2, 1}}},
        {2, 1, 0, 0, LineTies::toward_larger, {{2, 1}, {1, 1}, {0, 0}}},
        // Steep lines break ties across.
        {0, 0, 1, 2, LineTies::toward_larger, {{0, 0}, {1, 1}, {1, 2}}},
        {1, 2, 0, 0, LineTies::toward_larger, {{1, 2}, {1, 1}, {0, 0}}},
        {3, 3, 3, 3, LineTies::toward_end, {{3, 3}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.x0, c.y0, c.x1, c.y1, c.ties), c.dots) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
}

TEST(LineWalk, EveryLineIsOneConnectedDotPerStepNearTheTrueLine) {
    for (LineTies ties : {LineTies::toward_end, LineTies::toward_larger})
        for (int x1 = -7; x1 <= 7; ++x1)
            for (int y1 = -7; y1 <= 7; ++y1) {
                const Dots dots = walk(2, -1, 2 + x1, -1 + y1, ties);
                ASSERT_EQ(dots.size(), static_cast<std::size_t>(std::max(std::abs(x1), std::abs(y1)) + 1));
                EXPECT_EQ(dots.back(), std::make_pair(2 + x1, -1 + y1));
                for (std::size_t i = 0; i < dots.size(); ++i) {
                    if (i > 0) {
                        EXPECT_LE(std::abs(dots[i].first - dots[i - 1].first), 1);
                        EXPECT_LE(std::abs(dots[i].second - dots[i - 1].second), 1);
                    }
                    // Within half a dot of the line across its shorter axis.
                    const double t = dots.size() == 1 ? 0 : static_cast<double>(i) / (dots.size() - 1);
                    const double x = 2 + t * x1, y = -1 + t * y1;
                    const double off = std::abs(x1) >= std::abs(y1) ? dots[i].second - y : dots[i].first - x;
                    EXPECT_LE(std::abs(off), 0.5 + 1e-12) << x1 << "," << y1;
                }
            }
}

TEST(SegmentClip, KeepsThePartInsideTheBox) {
    // The box [0, 10] x [0, 10]; each segment from (x, y) by (dx, dy).
    struct Case {
        double x, y, dx, dy;
        bool inside;
        double t0, t1;
    } cases[] = {
        {1, 1, 5, 5, true, 0, 1},          // wholly inside
        {-5, 5, 20, 0, true, 0.25, 0.75},  // across, both ends outside
        {5, 5, 10, 0, true, 0, 0.5},       // leaves on the right
        {-5, -5, 4, 0, false, 0, 0},       // wholly outside
        {-1, 5, 0, 3, false, 0, 0},        // parallel to an edge, outside
        {10, 10, 5, 5, true, 0, 0},        // touches the corner only
        {-10, 20, 5, -5, false, 0, 0},     // its line passes the box, it does not
    };
    for (const Case& c : cases) {
        double t0 = -1, t1 = -1;
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " by " << c.dx << "," << c.dy);
        ASSERT_EQ(clip_to_box(c.x, c.y, c.dx, c.dy, 0, 10, 0, 10, t0, t1), c.inside);
        if (!c.inside) continue;
        EXPECT_DOUBLE_EQ(t0, c.t0);
        EXPECT_DOUBLE_EQ(t1, c.t1);
    }
}

}  // namespace
}  // namespace kelvorin
