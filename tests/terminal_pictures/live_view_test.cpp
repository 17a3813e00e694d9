// The live area beside the console: where it goes, when it is drawn again,
// and what it writes, with a presenter fixed to text cells and a terminal
// that only records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "terminal_pictures/live_view.h"
#include "plot/plot_session.h"

namespace kelvorin::terminal_pictures {
namespace {

// choose_live_area gets the terminal's columns, its rows and 0.5. The cases put the console at the
// top left, 80 columns by 25 rows: an area to its right starts at column 80 or 81, one below it at
// row 25. No area is found at 119 x 36 (39 columns to the right, 11 rows below), nor when the
// terminal is narrower than the console.
TEST(LiveArea, RightOfTheConsoleOrBelowItWhereThereIsRoom) {
    struct Case {
        int columns, rows;
        bool found;
        CellArea area;
    } cases[] = {
        {80, 25, false, {}},
        {119, 36, false, {}},
        {120, 25, true, {0, 80, 40, 25}},
        {200, 60, true, {0, 81, 119, 60}},
        {80, 37, true, {25, 0, 80, 12}},
        {100, 60, true, {25, 0, 100, 35}},
        // Both fit: the one that holds the larger 4:3 picture.
        {130, 70, true, {25, 0, 130, 45}},
        {79, 60, false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<CellArea> area = choose_live_area(c.columns, c.rows, 0.5);
        ASSERT_EQ(area.has_value(), c.found) << c.columns << "x" << c.rows;
        if (!area) continue;
        EXPECT_EQ(area->top, c.area.top) << c.columns << "x" << c.rows;
        EXPECT_EQ(area->left, c.area.left) << c.columns << "x" << c.rows;
        EXPECT_EQ(area->columns, c.area.columns) << c.columns << "x" << c.rows;
        EXPECT_EQ(area->rows, c.area.rows) << c.columns << "x" << c.rows;
    }
}

// The presenter uses default graphics and has no output descriptor. The LiveView's terminal reads
// columns_, rows_, console_shown_ and repaints_ and appends every write to written_, and the tests
// change these fields between refreshes.
class LiveViewTest : public ::testing::Test {
protected:
    LiveViewTest()
        : presenter_(PictureTerminal{{}, {}, [] { return -1; },
                                     [this](int& c, int& r) {
                                         c = columns_;
                                         r = rows_;
                                     },
                                     [](int& w, int& h) { w = h = 0; }, {}},
                     {"TERM=xterm"}),
          view_(LiveTerminal{[this](int& c, int& r) {
                                 c = columns_;
                                 r = rows_;
                             },
                             [this] { return console_shown_; }, [this] { return repaints_; }, [] {},
                             [this](const std::string& bytes) { written_ += bytes; }},
                presenter_, p_.session.settings, p_.session.points,
                [this](const std::string& name) { return p_.session.font_search.find(name, FontKind::screen); }) {
        // Default graphics draw braille text cells, which the tests below look for.
        presenter_.set_graphics(TerminalGraphics{});
    }

    // What the next refresh writes ("" when nothing).
    std::string refresh() {
        written_.clear();
        view_.refresh();
        return written_;
    }

    // Fields are built in declaration order, so p_ and the fields the lambdas read exist before
    // presenter_ and view_ take references to them.
    plot_test::PlotSession p_;
    int columns_ = 200, rows_ = 60;
    bool console_shown_ = true;
    unsigned long repaints_ = 0;
    std::string written_;
    TerminalPresenter presenter_;
    LiveView view_;
};

TEST_F(LiveViewTest, DrawsAgainOnlyWhenThePlotTheAreaOrTheScreenChanged) {
    p_.run({"Y1=SIN(X)"});
    // The first draw writes braille cells between a cursor save (ESC 7) and a cursor restore (ESC
    // 8).
    const std::string first = refresh();
    EXPECT_NE(first.find("\xe2\xa0"), std::string::npos) << "braille cells";
    EXPECT_EQ(first.find("\x1b" "7"), 0u) << "the cursor is saved first";
    EXPECT_EQ(first.substr(first.size() - 2), "\x1b" "8") << "and restored last";
    // Nothing changed since the last draw, so nothing is written. Commands that leave the plot as
    // it was do not count as a change.
    EXPECT_EQ(refresh(), "");
    p_.run({"LIST ON", "REM a comment", "PRINT ON"});
    EXPECT_EQ(refresh(), "");

    // A new function, a higher repaint count and a new terminal size each cause a draw.
    p_.run({"Y2=COS(X)"});
    EXPECT_NE(refresh(), "");
    ++repaints_;
    EXPECT_NE(refresh(), "");
    rows_ = 50;
    EXPECT_NE(refresh(), "");
    // While the console is hidden the GRID change waits; showing the console again draws it. That
    // makes five draws: the first one, Y2, the repaint, the resize and this one.
    console_shown_ = false;
    p_.run({"GRID ON"});
    EXPECT_EQ(refresh(), "") << "nothing while a picture covers the console";
    console_shown_ = true;
    EXPECT_NE(refresh(), "");
    EXPECT_EQ(view_.draws(), 5);
}

TEST_F(LiveViewTest, WritesNothingWithoutRoom) {
    p_.run({"Y1=SIN(X)"});
    // 80 x 25 leaves no live area (see the cases above), so even a changed plot writes nothing and
    // counts no draw.
    columns_ = 80, rows_ = 25;
    EXPECT_EQ(refresh(), "");
    p_.run({"Y2=COS(X)"});
    EXPECT_EQ(refresh(), "");
    EXPECT_EQ(view_.draws(), 0);
}

TEST_F(LiveViewTest, AFailedPlotShowsItsMessageInTheAreaOnly) {
    p_.run({"Y1=SIN(X)"});
    refresh();
    // The log is emptied so the check below sees only what the failing plot adds.
    p_.messages.clear_log();
    p_.run({"Y2=1/(X-X)"});
    const std::string text = refresh();
    EXPECT_NE(text.find("Attempted division by zero"), std::string::npos);
    EXPECT_EQ(text.find("\xe2\xa0"), std::string::npos) << "the old picture is gone";
    EXPECT_TRUE(p_.messages.log().empty());
    // The message sits inside the area, right of the console.
    const std::size_t at = text.find("Attempted");
    // The column is the number after ';' in the last cursor move before the message, counted from
    // 1. Above 81, it lies past the console's 80 columns.
    const std::size_t move = text.rfind("\x1b[", at);
    const int column = std::stoi(text.substr(text.find(';', move) + 1));
    EXPECT_GT(column, 81);
}

// An image terminal without a smooth renderer still shows the plot: the
// graphics screen's picture.
TEST_F(LiveViewTest, ImagesFallBackToTheScreensPicture) {
    // Kitty mode with no smooth renderer set sends a 640 x 480 picture, the graphics screen's.
    presenter_.set_graphics(TerminalGraphics{PictureMode::Kitty, false, 10, 20});
    p_.run({"Y1=SIN(X)"});
    EXPECT_NE(refresh().find("\x1b_Ga=T,q=2,f=24,o=z,s=640,v=480,"), std::string::npos) << "no smooth renderer";
    render::SmoothRenderer renderer({});
    // With a renderer set, the next change is drawn smooth and sized for the area, so the 640 x
    // 480 keys no longer appear.
    presenter_.set_smooth_renderer(&renderer);
    p_.run({"Y3=X"});
    const std::string smooth = refresh();
    EXPECT_NE(smooth.find("\x1b_Ga=T,q=2,f=24,o=z,"), std::string::npos);
    EXPECT_EQ(smooth.find("s=640,v=480,"), std::string::npos);
}

}  // namespace
}  // namespace kelvorin::terminal_pictures
