// Point generation for the four plot kinds and the TAB table.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/harness.h"
#include "curve/point_generation.h"
#include "curve/point_listing.h"

namespace kelvorin {
namespace {

using testing::Harness;
using testing::TemporaryDirectory;

// Wraps compute_points with the harness's settings, point buffer and message log, and passes back
// its success flag so each test can assert on it.
bool compute(Harness& h) { return compute_points(h.session.settings, h.session.points, h.messages); }

TEST(PointGeneration, SamplesTheDomainEvenly) {
    Harness h;
    // Rows are sample indices and columns are function slots counted from zero. Y1 therefore lands
    // in column 0 and Y3 in column 2. Y2 is never defined, so column 1 is the unused one.
    h.run({"NUMPOINTS 2", "DOMAIN 0,1", "Y1=X*10", "Y3=X+100"});
    h.session.points.y_values[0][1] = 77.0;  // an unused column keeps its value
    ASSERT_TRUE(compute(h));
    const PointBuffer& p = h.session.points;
    EXPECT_EQ(p.x_values[0][0], 0.0);
    EXPECT_EQ(p.x_values[1][0], 1.0);
    EXPECT_EQ(p.y_values[1][0], 10.0);
    EXPECT_EQ(p.y_values[1][2], 101.0);
    EXPECT_EQ(p.y_values[0][1], 77.0);
    EXPECT_EQ(h.messages.log().size(), 0U);  // two points: no "Computing..."
}

TEST(PointGeneration, ComputingMessageFromElevenPoints) {
    Harness ten;
    ten.run({"NUM 10", "TITLE Waves", "Y=X"});
    // Clearing the log drops whatever the commands themselves reported, so only compute_points'
    // messages are checked.
    ten.messages.clear_log();
    ASSERT_TRUE(compute(ten));
    EXPECT_TRUE(ten.messages.log().empty());

    Harness eleven;
    eleven.run({"NUM 11", "TITLE Waves", "Y=X"});
    eleven.messages.clear_log();
    ASSERT_TRUE(compute(eleven));
    // Ten points log nothing and eleven log the progress line followed by the TITLE text, which
    // puts the threshold between 10 and 11.
    EXPECT_EQ(eleven.messages.log(), (std::vector<std::string>{"Computing...", "Waves"}));
}

TEST(PointGeneration, PolarAndParametricKinds) {
    Harness circle;
    // Five samples over 0..2π are 2π/4 apart: angles 0, π/2, π, 3π/2 and 2π, each mapped to (cos
    // a, sin a) on the unit circle.
    circle.run({"R=1", "DOMAIN 0,2*PI", "NUM 5"});
    ASSERT_TRUE(compute(circle));
    for (int r = 0; r < 5; ++r) {
        const double a = r * (2 * M_PI / 4);
        EXPECT_NEAR(circle.session.points.x_values[static_cast<std::size_t>(r)][0], std::cos(a), 1e-12);
        EXPECT_NEAR(circle.session.points.y_values[static_cast<std::size_t>(r)][0], std::sin(a), 1e-12);
    }
    Harness parametric;
    // NUM 3 over 0..1 gives T = 0, 0.5 and 1 in slot 2 (column 1). Row 2 is T=1, so X2 = 2, and
    // row 1 is T=0.5, so Y2 = 1.
    parametric.run({"Y2=T*2", "X2=T+1", "DOMAIN 0,1", "NUM 3"});
    ASSERT_TRUE(compute(parametric));
    EXPECT_EQ(parametric.session.points.x_values[2][1], 2.0);
    EXPECT_EQ(parametric.session.points.y_values[1][1], 1.0);

    Harness polar_parametric;
    // Row 1 is T=π/2, so with radius 2 and angle T the point is (2cos(π/2), 2sin(π/2)), which is
    // about (0, 2).
    polar_parametric.run({"R=2", "A=T", "DOMAIN 0,PI", "NUM 3"});
    ASSERT_TRUE(compute(polar_parametric));
    EXPECT_NEAR(polar_parametric.session.points.x_values[1][0], 0.0, 1e-12);
    EXPECT_NEAR(polar_parametric.session.points.y_values[1][0], 2.0, 1e-12);
}

TEST(PointGeneration, FailuresAndTheirMessages) {
    struct Case {
        std::vector<const char*> lines;
        const char* message;
    };
    // A null message accepts any non-empty one. In the cases, a slot with only one half of an X/Y
    // or R/A pair fails naming the missing half. NUM 3 over -1..1 puts the middle sample exactly
    // at 0, which makes 1/X fail.
    const std::vector<Case> cases{
        {{}, "No functions have been specified"},
        {{"X2=COS(T)"}, "No functions have been specified"},
        {{"Y1=SIN(T)", "X1=COS(T)", "X2=COS(T)"}, "Function for Y2 not defined"},
        {{"Y1=T", "X1=T", "Y3=T"}, "Function for X3 not defined"},
        {{"R1=T", "R2=T", "A2=T"}, "Function for A1 not defined"},
        {{"R1=T", "A1=T", "A4=T"}, "Function for R4 not defined"},
        {{"Y=1/X", "DOMAIN -1,1", "NUM 3"}, "Attempted division by zero"},
        {{"Y=P5*X"}, nullptr},
        {{"Y=EXP(X)", "DOMAIN 0,1000"}, "Value out of range in function 1 at 717.172"},
    };
    for (const Case& c : cases) {
        Harness h;
        // The lines are only queued on the console; run_command_loop executes them, and the log is
        // cleared afterwards so that only compute_points' failure is checked.
        for (const char* line : c.lines) h.console.lines({line});
        run_command_loop(h.session);
        h.messages.clear_log();
        EXPECT_FALSE(compute(h)) << (c.lines.empty() ? "" : c.lines.back());
        if (c.message) {
            EXPECT_EQ(h.messages.last(), c.message);
        } else {
            EXPECT_FALSE(h.messages.last().empty());
        }
    }
    Harness fine;
    // With 100 samples the step is 2/99, so x = -1 + 2k/99 would need k = 49.5 to reach zero: 1/X
    // never divides by zero here. The constant Y2 fills column 1 on every row.
    fine.run({"Y=1/X", "DOMAIN -1,1", "NUM 100", "Y2 = 2"});
    EXPECT_TRUE(compute(fine));
    EXPECT_EQ(fine.session.points.y_values[57][1], 2.0);
}

TEST(PointListing, TableIsByteExact) {
    Harness h;
    // The table is a header line, a dashed rule, then one row per point with its index and values
    // printed to three decimals.
    h.run({"Y1 = X^2", "DOMAIN 0,1", "NUMPOINTS 3", "TAB"});
    EXPECT_EQ(h.output.text(),
              "\nPoint        X            Y1     "
              "\n-----   -----------   -----------\n"
              "   0          0.000         0.000\n"
              "   1          0.500         0.250\n"
              "   2          1.000         1.000\n");
}

TEST(PointListing, ColumnsFollowTheDefinedFunctions) {
    Harness h;
    h.run({"Y2=X", "Y4=-X", "DOMAIN 0,1", "NUM 2", "TAB"});
    // Only defined slots get columns, and -X at zero prints as -0.000.
    EXPECT_EQ(h.output.text(),
              "\nPoint        X            Y2            Y4     "
              "\n-----   -----------   -----------   -----------\n"
              "   0          0.000         0.000        -0.000\n"
              "   1          1.000         1.000        -1.000\n");

    Harness parametric;
    parametric.run({"Y1=T", "X1=T*100", "Y2=T", "X2=T", "DOMAIN 0,1", "NUM 2", "TAB"});
    // The X column shows X1's value 100 at T=1, not X2's.
    EXPECT_NE(parametric.output.text().find("   1        100.000         1.000         1.000\n"), std::string::npos);
}

TEST(PointListing, DataPointsAndFailures) {
    TemporaryDirectory dir;
    dir.write("m.dat", "1 2\n3 4\n");
    Harness h;
    h.run({"DATA m", "TAB"});
    EXPECT_EQ(h.output.text(),
              "\nPoint        X            Y1     "
              "\n-----   -----------   -----------\n"
              "   0          1.000         2.000\n"
              "   1          3.000         4.000\n");

    // With nothing defined, TAB writes no table and leaves the same message that point generation
    // gives.
    Harness none;
    none.run({"TAB"});
    EXPECT_EQ(none.output.text(), "");
    EXPECT_EQ(none.messages.last(), "No functions have been specified");
}

TEST(PointListing, ScalingHookRunsBeforeTheTable) {
    struct ScalingProbe : PlotService {
        explicit ScalingProbe(Harness& h) : harness(h) {}
        int run_plot(std::string_view, bool) override { return 1; }
        void scale_for_table(int tick_mode) override {
            harness.output.write(format_text("scaled %d\n", tick_mode));
        }
        Harness& harness;
    };
    Harness h;
    ScalingProbe probe(h);
    h.session.attach_plot_service(probe);
    h.run({"Y=X", "NUM 2", "LABEL OFF", "TAB"});
    // The output must begin with the hook's line immediately followed by the table, which proves
    // the hook runs before any table text is written. With these settings it receives 0.
    EXPECT_EQ(h.output.text().rfind("scaled 0\n\nPoint", 0), 0U);
}

}  // namespace
}  // namespace kelvorin
