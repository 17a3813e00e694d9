// The live plot: drawn from the session's state without touching it, its
// failures kept for the live area, and a signature that changes exactly
// when the plot would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "plot/live_plot.h"
#include "plot/plot_session.h"

namespace kelvorin::plot {
namespace {

using plot_test::PlotSession;

// Builds the font lookup the live plot is given; it asks the session's font search for screen
// fonts, and since it holds the session by reference, the PlotSession must outlive any LivePlot
// made with it.
LivePlot::FontFinder finder(PlotSession& p) {
    return [&p](const std::string& name) { return p.session.font_search.find(name, FontKind::screen); };
}

// Draws from the session's current settings and points and reports whether a picture was made, so
// every test goes through the same call.
bool draw(LivePlot& live, PlotSession& p) {
    return live.draw(p.session.settings, p.session.points, true);
}

// The live plot's classic picture, or an empty one.
PlotPicture classic(LivePlot& live) {
    // The recorder may have no classic picture (the pointer is checked), and then an empty picture
    // stands in, so size comparisons see zero steps and texts.
    const PlotPicture* picture = live.recorder().classic_picture();
    return picture != nullptr ? *picture : PlotPicture();
}

TEST(LivePlot, DrawsTheSamePictureAsPlotAndLeavesTheSessionAlone) {
    PlotSession p;
    p.run({"Y1=SIN(X)", "Y2=COS(X)", "TITLE Waves"});
    // Cleared so that only what the live draw itself says is checked, not what the commands above
    // left.
    p.messages.clear_log();
    // A copy of the points as they were, to prove below that drawing did not alter them.
    const PointBuffer before = p.session.points;
    LivePlot live(finder(p));
    ASSERT_TRUE(draw(live, p));
    // The streamed front() is evaluated only when the check fails, that is only when the log has
    // an entry.
    EXPECT_TRUE(p.messages.log().empty()) << p.messages.log().front();
    EXPECT_TRUE(p.output.text().empty());
    EXPECT_EQ(p.session.points.x_values, before.x_values);
    EXPECT_EQ(p.session.points.y_values, before.y_values);
    // No picture was counted by the driver, so the live draw does not go through the session's
    // plot path.
    EXPECT_EQ(p.driver().pictures_made(), 0);

    // A real PLOT on the same state; its picture should match the live one in its counts of steps
    // and texts.
    p.run({"PLOT"});
    EXPECT_EQ(classic(live).steps().size(), p.driver().picture().steps().size());
    EXPECT_EQ(classic(live).texts().size(), p.driver().picture().texts().size());
}

TEST(LivePlot, NeverPrintsEvenWithPrintOn) {
    PlotSession p;
    // Printing is switched on and a device file named, so a live draw that printed would create
    // that file.
    p.run({"Y1=X", "PRINT ON", "PDEVICE live-never-printed.prn"});
    LivePlot live(finder(p));
    ASSERT_TRUE(draw(live, p));
    EXPECT_FALSE(p.driver().canvas().failed());
    // The shell's test -e exits non-zero when the file is absent, so a non-zero result means
    // nothing was printed.
    EXPECT_NE(std::system("test -e live-never-printed.prn"), 0);
}

TEST(LivePlot, FailuresAreKeptForTheAreaNotShown) {
    struct Case {
        std::vector<const char*> commands;
        std::string message;
    };
    // An empty message means the text is not checked; with commands present a message must still
    // exist.
    const Case cases[] = {
        // Nothing to plot yet: nothing is drawn and nothing is said.
        {{}, ""},
        {{"Y1=1/(X-X)"}, "Attempted division by zero"},
        {{"Y1=P3*X"}, ""},
        {{"Y1=1E308*SIN(X)"}, "Values are too large to plot"},
    };
    for (const Case& c : cases) {
        PlotSession p;
        for (const char* command : c.commands) p.run({command});
        p.messages.clear_log();
        LivePlot live(finder(p));
        EXPECT_FALSE(draw(live, p));
        // A message is kept exactly when some command was run, so a bare session fails silently.
        ASSERT_EQ(live.message().empty(), c.commands.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(live.message().front(), c.message);
        }
        // Failures stay with the live plot and never reach the session's log.
        EXPECT_TRUE(p.messages.log().empty());

    }
}

TEST(LivePlot, DrawsAgainAfterAFailureAndAfterPlot) {
    PlotSession p;
    // One LivePlot serves the whole test, so a failed draw must not stop the next one from
    // succeeding.
    LivePlot live(finder(p));
    p.run({"Y1=1/(X-X)"});
    EXPECT_FALSE(draw(live, p));
    p.run({"Y1=SIN(X)"});
    ASSERT_TRUE(draw(live, p));
    const std::size_t steps = classic(live).steps().size();
    EXPECT_GT(steps, 10u);
    p.run({"PLOT"});
    p.run({"Y2=COS(X)"});
    ASSERT_TRUE(draw(live, p));
    // Adding Y2 yields more steps than sine alone, so the picture is rebuilt on each draw rather
    // than kept from before.
    EXPECT_GT(classic(live).steps().size(), steps);
}

TEST(LivePlotSignature, ChangesExactlyWhenThePlotWould) {
    struct Case {
        const char* command;
        bool changes;
    };
    // The cases run in order on one session, so later ones see the earlier changes; "Y2=" changes
    // the plot only because "Y2=COS(X)" defined it first.
    const Case cases[] = {
        {"Y2=COS(X)", true},  {"P1 3", true},         {"DOMAIN -1,1", true}, {"NUMPOINTS 50", true},
        {"GRID ON", true},    {"TITLE T", true},      {"AXES OFF", true},    {"Y2=", true},
        {"LEGEND OFF", true},
        {"LIST ON", false},   {"PRINT ON", false},    {"REM nothing", false}, {"COLORBORDER RED", false},
    };
    PlotSession p;
    p.run({"Y1=SIN(X)"});
    for (const Case& c : cases) {
        // Taken before each command, so each case is judged only by its own effect.
        const LiveSignature before = live_signature(p.session.settings, p.session.points);
        p.run({c.command});
        EXPECT_EQ(live_signature(p.session.settings, p.session.points) != before, c.changes) << c.command;
    }
}

// With data_count 3 the signature covers rows 0 to 2 only: a change in row 2 shows, one in row 3
// does not.
TEST(LivePlotSignature, DataPointsCount) {
    PlotSession p;
    p.session.settings.plot_kind = kKindData;
    p.session.settings.data_count = 3;
    const LiveSignature before = live_signature(p.session.settings, p.session.points);
    p.session.points.y_values[2][0] = 5;
    EXPECT_NE(live_signature(p.session.settings, p.session.points), before);
    // The new signature becomes the baseline, so the next check isolates the row-3 change.
    const LiveSignature counted = live_signature(p.session.settings, p.session.points);
    p.session.points.y_values[3][0] = 5;  // past the count: not drawn
    EXPECT_EQ(live_signature(p.session.settings, p.session.points), counted);
}

}  // namespace
}  // namespace kelvorin::plot
