// The plot view's keys, through the session's own PLOT with a scripted
// keyboard and a presenter that records what it was asked to show.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/explore_view.h"
#include "plot_session.h"

namespace kelvorin::plot_test {
namespace {

class RecordingPresenter : public PicturePresenter {
public:
    void show_picture(int, int, const unsigned char*) override { ++pictures; }
    void show_plot(plot::PlotRecorder& plot) override {
        if (const plot::PlotPicture* classic = plot.classic_picture()) last = *classic;
        ++pictures;
    }
    plot::PlotPicture last;
    void end_picture() override { ++ends; }
    void show_status(std::string_view text) override { statuses.emplace_back(text); }
    bool larger_than_console() override { return large; }
    std::string status() const { return statuses.empty() ? "" : statuses.back(); }
    int pictures = 0;
    int ends = 0;
    bool large = false;
    std::vector<std::string> statuses;
};

class EditorConsole : public ClearingConsole {
public:
    using ClearingConsole::ClearingConsole;
    void append_line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

struct Explore {
    PlotSession p;
    RecordingPresenter presenter;
    EditorConsole console{p.messages};
    Explore() {
        p.session.attach_console(console);
        p.driver().set_presenter(&presenter);
    }
    // Runs the commands, then PLOT with the keys typed while it is shown.
    void plot_with(std::initializer_list<const char*> commands, std::initializer_list<int> keys) {
        p.run(commands);
        p.keyboard.press(keys);
        p.run({"PLOT"});
    }
    const PlotSettings& settings() { return p.session.settings; }
};

TEST(ExploreView, PanAndZoomMoveTheViewByTheirSteps) {
    const plot::ViewRanges view{0, 8, -1, 1};
    const plot::ViewRanges right = plot::pan_view(view, 1, 0);
    EXPECT_DOUBLE_EQ(right.xmin, 0.8);
    EXPECT_DOUBLE_EQ(right.xmax, 8.8);
    const plot::ViewRanges in = plot::zoom_view(view, 2, 2);
    EXPECT_DOUBLE_EQ(in.xmin, 2);
    EXPECT_DOUBLE_EQ(in.xmax, 6);
    EXPECT_DOUBLE_EQ(in.ymin, -0.5);
    EXPECT_DOUBLE_EQ(in.ymax, 0.5);
}

// A kept number has the digits its view needs and no more: six where
// they do, more as the view narrows, at most the shortest form that reads
// back as the same double.
TEST(ExploreView, KeptNumbersCarryTheDigitsTheViewNeeds) {
    struct Case {
        double value, span;
        const char* kept;
    };
    const Case cases[] = {
        {0.8, 8, "0.8"},
        {8.800000000000001, 8, "8.8"},
        {0.6283185307179586, 6.28, "0.628319"},
        {1.0000001, 1e-7, "1.0000001"},
        {1.0000004999995, 1e-9, "1.0000004999995"},
        {2.000000059604645, 1.2e-7, "2.0000000596046"},
        {-1e-300, 1e-300, "-1E-300"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot::kept_number(c.value, c.span), c.kept) << c.kept;
        EXPECT_NEAR(plot::read_back(plot::kept_number(c.value, c.span)), c.value, 1e-6 * c.span) << c.kept;
    }
}

TEST(ExploreView, EnterKeepsTheViewAsTypedCommands) {
    struct Case {
        std::initializer_list<int> keys;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {{kKeyRight, kKeyEnter}, {"DOMAIN 0.8,8.8", "YRANGE -1,1"}},
        {{'+', kKeyEnter}, {"DOMAIN 2,6", "YRANGE -0.5,0.5"}},
        {{'+', kKeyUp, 'x', kKeyEnter}, {"DOMAIN 3,5", "YRANGE -0.4,0.6"}},
        {{'+', '0', kKeyEnter}, {}},
        {{'+', kKeyEscape}, {}},
        {{'+', ' '}, {}},
    };
    for (const Case& c : cases) {
        Explore e;
        e.plot_with({"Y1=SIN(X)", "DOMAIN 0,8"}, c.keys);
        EXPECT_EQ(e.console.lines, c.kept);
        if (c.kept.empty()) {
            EXPECT_EQ(e.settings().domain_max, 8);
            EXPECT_FALSE(e.settings().yrange_on);
        } else {
            // The kept commands ran: the settings are those of the view.
            EXPECT_TRUE(e.settings().yrange_on);
        }
        EXPECT_EQ(e.presenter.ends, 1);
    }
}

TEST(ExploreView, KeysFasterThanFramesMakeOneFrame) {
    Explore e;
    e.plot_with({"Y1=SIN(X)", "DOMAIN 0,8"}, {kKeyRight, kKeyRight, kKeyRight, '+', kKeyEnter});
    // The first picture and no other: the keys were all waiting, and Enter
    // among them left the view before a frame was drawn.
    EXPECT_EQ(e.presenter.pictures, 1);
    // Three tenths right (2.4 to 10.4), then halved about 6.4.
    EXPECT_EQ(e.console.lines[0], "DOMAIN 4.4,8.4");
}

TEST(ExploreView, ZoomSamplesTheFunctionAgain) {
    Explore e;
    e.p.run({"Y1=SIN(X)", "DOMAIN 0,8", "NUMPOINTS 50"});
    e.p.keyboard.press({'+'});
    // One key, then the input ends: the frame of the key is drawn first.
    e.p.run({"PLOT"});
    EXPECT_EQ(e.presenter.pictures, 2);
    // 50 points again, now over 2..6.
    EXPECT_DOUBLE_EQ(e.p.session.points.x_values[0][0], 2);
    EXPECT_DOUBLE_EQ(e.p.session.points.x_values[49][0], 6);
}

TEST(ExploreView, TraceReadsValuesAndFindsRootsExtremaAndIntersections) {
    struct Case {
        const char* domain;
        std::initializer_list<int> keys;
        std::string readout;
    };
    const Case cases[] = {
        {"DOMAIN 1,5", {'t'}, "Y1  X 1  Y 0.841471"},
        // A root's readout is the value computed there, shown as 0 where it
        // is rounding beside the view's span.
        {"DOMAIN 1,5", {'t', 'r'}, "Y1  X 3.14159  Y 0  root"},
        {"DOMAIN 0,3", {'t', 'm'}, "Y1  X 1.5708  Y 1  maximum"},
        {"DOMAIN 0,3", {'t', 'i'}, "Y1  X 0.785398  Y 0.707107  meets Y2"},
        {"DOMAIN 0,3", {'t', 'r'}, "No root to the right"},
        {"DOMAIN 0,3", {'t', kKeyTab}, "Y2  X 0  Y 1"},
        {"DOMAIN 0,3", {'2', 'r'}, "Y2  X 1.5708  Y 0  root"},
        {"DOMAIN 0,3", {'t', kKeyRight, kKeyRight}, "Y1  X 0.0606061  Y 0.060569"},
    };
    for (const Case& c : cases) {
        PlotSession p;
        p.run({"Y1=SIN(X)", "Y2=COS(X)", c.domain, "PLOT"});
        plot::ExploreView view(p.session.settings, p.driver().shown_x(), p.driver().shown_y(), p.session.points);
        for (const int key : c.keys) view.key(key);
        EXPECT_EQ(view.status(), c.readout) << c.domain;
        ASSERT_TRUE(view.marker());
    }
}

// A sign change is a root only where the value shrinks to nothing: a pole
// (or a jump) changes sign too, and is no root nor crossing.
TEST(ExploreView, PolesAndJumpsAreNotRootsNorCrossings) {
    struct Case {
        std::vector<const char*> commands;
        std::initializer_list<int> keys;
        std::string readout;
    };
    const Case cases[] = {
        {{"Y1=TAN(X)", "DOMAIN 0.1,3"}, {'t', 'r'}, "No root to the right"},
        {{"Y1=1/X", "DOMAIN -1,1.5"}, {'t', 'r'}, "No root to the right"},
        {{"Y1=STEP(2,X)-0.5", "DOMAIN 0,3"}, {'t', 'r'}, "No root to the right"},
        {{"Y1=TAN(X)", "Y2=0.5", "DOMAIN 0.1,3"}, {'t', 'i'}, "Y1  X 0.463648  Y 0.5  meets Y2"},
        {{"Y1=TAN(X)", "Y2=0.5", "DOMAIN 0.1,3"}, {'t', 'i', 'i'}, "No intersection to the right"},
        // The root beyond the pole is still found.
        {{"Y1=TAN(X)", "DOMAIN 0.1,4"}, {'t', 'r'}, "Y1  X 3.14159  Y 0  root"},
        // A steep root beside small values, and one where a sample is near it.
        {{"Y1=EXP(20*X)-1", "DOMAIN -1,1"}, {'t', 'r'}, "Y1  X 0  Y 0  root"},
        {{"Y1=X-1E-9", "DOMAIN -1,1", "NUMPOINTS 3"}, {'t', 'r'}, "Y1  X 1E-09  Y 0  root"},
    };
    for (const Case& c : cases) {
        PlotSession p;
        for (const char* command : c.commands) p.run({command});
        p.run({"PLOT"});
        plot::ExploreView view(p.session.settings, p.driver().shown_x(), p.driver().shown_y(), p.session.points);
        for (const int key : c.keys) view.key(key);
        EXPECT_EQ(view.status(), c.readout) << c.commands[0];
    }
}

// Enter keeps the view shown: its commands, run again, give the same view
// to within a thousandth of its width and height, however deep the zoom
// and wherever the pans led. Past the depth the numbers allow, zooming in
// stops and says so.
TEST(ExploreView, KeptCommandsReproduceTheViewAtAnyDepth) {
    struct Shown {
        double xmin, xmax, ymin, ymax;
    };
    const auto shown = [](const PlotSettings& s) { return Shown{s.domain_min, s.domain_max, s.yrange_min, s.yrange_max}; };
    // Keys on a view, then its kept commands run after it ended.
    const auto keep = [&](std::initializer_list<const char*> commands, const std::vector<int>& keys, Shown& view,
                          Shown& kept, std::string& status) {
        PlotSession p;
        for (const char* command : commands) p.run({command});
        p.run({"PLOT"});
        plot::ExploreView explore(p.session.settings, p.driver().shown_x(), p.driver().shown_y(), p.session.points);
        for (const int key : keys) explore.key(key);
        const plot::PlotView next = explore.view();
        ASSERT_TRUE(next.x && next.y);
        view = Shown{next.x->min, next.x->max, next.y->min, next.y->max};
        status = explore.status();
        const std::vector<std::string> lines = explore.kept_commands();
        for (const std::string& line : lines) p.run({line.c_str()});
        kept = shown(p.session.settings);
    };
    const auto expect_same = [](const Shown& view, const Shown& kept, const std::string& what) {
        const double width = view.xmax - view.xmin, height = view.ymax - view.ymin;
        EXPECT_NEAR(kept.xmin, view.xmin, 1e-3 * width) << what;
        EXPECT_NEAR(kept.xmax, view.xmax, 1e-3 * width) << what;
        EXPECT_NEAR(kept.ymin, view.ymin, 1e-3 * height) << what;
        EXPECT_NEAR(kept.ymax, view.ymax, 1e-3 * height) << what;
    };
    Shown view{}, kept{};
    std::string status;
    // Twenty zoom-ins on a narrow domain: the zoom stops at its depth.
    keep({"Y1=SIN(X)", "DOMAIN 1,1.000001", "YRANGE -2,2"}, std::vector<int>(20, '+'), view, kept, status);
    expect_same(view, kept, "deep zoom");
    EXPECT_EQ(status, "Zoomed in as far as the numbers allow: - zooms out, 0 goes back");
    EXPECT_LT(view.xmax - view.xmin, 1e-8);
    // Random pans, then 25 zoom-ins of both axes or of one.
    std::minstd_rand pick(27);
    const int pans[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown};
    const int zooms[] = {'+', '+', 'x', 'y'};
    for (int run = 0; run < 60; ++run) {
        std::vector<int> keys;
        for (int i = 0; i < 12; ++i) keys.push_back(pans[pick() % 4]);
        for (int i = 0; i < 25; ++i) keys.push_back(zooms[pick() % 4]);
        keep({"Y1=SIN(X)", "DOMAIN 0,6.283185307179586", "YRANGE -2,2"}, keys, view, kept, status);
        expect_same(view, kept, "run " + std::to_string(run));
    }
}

TEST(ExploreView, TheTraceKeepsItsPlaceWhenTheViewChanges) {
    PlotSession p;
    p.run({"P1 1", "Y1=P1*SIN(X)", "DOMAIN 0,8", "PLOT"});
    plot::ExploreView view(p.session.settings, p.driver().shown_x(), p.driver().shown_y(), p.session.points);
    view.key('t');
    view.key('m');
    ASSERT_EQ(view.status(), "Y1  X 1.5708  Y 1  maximum");
    // Zoomed out about 4 and P1 raised from 1 to 2: the cursor stays at its x.
    ASSERT_TRUE(view.key('-').recompute);
    ASSERT_TRUE(view.key('p').status);
    ASSERT_TRUE(view.key('}').recompute);
    ASSERT_TRUE(p.driver().prepare_plot(view.view()));
    view.frame_drawn();
    EXPECT_EQ(view.status(), "Y1  X 1.5708  Y 2");
    // Zoomed in to 2..6, which no longer holds it: the nearest point.
    view.key('+');
    view.key('+');
    ASSERT_TRUE(p.driver().prepare_plot(view.view()));
    view.frame_drawn();
    EXPECT_EQ(view.status(), "Y1  X 2  Y 1.81859");
    EXPECT_EQ(p.session.settings.param_value[1], 1);
    EXPECT_EQ(p.session.settings.domain_min, 0);
}

TEST(ExploreView, AFrameThatCannotBeComputedGoesBackToTheLastThatCould) {
    Explore e;
    e.p.keyboard.one_at_a_time = true;
    // P1 from 0 to 1 puts a sample on the pole at X = 1.
    e.plot_with({"P1 0", "Y1=1/(X-P1)", "DOMAIN 1,2", "NUMPOINTS 11"}, {'p', '}', 't', kKeyEscape, kKeyEnter});
    const auto& seen = e.presenter.statuses;
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Attempted division by zero"), seen.end());
    // The trace then reads the points of P1 = 0, and nothing is kept.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Y1  X 1  Y 1"), seen.end());
    EXPECT_TRUE(e.console.lines.empty());
    EXPECT_EQ(e.settings().param_value[1], 0);
}

TEST(ExploreView, ZoomedDataAreClippedAtThePlotArea) {
    const std::string file = testing::TempDir() + "explore_points.dat";
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        for (int i = 0; i <= 20; ++i) std::fprintf(out, "%d %d\n", i, 20 * i);
        std::fclose(out);
    }
    Explore e;
    e.p.keyboard.one_at_a_time = true;
    e.plot_with({"AXES OFF", ("DATA " + file).c_str()}, {'+', '+', kKeyEnter});
    // Each zoom drew a frame; only the part of the line inside the
    // view's area is in the last, cut at its edges.
    EXPECT_EQ(e.presenter.pictures, 3);
    const plot::PlotFrame& f = e.p.frame();
    int lines = 0;
    for (const plot::PlotPicture::Step& step : e.presenter.last.steps()) {
        if (step.kind != plot::PlotPicture::Step::Kind::line && step.kind != plot::PlotPicture::Step::Kind::move)
            continue;
        ++lines;
        EXPECT_GE(step.x, f.to_plot_x(f.xorg) - 1e-9);
        EXPECT_LE(step.x, f.to_plot_x(f.xtop) + 1e-9);
        EXPECT_GE(step.y, f.to_plot_y(f.yorg) - 1e-9);
        EXPECT_LE(step.y, f.to_plot_y(f.ytop) + 1e-9);
    }
    EXPECT_GT(lines, 3);
    EXPECT_LT(f.xtop - f.xorg, 12);
    // Data keep only the y range: x is not the domain of a data plot.
    EXPECT_EQ(e.console.lines.size(), 1u);
    EXPECT_EQ(e.console.lines[0].rfind("YRANGE ", 0), 0u);
}

TEST(ExploreView, AnyRunOfKeysOnAnyKindLeavesTheSettingsAsTheyWere) {
    const std::string file = testing::TempDir() + "explore_any.dat";
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("1 5\n2 -3\n3 8\n4 0\n", out);
        std::fclose(out);
    }
    const std::string data = "DATA " + file;
    const std::vector<std::vector<const char*>> plots = {
        {"P2 0.5", "Y1=SIN(X)*P2", "Y2=X/3", "ORIGIN ON", "GRID ON"},
        {"Y1=SIN(T)^3", "X1=COS(T)^3", "COMMONSCALE ON"},
        {"R=1+COS(A)", "R2=0.5"},
        {"R=T", "A=T*T", "LABEL OFF"},
        {data.c_str()},
        {"Y=1/X", "DOMAIN 0.001,1", "YRANGE -5,5"},
    };
    const int keys[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, '+', '-', 'x', 'X', 'y', 'Y', '0', 't', 'r', 'm',
                        'i', kKeyTab, '1', '2', '4', 'p', '[', ']', '{', '}', '?', kKeyEscape};
    // The same key sequence on every run.
    std::minstd_rand pick_key(7);
    for (const auto& commands : plots) {
        PlotSession p;
        for (const char* command : commands) p.run({command});
        p.run({"PLOT"});
        const double domain_min = p.session.settings.domain_min, domain_max = p.session.settings.domain_max;
        const bool yrange_on = p.session.settings.yrange_on;
        const auto params = p.session.settings.param_value;
        plot::ExploreView view(p.session.settings, p.driver().shown_x(), p.driver().shown_y(), p.session.points);
        for (int i = 0; i < 400; ++i) {
            const int key = keys[pick_key() % std::size(keys)];
            // Escape outside a trace would end the view: the run goes on past it.
            const plot::ExploreAction action = view.key(key);
            if (action.recompute) {
                if (p.driver().prepare_plot(view.view())) {
                    view.frame_drawn();
                } else {
                    view.frame_failed();
                    ASSERT_TRUE(p.driver().prepare_plot(view.view())) << commands[0];
                    view.frame_drawn();
                }
            }
            if (const auto at = view.marker()) {
                EXPECT_TRUE(std::isfinite(at->x) && std::isfinite(at->y)) << commands[0] << " " << view.status();
            }
        }
        EXPECT_EQ(p.session.settings.domain_min, domain_min);
        EXPECT_EQ(p.session.settings.domain_max, domain_max);
        EXPECT_EQ(p.session.settings.yrange_on, yrange_on);
        EXPECT_EQ(p.session.settings.param_value, params);
    }
}

TEST(ExploreView, ParameterKeysStepAndKeepTheValue) {
    Explore e;
    e.plot_with({"P1 2", "P3 0", "Y1=P1*SIN(X)+P3"}, {'p', ']', ']', '[', 'p', '}', kKeyEnter});
    // P1 steps by 0.2 from 2; P3 by 0.1 from 0, ten steps at once.
    EXPECT_EQ(e.console.lines, (std::vector<std::string>{"P1 2.2", "P3 1"}));
    EXPECT_DOUBLE_EQ(e.settings().param_value[1], 2.2);
    // The readout names the parameter, its value and its step.
    PlotSession p;
    p.run({"P1 2", "Y1=P1*SIN(X)", "PLOT"});
    plot::ExploreView view(p.session.settings, p.driver().shown_x(), p.driver().shown_y(), p.session.points);
    EXPECT_TRUE(view.key(']').recompute);
    EXPECT_EQ(view.status().substr(0, 21), "P1 2.2  (step 0.2: ] ");
    PlotSession none;
    none.run({"Y1=SIN(X)", "PLOT"});
    plot::ExploreView plain(none.session.settings, none.driver().shown_x(), none.driver().shown_y(), none.session.points);
    EXPECT_FALSE(plain.key('p').recompute);
    EXPECT_EQ(plain.status(), "The functions use no parameter P0-P9");
}

TEST(ExploreView, ACommandFileViewKeepsNothing) {
    const std::string file = testing::TempDir() + "explore_view.cmd";
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs("Y1=SIN(X)\nDOMAIN 0,8\nPLOT\nTITLE after\n", out);
        std::fclose(out);
    }
    Explore e;
    e.p.keyboard.press({'+', kKeyEnter});
    e.p.run({("DO " + file).c_str()});
    // The file runs through the command loop; with the keyboard closed the
    // loop ends after it.
    run_command_loop(e.p.session);
    EXPECT_TRUE(e.p.keyboard.keys.empty());
    EXPECT_TRUE(e.console.lines.empty());
    EXPECT_EQ(e.settings().domain_max, 8);
    EXPECT_FALSE(e.settings().yrange_on);
    EXPECT_EQ(e.settings().title, "after");
}

TEST(ExploreView, TheHintShowsOnceOnALargeScreen) {
    Explore e;
    e.presenter.large = true;
    e.plot_with({"Y1=SIN(X)"}, {' '});
    e.plot_with({}, {' '});
    int hints = 0;
    for (const std::string& status : e.presenter.statuses) hints += status.find("Press ?") == 0;
    EXPECT_EQ(hints, 1);
}

}  // namespace
}  // namespace kelvorin::plot_test
